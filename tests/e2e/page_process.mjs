// The engine's page processes under the running program: finding and killing them, and waiting until the
// page answers an invocation again. Used by the page-process tests and the recovery benchmark.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';

import { waitFor } from './harness.mjs';

// The engine's page processes among the program's descendants: those that say --type=renderer, and the
// zygote's forks, which keep the zygote's command line.
export function rendererPids(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // ended meanwhile
    }
  }
  const args = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    } catch {
      return [];
    }
  };
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  return tree.filter((pid) => {
    const own = args(pid);
    return own.includes('--type=renderer') || (own.includes('--type=zygote') && args(parents.get(pid)).includes('--type=zygote'));
  });
}

// Kills the page's process(es) and waits until a new one runs.
export async function killPageProcess(app) {
  const old = rendererPids(app.pid);
  assert.ok(old.length > 0, 'no page process found');
  for (const pid of old) process.kill(pid, 'SIGKILL');
  await waitFor(() => rendererPids(app.pid).some((pid) => !old.includes(pid)), 15000);
}

const within = (promise, ms) =>
  Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error('no answer')), ms))]);

// Evaluates in the page, attaching again to the remote-debugging target when the old session went with
// the dead process (its calls then fail or never answer).
async function evaluateFresh(app, expression) {
  try {
    return await within(app.evaluate(expression), 2000);
  } catch {
    app.cdp?.close();
    await within(app.attach(Date.now() + 5000), 6000);
    return within(app.evaluate(expression), 2000);
  }
}

// The page answers an invocation again ({v, href}), from a page whose address passes `accept`.
export async function waitForAnswer(app, { accept = () => true, timeoutMs = 30000 } = {}) {
  return waitFor(async () => {
    const r = await evaluateFresh(
      app,
      "window.ruzudev.core.invoke('get_ruzudev_hardware_info').then((v) => ({ ok: true, v, href: location.href }), (e) => ({ ok: false, e }))",
    );
    return r?.ok && accept(r.href) ? r : false;
  }, timeoutMs);
}
