// The whole road, as a shop would take it: the program starts on the launcher, the user types the address
// of the shop's panel into the server editor and connects, the launcher checks it and opens the panel, and
// the panel prints a ticket with the drawer pulse on the network printer. The next start goes straight to
// the stored panel again.
import assert from 'node:assert/strict';
import { createServer as createHttpServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
import { after, before, test } from 'node:test';

import { ARTIFACTS_DIR, makeDirs, removeDirs, startApp } from './harness.mjs';

const TICKET = Buffer.from([
  0x1b, 0x40, 0x1b, 0x61, 0x00, ...Buffer.from('Hola Ano\nTotal 8.00'), 0x0a, 0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x42, 0x00,
  0x1b, 0x70, 0x00, 0x19, 0xfa, 0x1b, 0x70, 0x01, 0x19, 0xfa,
]);

let printer;
let printerPort;
const received = [];
let panel;
let panelUrl;
const dirs = makeDirs();

before(async () => {
  printer = createTcpServer((socket) => {
    const chunks = [];
    socket.on('data', (d) => chunks.push(d));
    socket.on('end', () => received.push(Buffer.concat(chunks)));
  });
  await new Promise((r) => printer.listen(0, '127.0.0.1', r));
  printerPort = printer.address().port;

  panel = createHttpServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(`<!DOCTYPE html><html lang="es"><head><meta charset="utf-8"><title>Panel POS</title></head><body>
<script>
  window.ruzudev.core.invoke('print_escpos_silent', { req: {
    mode: 'tcp', printerIp: '127.0.0.1', printerPort: ${printerPort}, text: 'Hola Año\\nTotal 8.00', openDrawer: true,
  } }).then((r) => { window.__printed = r; }, (e) => { window.__printed = { error: String(e) }; });
</script></body></html>`);
  });
  await new Promise((r) => panel.listen(0, '127.0.0.1', r));
  panelUrl = `http://127.0.0.1:${panel.address().port}/panel`;
});

after(async () => {
  await new Promise((r) => printer.close(r));
  await new Promise((r) => panel.close(r));
  removeDirs(dirs);
});

async function click(app, id) {
  const box = await app.evaluate(`(() => { const r = document.getElementById('${id}').getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()`);
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
    await app.cdp.send('Input.dispatchMouseEvent', { type, x: box.x, y: box.y, button: 'left', clickCount: 1 });
  }
}

async function printedOnce(app, count) {
  const result = await app.waitFor(() => app.evaluate('window.__printed'), 15000);
  assert.deepEqual(result, {
    ok: true, bytesSent: TICKET.length, mode: 'tcp', detail: `Impreso por TCP 127.0.0.1:${printerPort}`,
  });
  await app.waitFor(async () => received.length >= count, 5000);
  assert.equal(received.length, count);
  assert.deepEqual(received[count - 1], TICKET);
}

test('start, launcher, health check, panel, printed ticket; the next start opens the stored panel', async () => {
  const app = await startApp({ dirs });
  try {
    assert.equal(await app.evaluate('location.href'), 'ruzudev://localhost/index.html');
    // Open the server editor and type the panel's address as a user would. A click that lands while the
    // page is still being laid out on a busy machine is tried again.
    const editorOpen = () => app.evaluate("!document.getElementById('serverPanel').classList.contains('hidden')");
    await app.waitFor(() => app.evaluate("document.readyState === 'complete'"));
    for (let attempt = 0; attempt < 5 && !(await editorOpen()); attempt++) {
      await click(app, 'toggleLanBtn');
      await app.waitFor(editorOpen, 2000).catch(() => {});
    }
    assert.equal(await editorOpen(), true);
    assert.equal(await app.evaluate("document.activeElement.id"), 'panelUrl');
    await app.cdp.send('Input.insertText', { text: panelUrl });
    assert.equal(await app.evaluate("document.getElementById('panelUrl').value"), panelUrl);

    // Watch for the success title, which shows for 200 ms before the launcher leaves.
    const connected = app.evaluate(`new Promise((resolve) => {
      const el = document.getElementById('statusTitle');
      const look = () => { if (el.textContent.startsWith('Conectado')) resolve(el.textContent); };
      new MutationObserver(look).observe(el, { childList: true, characterData: true, subtree: true });
      look();
    })`);
    // A click while the launcher's own retry is still checking is ignored, as the page intends; the user then
    // clicks again.
    let title = null;
    connected.then((t) => { title = t; }, () => {});
    for (let attempt = 0; attempt < 5 && title === null; attempt++) {
      // Once the launcher has left, there is no button to click any more.
      await click(app, 'connectBtn').catch(() => {});
      await app.waitFor(async () => title !== null, 3000).catch(() => {});
    }
    assert.match(title ?? '', /^Conectado \(\d+ ms\) · Abriendo\.\.\.$/);

    await app.waitFor(async () => (await app.evaluate('location.href')) === panelUrl, 15000);
    await printedOnce(app, 1);
    await app.pageScreenshot(`${ARTIFACTS_DIR}/road-panel.png`);
    assert.deepEqual(await app.invoke('exit_ruzudev_app'), { ok: true, value: null });
    assert.equal((await app.waitExit(15000)).code, 0);
  } finally {
    await app.stop();
  }

  const again = await startApp({ dirs });
  try {
    await again.waitFor(async () => (await again.evaluate('location.href')) === panelUrl, 15000);
    await printedOnce(again, 2);
  } finally {
    await again.stop();
  }
});
