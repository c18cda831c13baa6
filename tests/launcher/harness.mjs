// Shared fixture of the launcher tests: the generated page, a loopback server
// that serves it, Debian's Chromium, and a stand-in for the host bridge that
// lets each test decide what check_server_health answers.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const repoRoot = join(here, '..', '..');

export const CLOUD_HOST = process.env.CORVELA_CLOUD_HOST || 'corvela.example';
export const DEFAULT_URL = `https://${CLOUD_HOST}/panel`;
export const STORAGE_KEY = 'corvela_ruzudev_panel_url';
export const ARTIFACTS_DIR = join(here, 'artifacts');
export const VIEWPORT = { width: 1366, height: 860 };

// The built page when CMake made one (CORVELA_LAUNCHER_PAGE), else the
// template with the cloud host filled in the way configure_file(@ONLY) does.
export function launcherHtml() {
  const built = process.env.CORVELA_LAUNCHER_PAGE;
  if (built) {
    return readFileSync(built, 'utf8');
  }
  const template = readFileSync(join(repoRoot, 'dist', 'index.html'), 'utf8');
  return template.replaceAll('@CORVELA_CLOUD_HOST@', CLOUD_HOST);
}

export function panelHtml(label) {
  return `<!DOCTYPE html><html lang="es"><head><meta charset="UTF-8"><title>Panel</title></head>` +
    `<body><h1 id="panel">${label}</h1></body></html>`;
}

// Serves the launcher at /index.html and a stand-in POS panel at every other
// path, on a loopback port of its own.
export async function startServer() {
  const html = launcherHtml();
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    if (path === '/favicon.ico') {
      res.writeHead(204).end();
    } else if (path === '/index.html') {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' }).end(html);
    } else {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(panelHtml(path));
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    html,
    requests,
    launcherUrl: (query = '') => `${origin}/index.html${query}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export function chromiumPath() {
  return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
}

export async function launchBrowser() {
  const args = [
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    // Nothing but loopback may be looked up; the cloud panel is served by page.route.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  ];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// Runs in the page before its own script: installs the bridge the host would
// inject, and optionally breaks local storage.
function installBridge({ bridge, storage }) {
  window.__invokeLog = [];
  const answer = (a) => {
    if (a.kind === 'resolve') {
      return a.value;
    }
    if (a.as === 'error') {
      throw new Error(a.value);
    }
    throw a.as === 'undefined' ? undefined : a.value;
  };
  const invoke = (command, args) => {
    const entry = { command, args: JSON.parse(JSON.stringify(args)), settled: false };
    const index = window.__invokeLog.push(entry) - 1;
    if (bridge === 'sync-throw') {
      throw new Error('fallo del puente');
    }
    const reply = window.__corvelaHost(command, args, index).then(answer);
    // Registered before the page's own handlers, so once this is seen from
    // outside the page has handled the answer as well.
    const mark = () => { entry.settled = true; };
    reply.then(mark, mark);
    return reply;
  };
  if (bridge === 'api' || bridge === 'sync-throw') {
    window.ruzudev = { core: { invoke } };
    window.ruzudevBridge = { invoke };
  } else if (bridge === 'internal') {
    window.ruzudevBridge = { invoke };
  } else if (bridge === 'api-without-invoke') {
    window.ruzudev = { core: { invoke: 'not a function' } };
    window.ruzudevBridge = { invoke };
  }
  if (storage === 'throws') {
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
    });
  } else if (storage === 'null') {
    Object.defineProperty(window, 'localStorage', { configurable: true, get: () => null });
  } else if (storage === 'methods-throw') {
    Storage.prototype.getItem = () => { throw new DOMException('denied', 'SecurityError'); };
    Storage.prototype.setItem = () => { throw new DOMException('quota', 'QuotaExceededError'); };
  }
}

// The Node side of the bridge: every check_server_health the page makes
// waits here until the test answers it.
class FakeHost {
  calls = [];
  page = null;
  #seen = 0;
  #waiters = [];

  receive(command, args, logIndex) {
    return new Promise((settle) => {
      const answered = async (answer) => {
        settle(answer);
        await this.#handled(logIndex);
      };
      this.calls.push({
        command,
        args,
        // Each returns once the page has handled the answer.
        resolve: (value) => answered({ kind: 'resolve', value }),
        // as: 'value' rejects with the value itself, 'error' with new Error(value),
        // 'undefined' with undefined.
        reject: (value, as = 'value') => answered({ kind: 'reject', as, value }),
      });
      for (const wake of this.#waiters.splice(0)) wake();
    });
  }

  async #handled(logIndex) {
    const deadline = Date.now() + 5000;
    while (!(await this.page.evaluate((i) => window.__invokeLog[i].settled, logIndex))) {
      if (Date.now() > deadline) throw new Error('the page never received the answer');
      await new Promise((resolve) => setTimeout(resolve, 2));
    }
  }

  async nextCall(timeoutMs = 5000) {
    const deadline = Date.now() + timeoutMs;
    while (this.calls.length <= this.#seen) {
      const left = deadline - Date.now();
      if (left <= 0) {
        throw new Error(`no check_server_health call after ${timeoutMs} ms (seen ${this.#seen})`);
      }
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, left);
        this.#waiters.push(() => { clearTimeout(timer); resolve(); });
      });
    }
    return this.calls[this.#seen++];
  }
}

const CLOCK_START = new Date('2026-03-02T09:00:00Z').getTime();

// Opens the launcher in a fresh context (so local storage starts empty) with
// a paused fake clock: timers fire only when the test moves time forward.
export async function openLauncher(browser, server, options = {}) {
  const { query = '', stored, bridge = 'api', storage = 'ok', goto = true } = options;
  const contextOptions = { viewport: VIEWPORT, locale: 'es-ES' };
  if (stored !== undefined) {
    contextOptions.storageState = {
      cookies: [],
      origins: [{ origin: server.origin, localStorage: [{ name: STORAGE_KEY, value: stored }] }],
    };
  }
  const context = await browser.newContext(contextOptions);
  // The cloud panel is not reachable from here; stand in for it.
  await context.route(`https://${CLOUD_HOST}/**`, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: panelHtml('cloud') }));
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(`pageerror: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console error: ${message.text()}`);
  });
  const host = new FakeHost();
  host.page = page;
  await page.exposeBinding('__corvelaHost', (_source, command, args, index) => host.receive(command, args, index));
  await page.addInitScript(installBridge, { bridge, storage });
  await page.clock.install({ time: CLOCK_START });
  await page.clock.pauseAt(CLOCK_START + 1000);
  // A page before the launcher, so a navigation that pushed a history entry would show.
  await page.goto('about:blank');
  const launcher = {
    page,
    context,
    host,
    errors,
    url: server.launcherUrl(query),
    goto: () => page.goto(server.launcherUrl(query)),
    status: () => readStatus(page),
    invokeLog: () => page.evaluate(() => window.__invokeLog),
    storedUrl: () => page.evaluate((key) => window.localStorage.getItem(key), STORAGE_KEY),
    close: () => context.close(),
  };
  if (goto) {
    await launcher.goto();
  }
  return launcher;
}

export function readStatus(page) {
  return page.evaluate(() => {
    const box = document.getElementById('statusBox');
    const panel = document.getElementById('serverPanel');
    const input = document.getElementById('panelUrl');
    return {
      className: box.className,
      title: document.getElementById('statusTitle').textContent,
      detail: document.getElementById('statusDetail').textContent,
      editorOpen: !panel.classList.contains('hidden'),
      toggleText: document.getElementById('toggleLanBtn').textContent,
      heading: document.getElementById('heading').textContent,
      input: input.value,
    };
  });
}

export const COUNTDOWN_PREFIX = 'Sin conexión a internet — Reintentando automáticamente en ';
export const CHECKING_TITLE = 'Verificando conexión con el servidor...';

// One browser and one page server for a test file, opened before its tests and closed after them;
// withLauncher(options, body) runs body on a fresh launcher page and checks that the page raised no error.
export function launcherSuite() {
  const suite = { browser: null, server: null };
  before(async () => {
    [suite.browser, suite.server] = await Promise.all([launchBrowser(), startServer()]);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  suite.withLauncher = async (options, body) => {
    const launcher = await openLauncher(suite.browser, suite.server, options);
    try {
      await body(launcher);
      assert.deepEqual(launcher.errors, []);
    } finally {
      await launcher.close();
    }
  };
  return suite;
}
