// Launcher start-up benchmark: time from navigation start to the page's first
// check_server_health call, over repeated loads in Chromium, and the size of
// the document. Target: median at most 50 ms.
//
//   node tests/launcher/bench.mjs [--loads 20]
import { launchBrowser, launcherHtml, startServer } from './harness.mjs';

const TARGET_MS = 50;
const loadsArg = process.argv.indexOf('--loads');
const LOADS = loadsArg > 0 ? Number(process.argv[loadsArg + 1]) : 20;
const WARM_UP = 2;

// A bridge that only notes when it is first called (relative to the page's
// navigation start) and never answers, so nothing else runs.
function installTimingBridge() {
  const invoke = (command) => {
    if (window.__firstCheckMs === undefined && command === 'check_server_health') {
      window.__firstCheckMs = performance.now();
    }
    return new Promise(() => {});
  };
  window.ruzudev = { core: { invoke } };
  window.ruzudevBridge = { invoke };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const [browser, server] = await Promise.all([launchBrowser(), startServer()]);
try {
  const samples = [];
  for (let i = 0; i < WARM_UP + LOADS; i += 1) {
    // A fresh context each time: empty storage and no cached document.
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(installTimingBridge);
    await page.goto(server.launcherUrl());
    const ms = await page.waitForFunction(() => window.__firstCheckMs).then((handle) => handle.jsonValue());
    if (i >= WARM_UP) samples.push(ms);
    await context.close();
  }
  const html = launcherHtml();
  const result = {
    loads: samples.length,
    medianMs: Number(median(samples).toFixed(2)),
    minMs: Number(Math.min(...samples).toFixed(2)),
    maxMs: Number(Math.max(...samples).toFixed(2)),
    targetMs: TARGET_MS,
    documentBytes: Buffer.byteLength(html, 'utf8'),
    documentLimitBytes: 20 * 1024,
  };
  console.log(JSON.stringify(result));
  const within = result.medianMs <= TARGET_MS && result.documentBytes < result.documentLimitBytes;
  console.log(within ? 'launcher start within target' : 'launcher start OVER target');
  process.exitCode = within ? 0 : 1;
} finally {
  await browser.close();
  await server.close();
}
