// Page invocations through the real bridge: names, argument faults, raw byte payloads, the framework's
// own commands, and payloads a page should not be able to crash the host with.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';

describe('invocations from the launcher page', () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(() => app?.stop());

  test('a name that differs from a host command is not found, named as sent', async () => {
    for (const name of ['Hide_to_tray', 'hide_to_tray ', 'hide_to_traY', 'GET_RUZUDEV_HARDWARE_INFO', '']) {
      assert.deepEqual(await app.invoke(name, {}), { ok: false, error: `Command ${name} not found` });
    }
  });

  test('print_escpos_silent without req gets the argument wrapper', async () => {
    assert.deepEqual(await app.invoke('print_escpos_silent', {}), {
      ok: false,
      error: 'invalid args `req` for command `print_escpos_silent`: command print_escpos_silent missing required key req',
    });
  });

  test('get_ruzudev_hardware_info answers alike with JSON, no, and raw byte arguments', async () => {
    const plain = await app.invoke('get_ruzudev_hardware_info');
    assert.equal(plain.ok, true);
    assert.equal(plain.value.version, '2.0.0');
    for (const bytes of ['new Uint8Array([0, 1, 2, 255])', 'new ArrayBuffer(0)', 'new DataView(new ArrayBuffer(3))']) {
      assert.deepEqual(await app.invokeExpr('get_ruzudev_hardware_info', bytes), plain, bytes);
    }
  });

  test('a command that takes a keyed argument refuses a raw byte payload', async () => {
    assert.deepEqual(await app.invokeExpr('print_escpos_silent', 'new Uint8Array([27, 64])'), {
      ok: false,
      error: 'invalid args `req` for command `print_escpos_silent`: ' +
        'command print_escpos_silent expected a value for key req but the IPC call used a bytes payload',
    });
  });

  test('the framework answers its application-information commands', async () => {
    assert.deepEqual(await app.invoke('ruzudev:app|name'), { ok: true, value: 'Corvela Up+' });
    assert.deepEqual(await app.invoke('ruzudev:app|version'), { ok: true, value: '2.0.0' });
    assert.deepEqual(await app.invoke('ruzudev:app|identifier'), { ok: true, value: 'com.corvela.upplus.ruzudev' });
    const framework = await app.invoke('ruzudev:app|framework_version');
    assert.equal(framework.ok, true);
    assert.match(framework.value, /^6\.\d+\.\d+/);
    // Behind the access gate, an unknown framework name is refused even for the local page.
    assert.deepEqual(await app.invoke('ruzudev:app|nothing'), { ok: false, error: 'Command ruzudev:app|nothing not allowed by ACL' });
  });

  test('arguments too deep, too large or not serialisable are refused and the bridge goes on', async () => {
    const deep = await app.invokeExpr('get_ruzudev_hardware_info', "JSON.parse('['.repeat(500) + ']'.repeat(500))");
    assert.equal(deep.ok, false);
    assert.match(deep.error, /^invalid IPC payload for command `get_ruzudev_hardware_info`: JSON nested deeper than 128 levels$/);

    const huge = await app.invokeExpr('get_ruzudev_hardware_info', "({ blob: 'x'.repeat(40 * 1024 * 1024) })");
    assert.equal(huge.ok, false);
    assert.match(huge.error, /larger than 33554432 bytes/);

    const cyclic = await app.invokeExpr('get_ruzudev_hardware_info', '(() => { const o = {}; o.self = o; return o; })()');
    assert.equal(cyclic.ok, false);
    assert.match(cyclic.error, /^invalid IPC payload for command `get_ruzudev_hardware_info`: /);

    // Large but allowed: it crosses the channel and is answered.
    const big = await app.invokeExpr('get_ruzudev_hardware_info', "({ blob: 'y'.repeat(8 * 1024 * 1024) })");
    assert.equal(big.ok, true);
    assert.equal((await app.invoke('get_ruzudev_hardware_info')).ok, true);
  });

  test('many invocations at once each settle with their own answer', async () => {
    const results = await app.evaluate(`Promise.all(Array.from({ length: 300 }, (_, i) =>
      window.ruzudev.core.invoke(i % 2 ? 'get_ruzudev_hardware_info' : 'nope_' + i)
        .then((v) => 'ok:' + v.version, (e) => 'err:' + e)))`);
    results.forEach((r, i) => assert.equal(r, i % 2 ? 'ok:2.0.0' : `err:Command nope_${i} not found`));
  });

  test('window.ruzudevBridge.invoke is the same function as window.ruzudev.core.invoke', async () => {
    assert.equal(await app.evaluate('window.ruzudevBridge.invoke === window.ruzudev.core.invoke'), true);
  });

  test('the local scheme serves /index.html and nothing else', async () => {
    // Loaded in a frame of the launcher: a served page is same-origin and readable, a refused one is an
    // error page of another origin.
    const served = await app.evaluate(`(async () => {
      const out = {};
      for (const path of ['/index.html', '/', '/index.htm', '/INDEX.HTML', '/favicon.ico']) {
        const frame = document.createElement('iframe');
        frame.style.display = 'none';
        await new Promise((resolve) => {
          frame.onload = resolve;
          frame.src = 'ruzudev://localhost' + path;
          document.body.appendChild(frame);
        });
        let title;
        try {
          title = frame.contentDocument ? frame.contentDocument.title : 'unreadable';
        } catch (e) {
          title = 'unreadable';
        }
        out[path] = title;
        frame.remove();
      }
      return out;
    })()`);
    assert.equal(served['/index.html'], await app.evaluate('document.title'));
    for (const path of ['/', '/index.htm', '/INDEX.HTML', '/favicon.ico']) assert.equal(served[path], 'unreadable', path);
    assert.equal(await app.evaluate('location.href'), 'ruzudev://localhost/index.html');
  });

  test('a sender without the run\'s invoke key is dropped unanswered with one line naming no key', async () => {
    const before = app.stderr;
    // Speaks the channel's protocol directly, as a script that lacks the bridge's key would.
    const seen = await app.evaluate(`new Promise((resolve) => {
      const transport = qt.webChannelTransport;
      const seen = [];
      transport.onmessage = (m) => {
        const message = JSON.parse(m.data);
        seen.push(message);
        if (message.id === 'init') {
          const host = message.data.ruzudevHost;
          const method = host.methods.find((m) => m[0] === 'invoke')[1];
          transport.send(JSON.stringify({ type: 6, object: 'ruzudevHost', method,
            args: ['0123456789abcdef0123456789abcdef', 'forged', 1, 'get_ruzudev_hardware_info', 'json', '{}'], id: 'call' }));
          setTimeout(() => resolve(seen), 1500);
        }
      };
      transport.send(JSON.stringify({ type: 3, id: 'init' }));
    })`);
    // The channel acknowledges the call with no outcome in it, and no outcome for it ever follows.
    const response = seen.find((m) => m.id === 'call');
    assert.ok(response, JSON.stringify(seen));
    assert.equal(response.data ?? null, null);
    assert.equal(seen.some((m) => JSON.stringify(m.args ?? []).includes('forged')), false);
    await app.waitFor(() => app.stderr.length > before.length);
    const added = app.stderr.slice(before.length).split('\n').filter(Boolean);
    assert.deepEqual(added, ['ruzudev: invocation dropped: its invoke key did not match the key of this run']);
    assert.doesNotMatch(added[0], /[0-9a-f]{32}/);
  });
});
