// One weight read through the page's invoke in the real program, from a pseudo-terminal playing the scale.
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { startApp } from './harness.mjs';

// util-linux `script` holds the master side of a fresh pseudo-terminal and relays it to our pipes; the
// command inside only prints the slave's name and then keeps it open without reading it. The host opens
// that name as its serial port: what it writes comes out of script's stdout, what we write to script's
// stdin reaches the host.
async function startScale() {
  const child = spawn('script', ['-q', '-e', '-c', 'tty; exec sleep 600', '/dev/null'], {
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  let received = Buffer.alloc(0);
  const waiters = [];
  child.stdout.on('data', (chunk) => {
    received = Buffer.concat([received, chunk]);
    for (const w of waiters.splice(0)) w();
  });
  const waitFor = async (predicate, timeoutMs = 10000) => {
    const deadline = Date.now() + timeoutMs;
    while (!predicate(received)) {
      if (Date.now() > deadline) throw new Error(`scale saw only ${JSON.stringify(received.toString('latin1'))}`);
      await new Promise((resolve) => {
        waiters.push(resolve);
        setTimeout(resolve, 100);
      });
    }
  };
  await waitFor((b) => b.includes('\n'));
  const line = received.toString('latin1');
  const port = line.slice(0, line.indexOf('\r') >= 0 ? line.indexOf('\r') : line.indexOf('\n'));
  assert.match(port, /^\/dev\/pts\/\d+$/);
  const mark = received.length;
  return {
    port,
    // Everything the host has written since the name was printed.
    sent: () => received.subarray(mark),
    waitForRequest: (bytes) => waitFor((b) => b.subarray(mark).includes(bytes)),
    reply: (bytes) => child.stdin.write(Buffer.from(bytes, 'latin1')),
    stop: () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    },
  };
}

// A sysfs tree with one USB adapter, which the program is pointed at instead of /sys.
function fakeSysfs() {
  const root = mkdtempSync(join(tmpdir(), 'corvela-sysfs-'));
  const sys = join(root, 'sys');
  const usb = join(sys, 'devices', 'pci0000:00', 'usb1', '1-1');
  const serial = join(usb, '1-1:1.0', 'ttyUSB0');
  mkdirSync(join(serial, 'tty', 'ttyUSB0'), { recursive: true });
  mkdirSync(join(sys, 'bus', 'usb-serial'), { recursive: true });
  mkdirSync(join(sys, 'class', 'tty'), { recursive: true });
  symlinkSync(join(sys, 'bus', 'usb-serial'), join(serial, 'subsystem'));
  symlinkSync(serial, join(serial, 'tty', 'ttyUSB0', 'device'));
  symlinkSync(join(serial, 'tty', 'ttyUSB0'), join(sys, 'class', 'tty', 'ttyUSB0'));
  for (const [name, text] of Object.entries({ idVendor: '067b', idProduct: '2303', manufacturer: 'Prolific', product: 'USB-Serial Controller' })) {
    writeFileSync(join(usb, name), `${text}\n`);
  }
  return { sys, dev: join(root, 'dev'), remove: () => rmSync(root, { recursive: true, force: true }) };
}

test('read_scale_weight reads a Mettler frame from the serial port; list_serial_ports lists the adapters', async (t) => {
  const scale = await startScale();
  t.after(() => scale.stop());
  const sysfs = fakeSysfs();
  t.after(() => sysfs.remove());
  const app = await startApp({ env: { CORVELA_SYSFS_ROOT: sysfs.sys, CORVELA_DEV_ROOT: sysfs.dev } });
  t.after(() => app.stop());

  const bad = await app.invoke('read_scale_weight', { req: [scale.port] });
  const ports = await app.invoke('list_serial_ports');
  // A request that does not decode never reaches the port.
  assert.deepEqual(bad, {
    ok: false,
    error:
      'invalid args `req` for command `read_scale_weight`: invalid length 1, expected struct ReadScaleRequest with 3 elements',
  });
  assert.deepEqual(ports, {
    ok: true,
    value: [{ name: join(sysfs.dev, 'ttyUSB0'), portType: 'USB', manufacturer: 'Prolific', product: 'USB-Serial Controller' }],
  });

  const answer = app.invoke('read_scale_weight', { req: { port: ` ${scale.port} `, protocol: 'mettler' } });
  await scale.waitForRequest('S\r\n');
  assert.equal(scale.sent().toString('latin1'), 'S\r\n');
  scale.reply('ST,GS,+  1.250kg\r\n');
  assert.deepEqual(await answer, {
    ok: true,
    value: { ok: true, weightKg: 1.25, unit: 'kg', stable: true, raw: 'ST,GS,+  1.250kg', error: null },
  });

  const missing = await app.invoke('read_scale_weight', { req: { port: '/dev/corvela-no-such-scale' } });
  assert.deepEqual(missing, {
    ok: false,
    error: 'No se pudo abrir el puerto /dev/corvela-no-such-scale a 9600 bps: No such file or directory (os error 2)',
  });
  assert.equal(scale.sent().toString('latin1'), 'S\r\n');
});
