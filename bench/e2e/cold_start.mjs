// Cold start: from the process start to the launcher page's first invocation reaching the host, under
// Xvfb. The launcher's first invocation is check_server_health on its stored server; the host's probe
// of that (loopback) server is the moment the invocation has reached it. Target: median <= 1.0 s.
//   node bench/e2e/cold_start.mjs [runs]     (CORVELA_APP or CORVELA_BUILD_DIR as for the e2e tests)
import { makeDirs, removeDirs, startApp } from '../../tests/e2e/harness.mjs';
import { median, sleep, startPanelServer, storePanel } from './common.mjs';

const runs = Number(process.argv[2] || 10);
const panel = await startPanelServer();
const dirs = makeDirs();
try {
  // Once, to store the server in the launcher's web storage; the profile then exists, as after install.
  await storePanel(dirs, panel.url);

  const times = [];
  for (let i = 0; i < runs; i++) {
    panel.connections.length = 0;
    const started = performance.timeOrigin + performance.now();
    const app = await startApp({ dirs, waitForPage: false });
    const deadline = Date.now() + 20000;
    while (panel.connections.length === 0 && Date.now() < deadline) await sleep(2);
    if (panel.connections.length === 0) throw new Error('the launcher never reached the host');
    times.push(panel.connections[0] - started);
    await app.stop();
  }
  const ms = times.map((t) => t.toFixed(0)).join(' ');
  console.log(`cold start to first invocation: median ${median(times).toFixed(0)} ms over ${runs} runs (${ms}); target <= 1000 ms`);
} finally {
  await panel.close();
  removeDirs(dirs);
}
