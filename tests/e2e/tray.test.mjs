// The tray icon of the real program in a real notification area (trayer on the test's X server), clicked
// with the pointer as a person would: the right button opens the menu, the left one brings the window back,
// and the menu's entries reload the page, register the start with the session and end the program.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import { ARTIFACTS_DIR, appPath, baseEnv, makeDirs, removeDirs, startApp, waitFor } from './harness.mjs';
import { crop, readXwd, writePng } from './image.mjs';

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function x(display, tool, ...args) {
  const { stdout } = await run(tool, args, { env: { ...process.env, DISPLAY: display } });
  return stdout;
}

// trayer, docked at the bottom right of the screen; it owns the display's system-tray selection.
async function startTrayer(display) {
  const child = spawn('trayer', ['--edge', 'bottom', '--align', 'right', '--widthtype', 'request', '--height', '24'], {
    env: { ...process.env, DISPLAY: display },
    stdio: 'ignore',
  });
  const gone = new Promise((resolve) => child.once('exit', resolve));
  await waitFor(async () => (await x(display, 'xdotool', 'search', '--name', '^panel$')).trim());
  return {
    stop: async () => {
      try {
        if (child.exitCode === null && child.signalCode === null) process.kill(child.pid, 'SIGTERM');
      } catch {
        // already gone with its X server
      }
      await gone;
    },
  };
}

// Windows of the X server's tree: {id, name, width, height, x, y} (absolute position).
async function windows(display, root = '-root') {
  const out = await x(display, 'xwininfo', ...(root === '-root' ? ['-root'] : ['-id', root]), '-tree');
  const found = [];
  for (const line of out.split('\n')) {
    const m = /^\s+(0x[0-9a-f]+) "([^"]*)".*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)/.exec(line);
    if (m) found.push({ id: m[1], name: m[2], width: +m[3], height: +m[4], x: +m[5], y: +m[6] });
  }
  return found;
}

async function mapped(display, id) {
  return /Map State:\s+IsViewable/.test(await x(display, 'xwininfo', '-id', id));
}

// The program's icon, docked inside trayer's panel.
async function trayIcon(display) {
  return waitFor(async () => {
    const panel = (await x(display, 'xdotool', 'search', '--name', '^panel$')).trim().split('\n')[0];
    const icon = (await windows(display, panel)).find((w) => w.name === 'Corvela Up+');
    return icon && (await mapped(display, icon.id)) ? icon : null;
  });
}

async function click(display, { x: px, y: py }, button) {
  await x(display, 'xdotool', 'mousemove', String(px), String(py), 'click', String(button));
}

const centre = (w) => ({ x: w.x + Math.floor(w.width / 2), y: w.y + Math.floor(w.height / 2) });

// The open tray menu: the program's mapped top-level window that is neither window `main` nor the icon.
async function openMenu(display, icon, timeoutMs = 10000) {
  return waitFor(async () => {
    const tops = (await x(display, 'xwininfo', '-root', '-children')).split('\n');
    for (const line of tops) {
      const m = /^\s+(0x[0-9a-f]+) "Corvela Up\+": \("corvela-up-plus-desktop"/.exec(line);
      if (!m) continue;
      const info = await x(display, 'xwininfo', '-id', m[1]);
      if (!/Map State:\s+IsViewable/.test(info)) continue;
      const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
      const rect = { id: m[1], x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'),
        width: num('Width'), height: num('Height') };
      if (rect.width > icon.width * 3) return rect;
    }
    return null;
  }, timeoutMs);
}

async function menuClosed(display, menu) {
  await waitFor(async () => !(await mapped(display, menu.id).catch(() => false)));
}

// The menu as drawn: its rows of text (dark pixels right of the check-mark column) and its separator
// lines (rows of another colour than the background across most of the width), in menu coordinates.
function menuLayout(image) {
  const at = (px, py) => {
    const i = (py * image.width + px) * 3;
    return [image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]];
  };
  const background = at(Math.floor(image.width / 2), 3);
  const textColumn = 24;
  const rows = [];
  const separators = [];
  let band = null;
  for (let py = 0; py < image.height; py++) {
    let dark = false;
    let other = 0;
    for (let px = 2; px < image.width - 2; px++) {
      const c = at(px, py);
      if (px >= textColumn && Math.max(...c) < 110) dark = true;
      if (c.some((v, k) => Math.abs(v - background[k]) > 24)) other++;
    }
    if (dark) {
      if (!band) band = { top: py, bottom: py };
      band.bottom = py;
    } else if (band) {
      rows.push(band);
      band = null;
    }
    if (!dark && other > 0.6 * (image.width - 4)) separators.push(py);
  }
  if (band) rows.push(band);
  // The menu's own frame is not a separator.
  const inside = rows.length ? separators.filter((py) => py > rows[0].top && py < rows[rows.length - 1].bottom) : [];
  return { rows: rows.map((r) => ({ ...r, middle: Math.floor((r.top + r.bottom) / 2) })), separators: inside };
}

function screen(app) {
  return readXwd(app.xvfb.framebuffer);
}

// Whether the program shows any window besides `main` and the icon (an open menu).
async function menuShown(display, icon) {
  return openMenu(display, icon, 300).then(() => true, () => false);
}

// Opens the menu with the right button over the icon and gives it with its rows.
async function rightClickMenu(app, icon) {
  await click(app.display, centre(icon), 3);
  return pictured(app, await openMenu(app.display, icon));
}

async function pictured(app, menu) {
  await sleep(300); // let it paint
  const picture = crop(screen(app), menu);
  return { menu, picture, layout: menuLayout(picture) };
}

async function choose(app, opened, row) {
  const { menu, layout } = opened;
  await click(app.display, { x: menu.x + 60, y: menu.y + layout.rows[row].middle }, 1);
  await menuClosed(app.display, menu);
}

async function hide(app) {
  assert.deepEqual(await app.invoke('hide_to_tray'), { ok: true, value: true });
  await app.waitFor(async () => !(await app.window()).mapped);
}

const ROW = { open: 0, reload: 1, fullscreen: 2, autostart: 3, launcher: 4, quit: 5 };

describe('the tray of a running program', () => {
  let app;
  let dirs;
  let icon;
  before(async () => {
    // The harness makes the machine-wide start list a private folder too (dirs.configDirs), so registering
    // never reaches /etc/xdg.
    dirs = makeDirs();
    app = await startApp({
      dirs,
      beforeStart: ({ display }) => startTrayer(display),
    });
    icon = await trayIcon(app.display);
  });
  after(async () => {
    await app?.stop();
    if (dirs) removeDirs(dirs);
  });

  test('the right button opens the seven-entry menu at the pointer when released, and leaves the window hidden', async () => {
    await hide(app);
    const pointer = centre(icon);
    await x(app.display, 'xdotool', 'mousemove', String(pointer.x), String(pointer.y), 'mousedown', '3');
    assert.equal(await menuShown(app.display, icon), false, 'the menu opened at the press');
    await x(app.display, 'xdotool', 'mouseup', '3');
    const opened = await pictured(app, await openMenu(app.display, icon));
    mkdirSync(ARTIFACTS_DIR, { recursive: true });
    writePng(join(ARTIFACTS_DIR, 'tray-menu.png'), opened.picture);
    const { menu, layout } = opened;
    // Six entries with text, and the separator between "Cambiar servidor" and "Salir completamente".
    assert.equal(layout.rows.length, 6, JSON.stringify(layout));
    assert.ok(layout.separators.length >= 1, JSON.stringify(layout));
    for (const line of layout.separators) {
      assert.ok(line > layout.rows[ROW.launcher].bottom && line < layout.rows[ROW.quit].top, JSON.stringify(layout));
    }
    // Its bottom-left corner at the pointer, moved left only as far as the screen's edge needs.
    assert.equal(menu.y + menu.height, pointer.y);
    assert.ok(menu.x <= pointer.x && menu.x + menu.width >= Math.min(pointer.x, 1920 - menu.width));
    assert.equal((await app.window()).mapped, false);
    await x(app.display, 'xdotool', 'key', 'Escape');
    await menuClosed(app.display, menu);
    assert.equal((await app.window()).mapped, false);
  });

  test('the middle button does nothing; the left one brings the hidden window back once released', async () => {
    await click(app.display, centre(icon), 2);
    await sleep(500);
    assert.equal((await app.window()).mapped, false);
    await x(app.display, 'xdotool', 'mousedown', '1');
    await sleep(500);
    assert.equal((await app.window()).mapped, false, 'the window came back at the press');
    await x(app.display, 'xdotool', 'mouseup', '1');
    await app.waitFor(async () => (await app.window()).mapped);
    assert.equal(await menuShown(app.display, icon), false, 'the left button opened the menu');
  });

  test('"Recargar pantalla" reloads the page and a hidden window stays hidden', async () => {
    await app.evaluate('window.__beforeReload = true');
    await hide(app);
    await choose(app, await rightClickMenu(app, icon), ROW.reload);
    await app.waitFor(async () => (await app.evaluate("typeof window.__beforeReload === 'undefined' && document.readyState === 'complete'")));
    assert.equal((await app.window()).mapped, false);
    await click(app.display, centre(icon), 1);
    await app.waitFor(async () => (await app.window()).mapped);
  });

  test('"Iniciar automáticamente con Windows" registers the program and checks its entry', async () => {
    const before = await rightClickMenu(app, icon);
    await choose(app, before, ROW.autostart);
    assert.deepEqual(await app.invoke('get_autostart_enabled'), { ok: true, value: true });
    const entries = ['xdg', 'config'].flatMap((d) => {
      const folder = join(dirs.root, d, 'autostart');
      return existsSync(folder) ? readdirSync(folder) : [];
    });
    assert.equal(entries.length, 1, `start-list entries: ${entries}`);
    // The check mark is drawn left of the text; the rest of the menu looks as before.
    const afterwards = await rightClickMenu(app, icon);
    const mark = (opened) => {
      const row = opened.layout.rows[ROW.autostart];
      return crop(opened.picture, { x: 0, y: row.top - 4, width: 24, height: row.bottom - row.top + 8 }).rgb;
    };
    assert.notDeepEqual(mark(afterwards), mark(before));
    writePng(join(ARTIFACTS_DIR, 'tray-menu-autostart.png'), afterwards.picture);
    // From the page, the entry follows.
    assert.deepEqual(await app.invoke('set_autostart_enabled', { enabled: false }), { ok: true, value: false });
    await x(app.display, 'xdotool', 'key', 'Escape');
    await menuClosed(app.display, afterwards.menu);
    const cleared = await rightClickMenu(app, icon);
    assert.deepEqual(mark(cleared), mark(before));
    await x(app.display, 'xdotool', 'key', 'Escape');
    await menuClosed(app.display, cleared.menu);
  });

  test('"Cambiar servidor" leaving a refused page never lends it the launcher\'s rights', async () => {
    // A panel of a refused origin that calls a host command without pause, also while it is being left, and
    // reports every call that was let through.
    const admitted = [];
    const server = createServer((req, res) => {
      if (req.url.startsWith('/admitted')) admitted.push(req.url);
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end(`<!DOCTYPE html><html><body><script>
        const call = () => window.ruzudev.core.invoke('get_ruzudev_hardware_info')
          .then(() => navigator.sendBeacon('/admitted'), () => {});
        setInterval(() => { for (let i = 0; i < 20; i++) call(); }, 1);
        addEventListener('beforeunload', () => { for (let i = 0; i < 200; i++) call(); });
        addEventListener('pagehide', () => { for (let i = 0; i < 200; i++) call(); });
      </script></body></html>`);
    });
    await new Promise((r) => server.listen(0, '0.0.0.0', r));
    try {
      const refused = `http://127.0.0.2:${server.address().port}/panel`;
      await app.evaluate(`location.href = ${JSON.stringify(refused)}`);
      await app.waitFor(async () => (await app.evaluate('location.href').catch(() => '')) === refused, 15000);
      await new Promise((r) => setTimeout(r, 300));
      await choose(app, await rightClickMenu(app, icon), ROW.launcher);
      await app.waitFor(async () => (await app.evaluate('location.href').catch(() => '')) ===
        'ruzudev://localhost/index.html?manual=1', 15000);
      await new Promise((r) => setTimeout(r, 500));
      assert.deepEqual(admitted, []);
      assert.equal(await app.evaluate("document.getElementById('heading').textContent"), 'Configurar Servidor POS');
    } finally {
      await new Promise((r) => server.close(r));
    }
  });

  test('"Salir completamente" ends the program with status 0', async () => {
    await choose(app, await rightClickMenu(app, icon), ROW.quit);
    assert.deepEqual(await app.waitExit(), { code: 0, signal: null });
    assert.ok(existsSync(join(dirs.config, 'com.corvela.upplus.ruzudev', '.window-state.json')));
  });
});

describe('a program started before any tray host', () => {
  let app;
  let trayer;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await trayer?.stop();
    await app?.stop();
  });

  test('runs, and its icon appears once a tray host starts', async () => {
    assert.equal((await app.window()).mapped, true);
    trayer = await startTrayer(app.display);
    const icon = await trayIcon(app.display);
    await hide(app);
    await click(app.display, centre(icon), 1);
    await app.waitFor(async () => (await app.window()).mapped);
  });

  test('a second start brings the hidden window back and ends with status 0', async () => {
    await hide(app);
    const second = spawn(appPath(), ['--autostart'], {
      env: baseEnv(app.dirs, { DISPLAY: app.display }),
      stdio: 'ignore',
      cwd: app.dirs.home,
    });
    const code = await new Promise((resolve) => second.once('exit', (c, s) => resolve(c ?? s)));
    assert.equal(code, 0);
    await app.waitFor(async () => (await app.window()).mapped);
  });
});
