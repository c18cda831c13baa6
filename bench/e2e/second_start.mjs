// Second start: the whole run of a start that finds the program already running, from its exec to its
// exit with status 0 (it hands its arguments over and leaves). Target: median <= 100 ms.
//   node bench/e2e/second_start.mjs [runs]     (CORVELA_APP or CORVELA_BUILD_DIR as for the e2e tests)
import { spawn } from 'node:child_process';

import { appPath, baseEnv, startApp } from '../../tests/e2e/harness.mjs';
import { median, sleep } from './common.mjs';

const runs = Number(process.argv[2] || 30);
const app = await startApp();
try {
  const env = baseEnv(app.dirs, { DISPLAY: app.display });
  const once = () =>
    new Promise((resolve, reject) => {
      const started = process.hrtime.bigint();
      const child = spawn(appPath(), [], { env, stdio: 'ignore', cwd: app.dirs.home });
      child.once('error', reject);
      child.once('exit', (code, signal) => {
        const ms = Number(process.hrtime.bigint() - started) / 1e6;
        if (code !== 0) reject(new Error(`the second start ended with ${code ?? signal}`));
        else resolve(ms);
      });
    });
  for (let i = 0; i < 3; i++) await once(); // the files in the page cache, as on a machine in use
  const times = [];
  for (let i = 0; i < runs; i++) {
    times.push(await once());
    await sleep(100); // let the first instance settle after showing its window
  }
  const ms = times.map((t) => t.toFixed(0)).join(' ');
  console.log(`second start, exec to exit 0: median ${median(times).toFixed(0)} ms over ${runs} runs (${ms}); target <= 100 ms`);
} finally {
  await app.stop();
}
