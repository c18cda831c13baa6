// What a start leaves behind as the user meets it: a normal start and exit writes nothing on standard
// error, and a second start hands over and ends with 0 without loading anything of the web engine.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { appPath, baseEnv, makeDirs, removeDirs, runToExit, startApp } from './harness.mjs';

// A panel on loopback that writes to its console and asks the host to exit as soon as it has loaded: a
// whole start and an orderly exit with no remote-debugging port (whose own lines would mask the program's).
async function exitingPanel() {
  const server = createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end(`<!DOCTYPE html><title>Panel</title><script>
      console.log('panel ready'); console.warn('a warning of the page'); console.error('an error of the page');
      addEventListener('load', () => setTimeout(() => window.ruzudev.core.invoke('exit_ruzudev_app'), 200));
    </script>`);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/panel`, close: () => new Promise((r) => server.close(r)) };
}

function run(env, cwd) {
  const child = spawn(appPath(), [], { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal, stderr })));
}

describe('standard error', () => {
  test('a normal start that opens the panel and exits in order writes nothing there, nor the page\'s console', async (t) => {
    const panel = await exitingPanel();
    const dirs = makeDirs();
    t.after(async () => {
      removeDirs(dirs);
      await panel.close();
    });
    const setup = await startApp({ dirs });
    await setup.evaluate(`localStorage.setItem('corvela_ruzudev_panel_url', ${JSON.stringify(panel.url)})`);
    await setup.invoke('exit_ruzudev_app');
    assert.equal((await setup.waitExit()).code, 0);
    await setup.stop();

    // The harness's own environment (software rendering, and the sandbox off when run as root).
    const app = await startApp({ dirs, waitForPage: false, env: { QTWEBENGINE_REMOTE_DEBUGGING: null } });
    t.after(() => app.stop());
    assert.deepEqual(await app.waitExit(30000), { code: 0, signal: null });
    assert.equal(app.stderr, '');
  });
});

describe('a program without its web engine module', () => {
  test('ends the start with 101 and one line naming what is missing', async (t) => {
    // The program alone in a folder of its own, as an install that lost the module would leave it.
    const folder = mkdtempSync(join(tmpdir(), 'corvela-lone-'));
    t.after(() => rmSync(folder, { recursive: true, force: true }));
    copyFileSync(appPath(), join(folder, 'corvela-up-plus-desktop'));
    chmodSync(join(folder, 'corvela-up-plus-desktop'), 0o755);
    const result = await runToExit({ executable: join(folder, 'corvela-up-plus-desktop') });
    assert.equal(result.code, 101, result.stderr);
    const lines = result.stderr.split('\n').filter(Boolean);
    assert.equal(lines.length, 1, result.stderr);
    assert.match(lines[0], /^error al iniciar Corvela Up\+ Ruzudev: no se puede iniciar el motor web: .*corvela-up-plus-webengine/);
  });
});

describe('a second start', () => {
  let first;
  before(async () => {
    first = await startApp();
  });
  after(() => first?.stop());

  test('hands over and ends with 0, loading nothing of the web engine and spawning no process', async () => {
    // The dynamic loader's own trace: one file per process it starts, listing every library loaded.
    const trace = mkdtempSync(join(first.dirs.root, 'ld-'));
    const env = baseEnv(first.dirs, { DISPLAY: first.display, LD_DEBUG: 'files', LD_DEBUG_OUTPUT: join(trace, 'ld') });
    const second = await run(env, first.dirs.home);
    assert.deepEqual({ code: second.code, signal: second.signal }, { code: 0, signal: null }, second.stderr);
    assert.equal(second.stderr, '');
    const files = readdirSync(trace);
    assert.equal(files.length, 1, `processes started: ${files.join(' ')}`);
    const loaded = readFileSync(join(trace, files[0]), 'utf8');
    assert.match(loaded, /libQt6Widgets\.so/);
    assert.doesNotMatch(loaded, /WebEngine|QtWebEngineProcess/);
    // The first instance answered it: its window is shown.
    await first.waitFor(async () => (await first.window()).mapped);
  });

  test('with no display still ends with 101, its event loop not built', async () => {
    const second = await run(baseEnv(first.dirs, { DISPLAY: null }), first.dirs.home);
    assert.equal(second.code, 101, second.stderr);
    assert.match(second.stderr, /^error al iniciar Corvela Up\+ Ruzudev: no se pudo abrir la pantalla/);
  });
});
