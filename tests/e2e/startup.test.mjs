// Start-up as the user meets it: where no window can be had the program says so in one line and ends
// with 101; "--autostart" changes nothing; the launcher's web storage survives a restart.
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import { makeDirs, removeDirs, runToExit, startApp } from './harness.mjs';

const START_FAILED = 'error al iniciar Corvela Up+ Ruzudev: ';

describe('a start that cannot open its window', () => {
  const cases = [
    { name: 'no DISPLAY at all', display: false, env: {} },
    { name: 'a DISPLAY with no server behind it', display: false, env: { DISPLAY: ':4242' } },
    { name: 'a platform plugin that does not exist', display: true, env: { QT_QPA_PLATFORM: 'nosuchplatform' } },
    { name: 'a web engine helper that is missing', display: true, env: { QTWEBENGINEPROCESS_PATH: '/nonexistent/QtWebEngineProcess' } },
  ];
  // The engine will not run its sandbox as root; the harness turns it off for root, this case leaves it on.
  if (process.getuid && process.getuid() === 0) {
    cases.push({ name: 'root with the engine\'s sandbox on', display: true, env: { QTWEBENGINE_DISABLE_SANDBOX: null } });
  }
  for (const c of cases) {
    test(`${c.name}: status 101 and one line on standard error`, async () => {
      const result = await runToExit({ display: c.display, env: c.env });
      assert.equal(result.signal, null, result.stderr);
      assert.equal(result.code, 101, result.stderr);
      const lines = result.stderr.split('\n').filter(Boolean);
      assert.equal(lines.length, 1, result.stderr);
      assert.ok(lines[0].startsWith(START_FAILED), lines[0]);
    });
  }
});

describe('a start whose web engine cannot show the page', () => {
  for (const helper of ['/bin/false', '/bin/true']) {
    test(`a page process that dies at once (${helper}): status 101 with the reason last`, async () => {
      const result = await runToExit({ env: { QTWEBENGINEPROCESS_PATH: helper } });
      assert.equal(result.signal, null, result.stderr);
      assert.equal(result.code, 101, result.stderr);
      const lines = result.stderr.split('\n').filter(Boolean);
      // Whichever the engine notices first: the page process gone, or its own fatal stop.
      assert.match(lines.at(-1), new RegExp('^(failed to set up the application: el motor web no pudo mostrar la ventana main' +
        '|error al iniciar Corvela Up\\+ Ruzudev: el motor web se detuvo durante el inicio)'));
    });
  }
});

describe('a normal start', () => {
  test('"--autostart" opens the same window on the same page', async (t) => {
    const app = await startApp({ args: ['--autostart'] });
    t.after(() => app.stop());
    const w = await app.window();
    assert.deepEqual([w.title, w.width, w.height, w.mapped], ['Corvela Up+ POS', 1366, 860, true]);
    assert.equal(await app.evaluate('location.href'), 'ruzudev://localhost/index.html');
  });

  test('local storage of the launcher survives a restart, kept under $XDG_DATA_HOME', async (t) => {
    const dirs = makeDirs();
    t.after(() => removeDirs(dirs));
    const first = await startApp({ dirs });
    try {
      await first.evaluate("localStorage.setItem('corvela_ruzudev_panel_url', 'http://127.0.0.1:8080/panel')");
      assert.deepEqual(await first.invoke('exit_ruzudev_app'), { ok: true, value: null });
      assert.equal((await first.waitExit()).code, 0);
    } finally {
      await first.stop();
    }
    const profile = join(dirs.data, 'com.corvela.upplus.ruzudev', 'webview');
    assert.ok(existsSync(profile) && readdirSync(profile).length > 0, 'the profile is kept on disk');
    assert.equal(existsSync(join(dirs.home, '.local', 'share', 'com.corvela.upplus.ruzudev')), false);

    const second = await startApp({ dirs });
    try {
      assert.equal(await second.evaluate("localStorage.getItem('corvela_ruzudev_panel_url')"), 'http://127.0.0.1:8080/panel');
    } finally {
      await second.stop();
    }
  });
});
