// End-to-end harness: the real corvela-up-plus-desktop under its own Xvfb, driven through the web engine's
// remote-debugging protocol (the test-only QTWEBENGINE_REMOTE_DEBUGGING variable) and the X server.
//
// How to use it (node:test; every file *.test.mjs in tests/e2e becomes a CTest test e2e_<name>, which sets
// CORVELA_APP to the built executable):
//
//   import { test } from 'node:test';
//   import assert from 'node:assert/strict';
//   import { startApp } from './harness.mjs';
//
//   test('hardware info answers', async (t) => {
//     const app = await startApp();            // own Xvfb, own HOME and XDG folders, page ready
//     t.after(() => app.stop());               // kills what is left, removes the folders
//     const r = await app.invoke('get_ruzudev_hardware_info');  // {ok:true, value} | {ok:false, error}
//     assert.equal(r.ok, true);
//   });
//
// startApp(options) -> App. Options (all optional):
//   env         extra environment for the program; a value of null removes the variable
//   dirs        folders from makeDirs() to use instead of fresh ones (a second start on the same profile);
//               folders passed in are not removed by stop()
//   waitForPage false to return as soon as the process runs (no page attach)
//   beforeStart async ({display, dirs}) => ({stop}) run once Xvfb is up and before the program starts (a
//               tray host, for example); the stop() it gives runs in app.stop(), after the program ended
//   timeoutMs   how long start-up may take (default 30 s)
// App:
//   app.pid, app.display (":N"), app.dirs {root, home, config, configDirs, data, cache, runtime}, app.stderr (text so far),
//   app.xvfb {display, framebuffer}
//   await app.evaluate(js)               value of a JS expression in the page (promises awaited)
//   await app.invoke(cmd, args)          window.ruzudev.core.invoke(cmd, args) -> {ok, value} or {ok:false, error};
//                                        args are sent as JSON (omit for none)
//   await app.invokeExpr(cmd, argsJs)    the same with args given as JS source (e.g. 'new Uint8Array([1,2])')
//   await app.window()                   {id, title, x, y, width, height, mapped} of window `main` (X server's view)
//   await app.requestClose()             asks window `main` to close the way a window manager does
//   await app.screenshot(path)           PNG of window `main` cut from the X framebuffer (whole screen if unmapped)
//   await app.pageScreenshot(path)       PNG of the page through the engine (Page.captureScreenshot)
//   await app.waitExit(timeoutMs)        {code, signal} once the process has ended
//   await app.waitFor(fn, timeoutMs)     polls an async predicate until it is truthy
//   await app.stop()                     ends the program and its Xvfb (by their process ids), removes folders
// Also: makeDirs(), removeDirs(dirs), runToExit({env, display, executable}) for starts that must end on their
// own (no page attach; display: false starts no Xvfb; executable defaults to appPath()), ARTIFACTS_DIR (tests/e2e/artifacts, git-ignored), appPath().
import { execFile, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import WebSocket from 'ws';

import { crop, readXwd, writePng } from './image.mjs';
import { requestClose } from './x11.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);

export const ARTIFACTS_DIR = join(here, 'artifacts');
export const WINDOW_TITLE = 'Corvela Up+ POS';

// Polls an async predicate until it gives something truthy, which it returns; throws after timeoutMs.
export async function waitFor(predicate, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await predicate();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting (last: ${last})`);
    await sleep(50);
  }
}

export function appPath() {
  const fromEnv = process.env.CORVELA_APP;
  if (fromEnv) return fromEnv;
  const build = process.env.CORVELA_BUILD_DIR || join(here, '..', '..', 'build');
  return join(build, 'corvela-up-plus-desktop');
}

export function makeDirs() {
  const root = mkdtempSync(join(tmpdir(), 'corvela-e2e-'));
  const dirs = {
    root,
    home: join(root, 'home'),
    config: join(root, 'config'),
    configDirs: join(root, 'xdg'),
    data: join(root, 'data'),
    cache: join(root, 'cache'),
    runtime: join(root, 'runtime'),
  };
  for (const d of [dirs.home, dirs.config, dirs.configDirs, dirs.data, dirs.cache, dirs.runtime]) {
    mkdirSync(d, { recursive: true });
  }
  chmodSync(dirs.runtime, 0o700);
  return dirs;
}

export function removeDirs(dirs) {
  rmSync(dirs.root, { recursive: true, force: true });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A loopback port that nothing listens on at this moment.
export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

function signalChild(child, signal) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  try {
    process.kill(child.pid, signal);
  } catch {
    // already gone
  }
}

function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  }
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
}

async function stopChild(child) {
  if (!child) return;
  signalChild(child, 'SIGTERM');
  const done = await Promise.race([exited(child), sleep(5000).then(() => null)]);
  if (!done) {
    signalChild(child, 'SIGKILL');
    await exited(child);
  }
}

// A fresh X server on a free display number; its framebuffer is kept as an XWD file in fbdir.
export async function startXvfb(fbdir) {
  mkdirSync(fbdir, { recursive: true });
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp', '-fbdir', fbdir], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const display = await new Promise((resolve, reject) => {
    let text = '';
    child.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    child.once('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${stderr}`)));
  });
  return { child, display, framebuffer: join(fbdir, 'Xvfb_screen0'), stop: () => stopChild(child) };
}

export function baseEnv(dirs, extra = {}) {
  const env = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    // The machine-wide autostart folder too, so no test ever reads or writes the machine's /etc/xdg.
    XDG_CONFIG_DIRS: dirs.configDirs,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --disable-background-networking --disable-component-update',
  };
  if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  for (const [k, v] of Object.entries(extra)) {
    if (v === null || v === undefined) delete env[k];
    else env[k] = String(v);
  }
  return env;
}

class Cdp {
  constructor(ws) {
    this.ws = ws;
    this.nextId = 1;
    this.pending = new Map();
    ws.on('message', (data) => {
      const message = JSON.parse(data.toString());
      const call = message.id !== undefined && this.pending.get(message.id);
      if (!call) return;
      this.pending.delete(message.id);
      if (message.error) call.reject(new Error(`${message.error.message} (${message.error.code})`));
      else call.resolve(message.result);
    });
    ws.on('close', () => {
      for (const call of this.pending.values()) call.reject(new Error('DevTools connection closed'));
      this.pending.clear();
    });
  }

  static async connect(url) {
    const ws = new WebSocket(url, { perMessageDeflate: false });
    await new Promise((resolve, reject) => {
      ws.once('open', resolve);
      ws.once('error', reject);
    });
    return new Cdp(ws);
  }

  send(method, params = {}) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  close() {
    this.ws.close();
  }
}

async function pageTarget(port, deadline) {
  while (Date.now() < deadline) {
    try {
      const response = await fetch(`http://127.0.0.1:${port}/json/list`);
      const targets = await response.json();
      const page = targets.find((t) => t.type === 'page' && t.webSocketDebuggerUrl);
      if (page) return page;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error('the web view never showed up on the remote-debugging port');
}

async function xdotool(display, ...args) {
  const { stdout } = await run('xdotool', args, { env: { ...process.env, DISPLAY: display } });
  return stdout;
}

async function xwininfo(display, id) {
  const { stdout } = await run('xwininfo', ['-id', String(id)], { env: { ...process.env, DISPLAY: display } });
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(stdout)[1]);
  return {
    x: number('Absolute upper-left X'),
    y: number('Absolute upper-left Y'),
    width: number('Width'),
    height: number('Height'),
    mapped: /Map State:\s+IsViewable/.test(stdout),
  };
}

class App {
  constructor({ child, xvfb, dirs, ownDirs, port, before }) {
    this.before = before;
    this.child = child;
    this.xvfb = xvfb;
    this.display = xvfb.display;
    this.dirs = dirs;
    this.ownDirs = ownDirs;
    this.port = port;
    this.pid = child.pid;
    this.stderr = '';
    this.stdout = '';
    this.cdp = null;
    child.stderr.on('data', (d) => (this.stderr += d));
    child.stdout.on('data', (d) => (this.stdout += d));
    this.exit = exited(child);
  }

  async attach(deadline) {
    const target = await Promise.race([
      pageTarget(this.port, deadline),
      this.exit.then(({ code, signal }) => {
        throw new Error(`the program ended during start-up (${code ?? signal}): ${this.stderr}`);
      }),
    ]);
    this.cdp = await Cdp.connect(target.webSocketDebuggerUrl);
    await this.waitFor(
      () => this.evaluate("typeof window.ruzudev?.core?.invoke === 'function' && document.readyState !== 'loading'"),
      deadline - Date.now(),
    );
  }

  async evaluate(expression) {
    const result = await this.cdp.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) {
      const details = result.exceptionDetails;
      throw new Error(`page threw: ${details.exception?.description ?? details.text}`);
    }
    return result.result.value;
  }

  invokeExpr(command, argsSource) {
    const call = argsSource === undefined
      ? `window.ruzudev.core.invoke(${JSON.stringify(command)})`
      : `window.ruzudev.core.invoke(${JSON.stringify(command)}, ${argsSource})`;
    return this.evaluate(`${call}.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }))`);
  }

  invoke(command, args) {
    return this.invokeExpr(command, args === undefined ? undefined : JSON.stringify(args));
  }

  waitFor(predicate, timeoutMs = 10000) {
    return waitFor(predicate, timeoutMs);
  }

  async windowId() {
    const out = await xdotool(this.display, 'search', '--pid', String(this.pid), '--name', `^${WINDOW_TITLE.replace('+', '\\+')}$`);
    const ids = out.split('\n').filter(Boolean).map(Number);
    if (ids.length === 0) throw new Error('window main not found');
    return ids[0];
  }

  async window() {
    const id = await this.windowId();
    const title = (await xdotool(this.display, 'getwindowname', String(id))).replace(/\n$/, '');
    return { id, title, ...(await xwininfo(this.display, id)) };
  }

  async requestClose() {
    await requestClose(this.display, await this.windowId());
  }

  async screenshot(path) {
    mkdirSync(dirname(path), { recursive: true });
    const screen = readXwd(this.xvfb.framebuffer);
    const w = await this.window();
    writePng(path, w.mapped ? crop(screen, w) : screen);
    return path;
  }

  async pageScreenshot(path) {
    mkdirSync(dirname(path), { recursive: true });
    const { data } = await this.cdp.send('Page.captureScreenshot', { format: 'png' });
    const { writeFileSync } = await import('node:fs');
    writeFileSync(path, Buffer.from(data, 'base64'));
    return path;
  }

  async waitExit(timeoutMs = 15000) {
    const result = await Promise.race([this.exit, sleep(timeoutMs).then(() => null)]);
    if (!result) throw new Error(`the program did not end within ${timeoutMs} ms`);
    return result;
  }

  async stop() {
    if (this.cdp) this.cdp.close();
    await stopChild(this.child);
    if (this.before?.stop) await this.before.stop();
    await this.xvfb.stop();
    if (this.ownDirs) removeDirs(this.dirs);
  }
}

export async function startApp(options = {}) {
  const timeoutMs = options.timeoutMs ?? 30000;
  const deadline = Date.now() + timeoutMs;
  const ownDirs = !options.dirs;
  const dirs = options.dirs ?? makeDirs();
  const xvfb = await startXvfb(mkdtempSync(join(dirs.root, 'fb-')));
  let before = null;
  try {
    if (options.beforeStart) before = await options.beforeStart({ display: xvfb.display, dirs });
  } catch (e) {
    await xvfb.stop();
    if (ownDirs) removeDirs(dirs);
    throw e;
  }
  const port = await freePort();
  const env = baseEnv(dirs, { DISPLAY: xvfb.display, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...options.env });
  const executable = appPath();
  if (!existsSync(executable)) throw new Error(`no program at ${executable} (set CORVELA_APP)`);
  const child = spawn(executable, options.args ?? [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const app = new App({ child, xvfb, dirs, ownDirs, port, before });
  if (options.waitForPage === false) return app;
  try {
    await app.attach(deadline);
  } catch (e) {
    await app.stop();
    throw e;
  }
  return app;
}

// Starts the program and waits for it to end on its own: {code, signal, stderr, stdout}.
// display: false runs it with no X server and no DISPLAY at all.
export async function runToExit({ env = {}, display = true, args = [], timeoutMs = 30000, executable = appPath() } = {}) {
  const dirs = makeDirs();
  const xvfb = display ? await startXvfb(join(dirs.root, 'fb')) : null;
  try {
    const full = baseEnv(dirs, { DISPLAY: xvfb ? xvfb.display : null, ...env });
    const child = spawn(executable, args, { env: full, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    let stdout = '';
    child.stderr.on('data', (d) => (stderr += d));
    child.stdout.on('data', (d) => (stdout += d));
    const result = await Promise.race([exited(child), sleep(timeoutMs).then(() => null)]);
    if (!result) {
      await stopChild(child);
      throw new Error(`the program did not end within ${timeoutMs} ms: ${stderr}`);
    }
    return { ...result, stderr, stdout };
  } finally {
    if (xvfb) await xvfb.stop();
    removeDirs(dirs);
  }
}
