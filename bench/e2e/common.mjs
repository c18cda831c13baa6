// Shared pieces of the end-to-end benchmarks: a loopback stand-in for the POS server, process-tree
// figures from /proc, and a median.
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';

import { startApp } from '../../tests/e2e/harness.mjs';

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// A POS server on loopback: every TCP connection is noted (the health check's probe opens one and sends
// nothing), and /panel is a small static page.
export async function startPanelServer(host = '127.0.0.1') {
  const connections = [];
  const server = createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.end('<!DOCTYPE html><html><head><title>Panel</title></head><body><h1>Panel</h1></body></html>');
  });
  server.on('connection', () => connections.push(performance.timeOrigin + performance.now()));
  await new Promise((resolve) => server.listen(0, host, resolve));
  const url = `http://${host}:${server.address().port}/panel`;
  return { url, connections, close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }) };
}

function stat(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
  return { ppid: Number(fields[1]), utime: Number(fields[11]), stime: Number(fields[12]) };
}

// The process and all its descendants.
export function processTree(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      parents.set(Number(name), stat(name).ppid);
    } catch {
      // ended meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  }
  return tree;
}

// CPU time of the tree in clock ticks (100 a second on Linux).
export function cpuTicks(root) {
  let ticks = 0;
  for (const pid of processTree(root)) {
    try {
      const s = stat(pid);
      ticks += s.utime + s.stime;
    } catch {
      // ended meanwhile
    }
  }
  return ticks;
}

// Proportional set size of the tree, in kB.
export function pssKb(root) {
  let total = 0;
  for (const pid of processTree(root)) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (m) total += Number(m[1]);
    } catch {
      // ended meanwhile
    }
  }
  return total;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One start that stores the panel as the launcher's server and exits in order, so the next start on these
// folders opens the panel, as after the shop's first day.
export async function storePanel(dirs, url) {
  const setup = await startApp({ dirs });
  await setup.evaluate(`localStorage.setItem('corvela_ruzudev_panel_url', ${JSON.stringify(url)})`);
  await setup.invoke('exit_ruzudev_app');
  await setup.waitExit();
  await setup.stop();
}
