// Idle cost and memory. CPU of the whole process tree while window main is hidden for 30 s (target
// <= 0.5% of one core); PSS of the process tree against a bare Qt WebEngine window on a blank page,
// measured side by side in this run (target: at most 20 MB more).
//   node bench/e2e/idle_and_memory.mjs [idle seconds]   (the bare window: <build>/bench/corvela-bare-webview)
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { baseEnv, makeDirs, removeDirs, startApp, startXvfb } from '../../tests/e2e/harness.mjs';
import { cpuTicks, pssKb, sleep, startPanelServer, storePanel } from './common.mjs';

const idleSeconds = Number(process.argv[2] || 30);
const buildDir = process.env.CORVELA_BUILD_DIR || join(import.meta.dirname ?? '.', '..', '..', 'build');
const barePath = process.env.CORVELA_BARE_WEBVIEW || join(buildDir, 'bench', 'corvela-bare-webview');
const TICKS_PER_SECOND = 100;

const panel = await startPanelServer();
const dirs = makeDirs();
try {
  // The window shows a server's panel, as it does in a shop, and is then hidden to the tray.
  await storePanel(dirs, panel.url);

  const app = await startApp({ dirs });
  await app.waitFor(async () => (await app.evaluate('location.href')) === panel.url, 15000);

  // The bare engine, side by side on a display of its own; both trees are measured at the same moment,
  // so that the pages of the engine's libraries that the two share count half to each.
  let barePss = null;
  let shownPss = null;
  if (existsSync(barePath)) {
    const bareDirs = makeDirs();
    const xvfb = await startXvfb(join(bareDirs.root, 'fb'));
    const bare = spawn(barePath, [], { env: baseEnv(bareDirs, { DISPLAY: xvfb.display }), stdio: 'ignore' });
    await sleep(6000);
    barePss = pssKb(bare.pid);
    shownPss = pssKb(app.pid);
    bare.kill('SIGTERM');
    await new Promise((resolve) => bare.once('exit', resolve));
    await xvfb.stop();
    removeDirs(bareDirs);
  }
  await sleep(1000);
  const alonePss = pssKb(app.pid);

  await app.invoke('hide_to_tray');
  await sleep(3000);
  const before = cpuTicks(app.pid);
  await sleep(idleSeconds * 1000);
  const after = cpuTicks(app.pid);
  const hiddenPss = pssKb(app.pid);
  await app.stop();

  const percent = ((after - before) / TICKS_PER_SECOND / idleSeconds) * 100;
  console.log(`idle, window hidden for ${idleSeconds} s: ${percent.toFixed(2)}% of one core; target <= 0.5%`);
  console.log(`PSS of the process tree, alone: ${(alonePss / 1024).toFixed(1)} MB shown, ${(hiddenPss / 1024).toFixed(1)} MB hidden`);
  if (barePss !== null) {
    console.log(`side by side: program ${(shownPss / 1024).toFixed(1)} MB, bare Qt WebEngine window on a blank page ` +
      `${(barePss / 1024).toFixed(1)} MB; difference ${((shownPss - barePss) / 1024).toFixed(1)} MB; target <= 20 MB`);
  } else {
    console.log(`no bare web view at ${barePath}: build the target corvela-bare-webview`);
  }
} finally {
  await panel.close();
  removeDirs(dirs);
}
