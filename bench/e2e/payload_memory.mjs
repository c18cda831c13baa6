// What one large payload costs the host process in the real program: its peak resident set (VmHWM, reset
// before each call through /proc/<pid>/clear_refs) while a page sends a payload of about 32 MiB, from an
// admitted page (http://127.0.0.1) and from a refused one (http://127.0.0.2), and how long the call takes.
// Targets: the host's own admission costs at most 8 x the payload (bench_bridge measures that part alone);
// the engine's channel adds its own cost before ours.
//   node bench/e2e/payload_memory.mjs
import { readFileSync, writeFileSync } from 'node:fs';

import { makeDirs, removeDirs, startApp } from '../../tests/e2e/harness.mjs';
import { sleep, startPanelServer } from './common.mjs';

const MiB = 1024 * 1024;

function peakRssKb(pid) {
  const m = /^VmHWM:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : 0;
}
function rssKb(pid) {
  const m = /^VmRSS:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : 0;
}

// Arguments whose JSON text is just below 32 MiB, built in the page.
const payloads = {
  'array of {}': `({ junk: new Array(${Math.floor((32 * MiB - 64) / 3)}).fill({}) })`,
  'array of ""': `({ junk: new Array(${Math.floor((32 * MiB - 64) / 3)}).fill('') })`,
  'ticket text': `({ req: { mode: 'tcp', printerIp: '127.0.0.1', printerPort: 1, text: 'x'.repeat(${32 * MiB - 128}) } })`,
};

async function onPage(app, url) {
  await app.evaluate(`location.href = ${JSON.stringify(url)}`);
  await app.waitFor(async () => {
    try {
      return (await app.evaluate("location.href + ' ' + (typeof window.ruzudev?.core?.invoke)")) === `${url} function`;
    } catch {
      return false;
    }
  }, 15000);
}

const admitted = await startPanelServer();
const refused = await startPanelServer('127.0.0.2');
const refusedUrl = refused.url;
const dirs = makeDirs();
try {
  const app = await startApp({ dirs });
  for (const [where, url] of [['admitted', admitted.url], ['refused', refusedUrl]]) {
    await onPage(app, url);
    for (const [name, args] of Object.entries(payloads)) {
      await app.evaluate(`window.__args = ${args}; JSON.stringify(window.__args).length`);
      await sleep(500);
      const before = rssKb(app.pid);
      writeFileSync(`/proc/${app.pid}/clear_refs`, '5');
      const started = performance.now();
      const answer = await app.evaluate(
        "window.ruzudev.core.invoke('print_escpos_silent', window.__args).then(() => 'resolved', (e) => String(e).slice(0, 90))");
      const ms = performance.now() - started;
      const peak = peakRssKb(app.pid);
      await app.evaluate('window.__args = null');
      console.log(`${where.padEnd(8)} ${name.padEnd(12)} host peak RSS +${((peak - before) / 1024).toFixed(0)} MB ` +
        `over ${(before / 1024).toFixed(0)} MB, call ${ms.toFixed(0)} ms: ${answer}`);
    }
  }
  await app.stop();
} finally {
  await admitted.close();
  await refused.close();
  removeDirs(dirs);
}
