// The services' page APIs in the real program: window.ruzudev.autostart and window.ruzudev.windowState are
// in every page of window `main`, work from the launcher page over the services' commands, and are refused
// like those commands on a page whose origin is not granted.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';

const ENTRY = 'corvela-up-plus.desktop';

describe('the services page APIs', () => {
  let app;
  let server;
  let port;

  before(async () => {
    server = createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><html><head><title>Panel</title></head><body>panel</body></html>');
    });
    // 127.0.0.2 is loopback too, but not an origin the manifest grants.
    port = await new Promise((resolve) => server.listen(0, '127.0.0.2', () => resolve(server.address().port)));
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
    if (server) await new Promise((r) => server.close(r));
  });

  async function open(url) {
    await app.evaluate(`window.__old = true; location.href = ${JSON.stringify(url)};`);
    await app.waitFor(() => app.evaluate(
      "!window.__old && document.readyState === 'complete' && typeof window.ruzudev?.windowState === 'object'"), 15000);
    assert.equal(await app.evaluate('location.href'), url);
  }

  // A page API call as {ok, value} or {ok:false, error}.
  const call = (expression) =>
    app.evaluate(`(${expression}).then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }))`);

  const shape = `(() => {
    const r = window.ruzudev;
    const names = (o) => Object.keys(o).sort();
    return {
      keys: names(r), autostart: names(r.autostart), windowState: names(r.windowState),
      flags: r.windowState.StateFlags, frozen: Object.isFrozen(r.autostart) && Object.isFrozen(r.windowState) &&
        Object.isFrozen(r.windowState.StateFlags),
      fixed: (() => { try { r.autostart = null; r.core = null; } catch (e) {} return typeof r.autostart.enable === 'function' &&
        typeof r.core.invoke === 'function'; })(),
    };
  })()`;
  const expectedShape = {
    keys: ['autostart', 'core', 'windowState'],
    autostart: ['disable', 'enable', 'isEnabled'],
    windowState: ['StateFlags', 'filename', 'restoreState', 'saveWindowState'],
    flags: { SIZE: 1, POSITION: 2, MAXIMIZED: 4, VISIBLE: 8, DECORATIONS: 16, FULLSCREEN: 32, ALL: 63 },
    frozen: true,
    fixed: true,
  };

  test('from the launcher page the wrappers reach the services', async () => {
    await open('ruzudev://localhost/index.html?manual=1');
    assert.deepEqual(await app.evaluate(shape), expectedShape);

    // The machine-wide folder when it may be written (as root here), else the user's.
    const entries = [join(app.dirs.configDirs, 'autostart', ENTRY), join(app.dirs.config, 'autostart', ENTRY)];
    const registered = () => entries.some((e) => existsSync(e));
    assert.deepEqual(await call('window.ruzudev.autostart.isEnabled()'), { ok: true, value: false });
    assert.deepEqual(await call('window.ruzudev.autostart.enable()'), { ok: true, value: null });
    assert.equal(registered(), true);
    assert.deepEqual(await call('window.ruzudev.autostart.isEnabled()'), { ok: true, value: true });
    assert.deepEqual(await call('window.ruzudev.autostart.disable()'), { ok: true, value: null });
    assert.deepEqual(await call('window.ruzudev.autostart.isEnabled()'), { ok: true, value: false });

    const ws = 'window.ruzudev.windowState';
    const file = join(app.dirs.config, 'com.corvela.upplus.ruzudev', '.window-state.json');
    assert.deepEqual(await call(`${ws}.filename()`), { ok: true, value: '.window-state.json' });
    assert.equal(existsSync(file), false);
    assert.deepEqual(await call(`${ws}.saveWindowState()`), { ok: true, value: null });
    const saved = JSON.parse(readFileSync(file, 'utf8'));
    assert.equal(saved.main.width > 0 && saved.main.visible === true, true, JSON.stringify(saved));
    assert.deepEqual(await call(`${ws}.saveWindowState(${ws}.StateFlags.SIZE | ${ws}.StateFlags.POSITION)`),
      { ok: true, value: null });
    assert.deepEqual(await call(`${ws}.saveWindowState(64)`), { ok: false, error: 'Invalid state flags bits: 64' });
    assert.deepEqual(await call(`${ws}.restoreState('main')`), { ok: true, value: null });
    assert.deepEqual(await call(`${ws}.restoreState('main', ${ws}.StateFlags.SIZE)`), { ok: true, value: null });
    assert.deepEqual(await call(`${ws}.restoreState('ajustes', ${ws}.StateFlags.ALL)`),
      { ok: false, error: "Couldn't find window with label: ajustes" });
  });

  test('on a page whose origin is not granted they are there, and refused', async () => {
    await open(`http://127.0.0.2:${port}/panel`);
    assert.deepEqual(await app.evaluate(shape), expectedShape);
    const refused = (command) => ({ ok: false, error: `Command ${command} not allowed by ACL` });
    const cases = [
      ['window.ruzudev.autostart.enable()', 'ruzudev:autostart|enable'],
      ['window.ruzudev.autostart.disable()', 'ruzudev:autostart|disable'],
      ['window.ruzudev.autostart.isEnabled()', 'ruzudev:autostart|is_enabled'],
      ['window.ruzudev.windowState.filename()', 'ruzudev:window-state|filename'],
      ["window.ruzudev.windowState.restoreState('main')", 'ruzudev:window-state|restore_state'],
      ['window.ruzudev.windowState.saveWindowState()', 'ruzudev:window-state|save_window_state'],
    ];
    for (const [expression, command] of cases) assert.deepEqual(await call(expression), refused(command), expression);
    for (const folder of [app.dirs.configDirs, app.dirs.config]) {
      assert.equal(existsSync(join(folder, 'autostart', ENTRY)), false);
    }
  });
});
