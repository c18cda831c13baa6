// The launcher page inside the real program: served from the local page address, it checks the stored
// server through the host, navigates to it, and keeps the stored address for the next start.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { makeDirs, removeDirs, startApp } from './harness.mjs';

const STORAGE_KEY = 'corvela_ruzudev_panel_url';
const LAUNCHER = 'ruzudev://localhost/index.html';

describe('the launcher in the program', () => {
  let server;
  let panelUrl;
  const requests = [];
  const dirs = makeDirs();
  before(async () => {
    server = createServer((req, res) => {
      if (req.url === '/panel') requests.push(req.url);
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><html><head><title>Panel POS de prueba</title></head><body>panel</body></html>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    panelUrl = `http://127.0.0.1:${server.address().port}/panel`;
  });
  after(async () => {
    await new Promise((resolve) => server.close(resolve));
    removeDirs(dirs);
  });

  test('starts on the local launcher page, checks the stored server and opens it', async () => {
    const app = await startApp({ dirs });
    try {
      assert.equal(await app.evaluate('location.href'), LAUNCHER);
      assert.equal(await app.evaluate('document.title'), 'Córvela Up+ POS · Escritorio');
      // Nothing stored yet: the cloud panel is the one being checked.
      assert.match(await app.evaluate("document.getElementById('statusDetail').textContent"), /^https:\/\/.+\/panel/);

      await app.evaluate(`localStorage.setItem('${STORAGE_KEY}', '  ${panelUrl}  '); location.reload();`);
      await app.waitFor(async () => (await app.evaluate('location.href')) === panelUrl, 15000);
      assert.equal(await app.evaluate('document.title'), 'Panel POS de prueba');
      // The launcher replaced itself: no history entry leads back to it.
      assert.equal(await app.evaluate('history.length'), 1);
      // An orderly exit, as the shop's user would end the day.
      assert.deepEqual(await app.invoke('exit_ruzudev_app'), { ok: true, value: null });
      assert.equal((await app.waitExit(15000)).code, 0);
    } finally {
      await app.stop();
    }
  });

  test('the next start checks the stored address again', async () => {
    const served = requests.length;
    const app = await startApp({ dirs });
    try {
      await app.waitFor(async () => (await app.evaluate('location.href')) === panelUrl, 15000);
      assert.ok(requests.length > served);
      assert.deepEqual(await app.invoke('exit_ruzudev_app'), { ok: true, value: null });
      assert.equal((await app.waitExit(15000)).code, 0);
    } finally {
      await app.stop();
    }
  });

  test('manual mode shows the editor and checks nothing', async () => {
    const app = await startApp({ dirs });
    try {
      await app.waitFor(async () => (await app.evaluate('location.href')) === panelUrl, 15000);
      const served = requests.length;
      await app.evaluate(`location.href = '${LAUNCHER}?manual=1'`);
      await app.waitFor(async () => (await app.evaluate("document.getElementById('heading')?.textContent")) ===
        'Configurar Servidor POS');
      assert.equal(await app.evaluate("document.getElementById('serverPanel').classList.contains('hidden')"), false);
      assert.equal(await app.evaluate("document.getElementById('panelUrl').value"), panelUrl);
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(requests.length, served);
      assert.equal(await app.evaluate('location.search'), '?manual=1');
    } finally {
      await app.stop();
    }
  });
});
