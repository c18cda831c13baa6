// The browser's own keys for the one page the window shows, pressed on the X server as a user does:
// reload, reload without the cache, back and forward; no zoom keys, F11 without effect, and a page that
// takes a key itself keeps it.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createServer } from 'node:http';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { sleep, startApp } from './harness.mjs';

const run = promisify(execFile);

describe('browser keys in window main', () => {
  let app;
  let server;
  let base;
  const requests = []; // {path, cacheControl, pragma}
  before(async () => {
    server = createServer((req, res) => {
      requests.push({ path: req.url, cacheControl: req.headers['cache-control'], pragma: req.headers.pragma });
      const takesF5 = req.url.startsWith('/takes-f5');
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'max-age=600' });
      res.end(`<!DOCTYPE html><title>${req.url}</title><body><h1>${req.url}</h1>${takesF5
        ? "<script>addEventListener('keydown', (e) => { if (e.key === 'F5') { e.preventDefault(); window.tookF5 = true; } });</script>"
        : ''}</body>`);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${server.address().port}`;
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
    await new Promise((resolve) => server.close(resolve));
  });

  async function open(path) {
    await app.evaluate(`location.href = ${JSON.stringify(base + path)}`);
    await app.waitFor(async () => (await app.evaluate("location.href + '|' + document.readyState")) === `${base}${path}|complete`);
    // The page, not only the window, has the keyboard: a click into it, as a user's.
    const id = await app.windowId();
    const env = { ...process.env, DISPLAY: app.display };
    await run('xdotool', ['windowfocus', '--sync', String(id)], { env });
    await run('xdotool', ['mousemove', '--window', String(id), '200', '300', 'click', '1'], { env });
    await app.evaluate('window.mark = 1');
  }

  async function press(keys) {
    await run('xdotool', ['key', '--clearmodifiers', keys], { env: { ...process.env, DISPLAY: app.display } });
  }

  // The document was replaced: the mark set on the old one is gone, and the bridge answers on the new one.
  async function reloaded() {
    await app.waitFor(async () => (await app.evaluate("typeof window.mark === 'undefined' && document.readyState === 'complete'")));
    assert.equal((await app.invoke('get_ruzudev_hardware_info')).ok, true);
  }

  const reloads = [
    { keys: 'F5', bypass: false },
    { keys: 'ctrl+r', bypass: false },
    { keys: 'ctrl+F5', bypass: true },
    { keys: 'ctrl+shift+r', bypass: true },
  ];
  for (const c of reloads) {
    test(`${c.keys} reloads the page${c.bypass ? ' without the cache' : ''}`, async () => {
      await open('/page');
      const before = requests.length;
      await press(c.keys);
      await reloaded();
      const again = requests.slice(before).find((r) => r.path === '/page');
      assert.ok(again, 'the page was not asked of the server again');
      assert.equal(again.pragma === 'no-cache', c.bypass, JSON.stringify(again));
    });
  }

  test('alt+Left goes back and alt+Right forward', async () => {
    await open('/first');
    await open('/second');
    await press('alt+Left');
    await app.waitFor(async () => (await app.evaluate('location.pathname')) === '/first');
    await press('alt+Right');
    await app.waitFor(async () => (await app.evaluate('location.pathname')) === '/second');
  });

  test('a page that takes F5 itself keeps it', async () => {
    await open('/takes-f5');
    await press('F5');
    await app.waitFor(() => app.evaluate('window.tookF5 === true'));
    await sleep(1000);
    assert.equal(await app.evaluate('window.mark'), 1);
  });

  test('F11 and the zoom keys do nothing', async () => {
    await open('/page');
    const before = await app.window();
    for (const keys of ['F11', 'ctrl+plus', 'ctrl+equal', 'ctrl+minus', 'ctrl+0']) await press(keys);
    await sleep(1000);
    assert.equal(await app.evaluate('window.mark'), 1);
    assert.equal(await app.evaluate('devicePixelRatio'), 1);
    assert.equal(await app.evaluate('document.fullscreenElement'), null);
    const now = await app.window();
    assert.deepEqual([now.width, now.height], [before.width, before.height]);
  });
});
