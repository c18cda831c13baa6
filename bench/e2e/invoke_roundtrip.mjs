// Invoke round trip from the page: get_ruzudev_hardware_info through window.ruzudev.core.invoke, against
// a WebSocket echo to a loopback server from the same page. Targets: median <= 0.5 ms, and at most half
// the WebSocket echo's median.
// The page's clock is coarse (100 us steps), so each sample is the mean of a small batch of sequential
// round trips, and the median is taken over the batches (small, so that most batches hold none of the
// rare slow trips that the compositor causes). The page is a server's panel, as in a shop.
//   node bench/e2e/invoke_roundtrip.mjs [batches] [calls per batch]
import { WebSocketServer } from 'ws';

import { makeDirs, removeDirs, startApp } from '../../tests/e2e/harness.mjs';
import { startPanelServer, storePanel } from './common.mjs';

const batches = Number(process.argv[2] || 1000);
const perBatch = Number(process.argv[3] || 5);
const calls = batches * perBatch;
const echo = new WebSocketServer({ host: '127.0.0.1', port: 0 });
echo.on('connection', (socket) => socket.on('message', (data) => socket.send(data)));
await new Promise((resolve) => echo.once('listening', resolve));
const panel = await startPanelServer();
const dirs = makeDirs();
await storePanel(dirs, panel.url);
const app = await startApp({ dirs });
try {
  await app.waitFor(async () => (await app.evaluate('location.href')) === panel.url, 15000);
  const figures = await app.evaluate(`(async () => {
    const median = (v) => { const s = [...v].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
    const invoke = [];
    for (let i = 0; i < 200; i++) await window.ruzudev.core.invoke('get_ruzudev_hardware_info');
    for (let b = 0; b < ${batches}; b++) {
      const t = performance.now();
      for (let i = 0; i < ${perBatch}; i++) await window.ruzudev.core.invoke('get_ruzudev_hardware_info');
      invoke.push((performance.now() - t) / ${perBatch});
    }
    const socket = new WebSocket('ws://127.0.0.1:${echo.address().port}');
    await new Promise((resolve, reject) => { socket.onopen = resolve; socket.onerror = reject; });
    const ws = [];
    const once = () => new Promise((resolve) => { socket.onmessage = resolve; });
    for (let i = 0; i < 200; i++) { const p = once(); socket.send('{"cmd":"get_ruzudev_hardware_info"}'); await p; }
    for (let b = 0; b < ${batches}; b++) {
      const t = performance.now();
      for (let i = 0; i < ${perBatch}; i++) {
        const p = once();
        socket.send('{"cmd":"get_ruzudev_hardware_info"}');
        await p;
      }
      ws.push((performance.now() - t) / ${perBatch});
    }
    socket.close();
    return { invoke: median(invoke), ws: median(ws) };
  })()`);
  console.log(`invoke round trip (get_ruzudev_hardware_info): median ${(figures.invoke * 1000).toFixed(0)} us over ${calls} calls; target <= 500 us`);
  console.log(`WebSocket echo to loopback from the same page: median ${(figures.ws * 1000).toFixed(0)} us`);
  console.log(`ratio invoke / echo: ${(figures.invoke / figures.ws).toFixed(2)}; target <= 0.50`);
} finally {
  await app.stop();
  echo.close();
  await panel.close();
  removeDirs(dirs);
}
