// Cold start against the bare Qt WebEngine window (bench/e2e/bare_webview.cpp: about:blank, Qt's default
// profile): from the exec to the first page's document being ready (no longer "loading"), measured the
// same way for both through the engine's remote-debugging port, in alternating runs of one session.
// The program's profile exists already, as after its first day. Target: median <= 1.15 x the bare window.
//   node bench/e2e/cold_start_vs_bare.mjs [runs]   (the bare window: <build>/bench/corvela-bare-webview)
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { appPath, baseEnv, freePort, makeDirs, removeDirs, startApp, startXvfb } from '../../tests/e2e/harness.mjs';
import { median, sleep } from './common.mjs';

const runs = Number(process.argv[2] || 12);
const buildDir = process.env.CORVELA_BUILD_DIR || join(import.meta.dirname ?? '.', '..', '..', 'build');
const barePath = process.env.CORVELA_BARE_WEBVIEW || join(buildDir, 'bench', 'corvela-bare-webview');
if (!existsSync(barePath)) throw new Error(`no bare web view at ${barePath}: build the target corvela-bare-webview`);

// Polls the page's readiness over the DevTools protocol: the first page target whose address is `url`
// and whose document is no longer loading.
async function documentReady(port, url, deadline) {
  for (;;) {
    if (Date.now() > deadline) throw new Error(`no ready document at ${url}`);
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = targets.find((t) => t.type === 'page' && t.url === url && t.webSocketDebuggerUrl);
      if (page) {
        const state = await evaluateOnce(page.webSocketDebuggerUrl, 'document.readyState');
        if (state === 'interactive' || state === 'complete') return;
      }
    } catch {
      // not listening yet
    }
    await sleep(5);
  }
}

async function evaluateOnce(wsUrl, expression) {
  const { default: WebSocket } = await import('ws');
  const ws = new WebSocket(wsUrl, { perMessageDeflate: false });
  try {
    await new Promise((resolve, reject) => {
      ws.once('open', resolve);
      ws.once('error', reject);
    });
    const reply = new Promise((resolve) => ws.once('message', (data) => resolve(JSON.parse(data.toString()))));
    ws.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true } }));
    return (await reply).result?.result?.value;
  } finally {
    ws.close();
  }
}

async function startOnce(executable, url, dirs, display) {
  const port = await freePort();
  const env = baseEnv(dirs, { DISPLAY: display, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` });
  const started = performance.now();
  const child = spawn(executable, [], { env, stdio: 'ignore' });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  try {
    await documentReady(port, url, Date.now() + 30000);
    return performance.now() - started;
  } finally {
    child.kill('SIGTERM');
    await Promise.race([exited, sleep(5000).then(() => child.kill('SIGKILL'))]);
    await exited;
  }
}

const programDirs = makeDirs();
const bareDirs = makeDirs();
const xvfb = await startXvfb(join(programDirs.root, 'fb'));
try {
  // Once, so that the program's profile and the engine's caches exist, as after the program's first day.
  const first = await startApp({ dirs: programDirs });
  await first.invoke('exit_ruzudev_app');
  await first.waitExit();
  await first.stop();
  await startOnce(barePath, 'about:blank', bareDirs, xvfb.display);

  const program = [];
  const bare = [];
  for (let i = 0; i < runs; i++) {
    bare.push(await startOnce(barePath, 'about:blank', bareDirs, xvfb.display));
    program.push(await startOnce(appPath(), 'ruzudev://localhost/index.html', programDirs, xvfb.display));
  }
  const p = median(program);
  const b = median(bare);
  const list = (v) => v.map((t) => t.toFixed(0)).join(' ');
  console.log(`cold start to the first document ready: program median ${p.toFixed(0)} ms (${list(program)}), ` +
    `bare Qt WebEngine window median ${b.toFixed(0)} ms (${list(bare)}); ratio ${(p / b).toFixed(2)}; target <= 1.15`);
} finally {
  await xvfb.stop();
  removeDirs(programDirs);
  removeDirs(bareDirs);
}
