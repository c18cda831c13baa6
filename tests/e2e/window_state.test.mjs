// The window's saved state under a real window manager (openbox on the test's own Xvfb): what a user did
// to the window (moved it, resized it, maximized it) comes back exactly after every orderly restart, over
// several restarts, and the file keeps the outer position and the inner size.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { promisify } from 'node:util';

import { makeDirs, removeDirs, startApp, waitFor } from './harness.mjs';

const run = promisify(execFile);
const RESTARTS = 3;

function x(display, command, ...args) {
  return run(command, args, { env: { ...process.env, DISPLAY: display } }).then(({ stdout }) => stdout);
}

// openbox on the test's display, given the test's own HOME and XDG folders so that it reads no user's
// configuration; ready once it answers as the window manager.
async function startOpenbox({ display, dirs }) {
  const child = spawn('openbox', ['--sm-disable'], {
    env: { PATH: process.env.PATH, DISPLAY: display, HOME: dirs.home, XDG_CONFIG_HOME: dirs.config,
      XDG_CONFIG_DIRS: '/etc/xdg', XDG_CACHE_HOME: dirs.cache, XDG_DATA_HOME: dirs.data },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const ended = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) process.kill(child.pid, 'SIGTERM');
    await ended;
  };
  try {
    await Promise.race([
      waitFor(() => x(display, 'wmctrl', '-m').then((out) => /openbox/i.test(out), () => false), 30000),
      ended.then(({ code, signal }) => {
        throw new Error(`openbox ended (${code ?? signal})`);
      }),
    ]);
  } catch (e) {
    await stop();
    throw new Error(`openbox did not start (${e.message}; ${stderr})`);
  }
  return { stop };
}

// The frame's size on each side as the window manager gives it: [left, right, top, bottom].
async function frameExtents(app, id) {
  const out = await x(app.display, 'xprop', '-id', String(id), '_NET_FRAME_EXTENTS');
  const m = /=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)/.exec(out);
  return m ? m.slice(1).map(Number) : null;
}

async function maximized(app, id) {
  const out = await x(app.display, 'xprop', '-id', String(id), '_NET_WM_STATE');
  return /_NET_WM_STATE_MAXIMIZED_VERT/.test(out) && /_NET_WM_STATE_MAXIMIZED_HORZ/.test(out);
}

// Window `main` once the window manager has framed it and it has held still for a moment:
// {id, x, y, width, height} of its inner (client) area, the frame extents and whether it is maximized.
async function settledWindow(app) {
  let last = null;
  let same = 0;
  return waitFor(async () => {
    const w = await app.window();
    const frame = await frameExtents(app, w.id);
    const now = { id: w.id, x: w.x, y: w.y, width: w.width, height: w.height, frame, maximized: await maximized(app, w.id) };
    if (!w.mapped || !frame) return null;
    same = last && JSON.stringify(last) === JSON.stringify(now) ? same + 1 : 0;
    last = now;
    return same >= 6 ? now : null;
  }, 15000);
}

function startWithOpenbox(dirs) {
  return startApp({ dirs, beforeStart: startOpenbox });
}

// The orderly exit (the page's exit command), which is what saves the state.
async function exitApp(app) {
  assert.deepEqual(await app.invoke('exit_ruzudev_app'), { ok: true, value: null });
  assert.deepEqual(await app.waitExit(), { code: 0, signal: null });
  await app.stop();
}

function savedRecord(dirs) {
  const file = join(dirs.config, 'com.corvela.upplus.ruzudev', '.window-state.json');
  assert.equal(existsSync(file), true);
  return JSON.parse(readFileSync(file, 'utf8')).main;
}

describe('the window state under openbox', () => {
  test('a window moved and resized by hand comes back where it was after every restart', async (t) => {
    const dirs = makeDirs();
    let app;
    t.after(async () => {
      await app?.stop();
      removeDirs(dirs);
    });
    app = await startWithOpenbox(dirs);
    let w = await settledWindow(app);
    // Moved and resized through the window manager, then moved again on its own, as a user would.
    await x(app.display, 'wmctrl', '-i', '-r', String(w.id), '-e', '0,230,140,1200,760');
    await waitFor(async () => (await settledWindow(app)).width === 1200);
    await x(app.display, 'xdotool', 'windowmove', String(w.id), '300', '200');
    const placed = await waitFor(async () => {
      const now = await settledWindow(app);
      return now.x === 300 && now.y === 200 ? now : null;
    });
    const [left, , top] = placed.frame;
    await exitApp(app);
    for (let restart = 1; restart <= RESTARTS; ++restart) {
      // The file keeps the outer (frame) position and the inner size.
      const record = savedRecord(dirs);
      assert.deepEqual([record.x, record.y, record.width, record.height, record.maximized],
        [placed.x - left, placed.y - top, placed.width, placed.height, false], `file before restart ${restart}`);
      app = await startWithOpenbox(dirs);
      w = await settledWindow(app);
      assert.deepEqual([w.x, w.y, w.width, w.height, w.maximized],
        [placed.x, placed.y, placed.width, placed.height, false], `window after restart ${restart}`);
      await exitApp(app);
    }
  });

  test('a maximized window stays maximized and keeps its normal place and size over restarts', async (t) => {
    const dirs = makeDirs();
    let app;
    t.after(async () => {
      await app?.stop();
      removeDirs(dirs);
    });
    app = await startWithOpenbox(dirs);
    let w = await settledWindow(app);
    await x(app.display, 'wmctrl', '-i', '-r', String(w.id), '-e', '0,260,170,1100,720');
    const normal = await waitFor(async () => {
      const now = await settledWindow(app);
      return now.width === 1100 && now.x === 260 ? now : null;
    });
    const [left, , top] = normal.frame;
    await x(app.display, 'wmctrl', '-i', '-r', String(w.id), '-b', 'add,maximized_vert,maximized_horz');
    const big = await waitFor(async () => {
      const now = await settledWindow(app);
      return now.maximized && now.width > normal.width ? now : null;
    });
    await exitApp(app);
    for (let restart = 1; restart <= RESTARTS; ++restart) {
      // The place before the maximize and the normal size stay in the file, whatever the restore did.
      const record = savedRecord(dirs);
      assert.deepEqual([record.prev_x, record.prev_y, record.width, record.height, record.maximized],
        [normal.x - left, normal.y - top, normal.width, normal.height, true], `file before restart ${restart}`);
      app = await startWithOpenbox(dirs);
      w = await settledWindow(app);
      assert.deepEqual([w.x, w.y, w.width, w.height, w.maximized], [big.x, big.y, big.width, big.height, true],
        `window after restart ${restart}`);
      if (restart < RESTARTS) await exitApp(app);
    }
    // Taken out of the maximized state, it is back at its normal place and size.
    await x(app.display, 'wmctrl', '-i', '-r', String(w.id), '-b', 'remove,maximized_vert,maximized_horz');
    const back = await waitFor(async () => {
      const now = await settledWindow(app);
      return now.maximized ? null : now;
    });
    assert.deepEqual([back.x, back.y, back.width, back.height], [normal.x, normal.y, normal.width, normal.height]);
    await exitApp(app);
    const record = savedRecord(dirs);
    assert.deepEqual([record.x, record.y, record.width, record.height, record.maximized],
      [normal.x - left, normal.y - top, normal.width, normal.height, false]);
  });
});
