// Recovery from a dead page process: from the kill of the page's process to the page answering an
// invocation again (the reload of the page that was shown, its bridge injected and connected). One kill
// in each fresh start, so that no run counts towards the "keeps dying" rule. Target: median <= 3 s.
//   node bench/e2e/page_recovery.mjs [runs]     (CORVELA_APP or CORVELA_BUILD_DIR as for the e2e tests)
import { startApp } from '../../tests/e2e/harness.mjs';
import { killPageProcess, waitForAnswer } from '../../tests/e2e/page_process.mjs';
import { median } from './common.mjs';

const runs = Number(process.argv[2] || 10);
const times = [];
for (let i = 0; i < runs; i++) {
  const app = await startApp();
  try {
    await waitForAnswer(app);
    const started = performance.now();
    await killPageProcess(app);
    await waitForAnswer(app);
    times.push(performance.now() - started);
  } finally {
    await app.stop();
  }
}
const ms = times.map((t) => t.toFixed(0)).join(' ');
console.log(`page process killed to the page answering again: median ${median(times).toFixed(0)} ms over ${runs} runs (${ms}); target <= 3000 ms`);
