// Printing through the page's invoke in the real program, onto a network printer on a loopback port.
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { test } from 'node:test';

import { startApp } from './harness.mjs';

// A raw-TCP receipt printer: every connection's bytes, recorded when the connection ends.
async function startPrinter() {
  const jobs = [];
  const waiters = [];
  const server = createServer((socket) => {
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('close', () => {
      jobs.push(Buffer.concat(chunks));
      for (const w of waiters.splice(0)) w();
    });
    socket.on('error', () => {});
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    jobs,
    waitForJobs: async (count, timeoutMs = 10000) => {
      const deadline = Date.now() + timeoutMs;
      while (jobs.length < count) {
        if (Date.now() > deadline) throw new Error(`the printer got ${jobs.length} of ${count} jobs`);
        await new Promise((resolve) => {
          waiters.push(resolve);
          setTimeout(resolve, 100);
        });
      }
      return jobs;
    },
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}

const PULSE = [0x1b, 0x70, 0x00, 0x19, 0xfa, 0x1b, 0x70, 0x01, 0x19, 0xfa];
const ticket = (body, drawer) =>
  Buffer.from([0x1b, 0x40, 0x1b, 0x61, 0x00, ...Buffer.from(body, 'latin1'), 0x0a, 0x0a, 0x0a, 0x0a, 0x1d, 0x56, 0x42, 0x00,
    ...(drawer ? PULSE : [])]);

test('print_escpos_silent prints a text ticket with the drawer pulse; open_cash_drawer sends the pulse', async (t) => {
  const printer = await startPrinter();
  t.after(() => printer.stop());
  // The spooler side talks to a CUPS server that does not exist, never to the machine's queues.
  const app = await startApp({ env: { CUPS_SERVER: '/nonexistent/corvela-cups.sock', IPP_PORT: '1' } });
  t.after(() => app.stop());

  const printed = await app.invoke('print_escpos_silent', {
    req: { mode: 'tcp', printerIp: ' 127.0.0.1 ', printerPort: printer.port, text: 'Año ¿Sí?', openDrawer: true },
  });
  const expected = ticket('Ano  Si?', true);
  assert.deepEqual(printed, {
    ok: true,
    value: { ok: true, bytesSent: expected.length, mode: 'tcp', detail: `Impreso por TCP  127.0.0.1 :${printer.port}` },
  });
  assert.deepEqual((await printer.waitForJobs(1))[0], expected);

  const kicked = await app.invoke('open_cash_drawer', { req: ['tcp', '127.0.0.1', printer.port, null] });
  assert.deepEqual(kicked, {
    ok: true,
    value: { ok: true, bytesSent: 10, mode: 'tcp', detail: `Pulso RJ-11 enviado a 127.0.0.1:${printer.port}` },
  });
  assert.deepEqual((await printer.waitForJobs(2))[1], Buffer.from(PULSE));

  // Bad requests get their message and send nothing.
  const badBase64 = await app.invoke('print_escpos_silent', {
    req: { mode: 'tcp', printerIp: '127.0.0.1', printerPort: printer.port, rawBase64: 'G0Ab\naQ==' },
  });
  assert.equal(badBase64.ok, false);
  assert.match(badBase64.error, /^Base64 ESC\/POS inválido: /);
  const badCopies = await app.invoke('print_escpos_silent', { req: { mode: 'tcp', copies: 256 } });
  assert.equal(badCopies.ok, false);
  assert.match(badCopies.error, /^invalid args `req` for command `print_escpos_silent`: /);
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(printer.jobs.length, 2);

  // Without a reachable spooler the printer list is empty rather than an error.
  assert.deepEqual(await app.invoke('list_system_printers'), { ok: true, value: [] });
});
