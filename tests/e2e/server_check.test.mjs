// check_server_health from the page of the real program: a loopback server is answered with its latency, a
// refused address with the rules' message, and a check that spends the whole 3-second budget does not hold
// up the other commands.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createConnection, createServer } from 'node:net';
import { Worker } from 'node:worker_threads';

import { startApp } from './harness.mjs';

async function listen(server) {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server.address().port;
}

// A loopback port where connection attempts get no answer: a listener on a thread whose event loop is held,
// so nothing is accepted, and whose queue is filled until the kernel drops further attempts.
async function silentPort(t) {
  const hold = new Int32Array(new SharedArrayBuffer(4));
  const worker = new Worker(
    `const { parentPort, workerData } = require('node:worker_threads');
     const server = require('node:net').createServer();
     server.listen({ host: '127.0.0.1', port: 0, backlog: 1 }, () => {
       parentPort.postMessage(server.address().port);
       Atomics.wait(workerData, 0, 0);
     });`,
    { eval: true, workerData: hold },
  );
  const port = await new Promise((resolve, reject) => {
    worker.once('message', resolve);
    worker.once('error', reject);
  });
  const fillers = [];
  for (let i = 0; i < 6; i++) {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.on('error', () => {});
    fillers.push(socket);
  }
  await new Promise((resolve) => setTimeout(resolve, 300));
  t.after(async () => {
    for (const socket of fillers) socket.destroy();
    Atomics.store(hold, 0, 1);
    Atomics.notify(hold, 0);
    await worker.terminate();
  });
  return port;
}

test('check_server_health from the page', async (t) => {
  const app = await startApp();
  t.after(() => app.stop());

  await t.test('a loopback server that accepts is reachable, and nothing is sent to it', async () => {
    const received = [];
    let connections = 0;
    const server = createServer((socket) => {
      connections++;
      socket.on('data', (d) => received.push(d));
    });
    const port = await listen(server);
    try {
      const r = await app.invoke('check_server_health', { url: `http://localhost:${port}/` });
      assert.equal(r.ok, true, r.error);
      assert.deepEqual(Object.keys(r.value), ['ok', 'host', 'port', 'latencyMs', 'error']);
      assert.equal(r.value.ok, true);
      assert.equal(r.value.host, 'localhost');
      assert.equal(r.value.port, port);
      assert.equal(r.value.error, null);
      assert.ok(Number.isInteger(r.value.latencyMs) && r.value.latencyMs >= 0);
      await app.waitFor(async () => connections === 1, 5000);
      assert.equal(Buffer.concat(received).length, 0);
    } finally {
      server.close();
    }
  });

  await t.test('a closed port is a result with the refusal, not a rejection', async () => {
    const server = createServer();
    const port = await listen(server);
    await new Promise((resolve) => server.close(resolve));
    const r = await app.invoke('check_server_health', { url: `http://127.0.0.1:${port}` });
    assert.equal(r.ok, true, r.error);
    assert.equal(r.value.ok, false);
    assert.equal(r.value.error, 'Connection refused (os error 111)');
  });

  await t.test('an address the rules refuse is rejected with their message', async () => {
    const cases = [
      ['http://pos.example.com/', "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no 'pos.example.com'). Usa HTTPS."],
      ['localhost:8080', "La URL 'localhost:8080' no incluye un host válido."],
      ['   ', 'La URL del servidor no puede estar vacía.'],
    ];
    for (const [url, message] of cases) {
      assert.deepEqual(await app.invoke('check_server_health', { url }), { ok: false, error: message });
    }
    // Not a string: the bridge refuses it before the check runs.
    const r = await app.invoke('check_server_health', { url: 42 });
    assert.equal(r.ok, false);
    assert.ok(r.error.startsWith('invalid args `url` for command `check_server_health`: '), r.error);
  });

  await t.test('other commands keep being answered during a check that takes the whole budget', async (st) => {
    const port = await silentPort(st);
    let settledAt = null;
    const started = Date.now();
    const check = app.invoke('check_server_health', { url: `http://127.0.0.1:${port}` }).then((r) => {
      settledAt = Date.now();
      return r;
    });
    const answeredAt = [];
    for (let i = 0; i < 5; i++) {
      const r = await app.invoke('get_ruzudev_hardware_info');
      assert.equal(r.ok, true, r.error);
      answeredAt.push(Date.now());
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    assert.equal(settledAt, null, 'the check settled before the other commands were answered');
    const r = await check;
    assert.equal(r.ok, true, r.error);
    assert.equal(r.value.ok, false);
    assert.equal(r.value.error, 'connection timed out');
    assert.ok(r.value.latencyMs >= 3000, `latencyMs ${r.value.latencyMs}`);
    assert.ok(answeredAt.every((at) => at < settledAt));
    assert.ok(settledAt - started >= 3000);
  });
});
