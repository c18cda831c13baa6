// Window `main` as the X server sees it: its title and size, zoom kept off, full screen, hiding to the tray,
// closing that only hides, and the exit that ends the process.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { ARTIFACTS_DIR, startApp } from './harness.mjs';

const run = promisify(execFile);

describe('window main', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(() => app?.stop());

  test('opens with the manifest\'s title and inner size, shown, on the launcher page', async () => {
    const w = await app.window();
    assert.equal(w.title, 'Corvela Up+ POS');
    assert.equal(w.width, 1366);
    assert.equal(w.height, 860);
    assert.equal(w.mapped, true);
    assert.deepEqual(await app.evaluate('[innerWidth, innerHeight]'), [1366, 860]);
    // Let the page paint, then keep a picture of the window for a person to look at.
    await app.evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
    await app.screenshot(join(ARTIFACTS_DIR, 'window-main.png'));
    await app.pageScreenshot(join(ARTIFACTS_DIR, 'window-main-page.png'));
  });

  test('asks the window system for a minimum of 1024 x 680 and no maximum', async () => {
    const env = { ...process.env, DISPLAY: app.display };
    const { stdout } = await run('xprop', ['-id', String((await app.window()).id), 'WM_NORMAL_HINTS'], { env });
    assert.match(stdout, /minimum size: 1024 by 680/);
    assert.doesNotMatch(stdout, /maximum size/);
  });

  test('Ctrl+wheel does not zoom the page', async () => {
    const env = { ...process.env, DISPLAY: app.display };
    await run('xdotool', ['mousemove', '600', '400', 'click', '1'], { env });
    await run('xdotool', ['keydown', 'ctrl', 'click', '4', 'click', '4', 'click', '5', 'click', '4', 'keyup', 'ctrl'], { env });
    await run('xdotool', ['key', 'ctrl+plus', 'ctrl+minus', 'ctrl+0'], { env });
    await app.evaluate('new Promise((r) => setTimeout(r, 300))');
    assert.deepEqual(await app.evaluate('[devicePixelRatio, innerWidth]'), [1, 1366]);
  });

  test('toggle_fullscreen answers true, then false', async () => {
    assert.deepEqual(await app.invoke('toggle_fullscreen'), { ok: true, value: true });
    assert.deepEqual(await app.invoke('toggle_fullscreen'), { ok: true, value: false });
    assert.equal((await app.window()).mapped, true);
  });

  test('hide_to_tray answers true, hides the window, and the page keeps running', async () => {
    await app.evaluate('window.__ticks = 0; window.__timer = setInterval(() => window.__ticks++, 50)');
    assert.deepEqual(await app.invoke('hide_to_tray'), { ok: true, value: true });
    await app.waitFor(async () => !(await app.window()).mapped);
    const ticks = await app.evaluate('window.__ticks');
    await app.waitFor(async () => (await app.evaluate('window.__ticks')) > ticks, 5000);
    assert.equal((await app.invoke('get_ruzudev_hardware_info')).ok, true);
    await app.evaluate('clearInterval(window.__timer)');
  });

});

describe('closing window main', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(() => app?.stop());

  test('a close request from the window system only hides the window', async () => {
    await app.requestClose();
    await app.waitFor(async () => !(await app.window()).mapped);
    // Still running, page still answering.
    assert.equal(app.child.exitCode, null);
    assert.equal((await app.invoke('ruzudev:app|name')).value, 'Corvela Up+');
  });

  test('exit_ruzudev_app answers null and the process ends with status 0', async () => {
    assert.deepEqual(await app.invoke('exit_ruzudev_app'), { ok: true, value: null });
    assert.deepEqual(await app.waitExit(), { code: 0, signal: null });
  });
});
