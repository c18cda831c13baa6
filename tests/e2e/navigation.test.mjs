// Pages that reload or navigate while their invocations are in flight, and pages from another origin:
// each document gets the bridge, and only its own answers.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';

describe('documents come and go', () => {
  let app;
  let server;
  let origin;
  before(async () => {
    server = createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><html><head><title>Panel de prueba</title></head><body>panel</body></html>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    origin = `http://127.0.0.1:${server.address().port}`;
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
    await new Promise((resolve) => server.close(resolve));
  });

  const newDocument = (marker) => app.waitFor(() => app.evaluate(
    `!window.${marker} && document.readyState === 'complete' && typeof window.ruzudev?.core?.invoke === 'function'`));

  test('a reload with hundreds of invocations in flight leaves the new page only its own answers', async () => {
    for (let round = 0; round < 3; round++) {
      // Host commands answered on the main thread, and health checks answered from the task runtime's
      // threads after the page is gone.
      await app.evaluate(`window.__old = true;
        for (let i = 0; i < 300; i++) window.ruzudev.core.invoke('stale_' + i).catch(() => {});
        for (let i = 0; i < 20; i++) window.ruzudev.core.invoke('check_server_health', { url: '${origin}/' }).catch(() => {});
        location.reload();`);
      await newDocument('__old');
      // The new document numbers its calls from 1 again, as the old one did.
      const answers = await app.evaluate(`Promise.all([
        window.ruzudev.core.invoke('get_ruzudev_hardware_info').then((v) => v.version),
        window.ruzudev.core.invoke('fresh_2').catch((e) => e),
        window.ruzudev.core.invoke('ruzudev:app|identifier'),
      ])`);
      assert.deepEqual(answers, ['2.0.0', 'Command fresh_2 not found', 'com.corvela.upplus.ruzudev']);
    }
    assert.equal(app.child.exitCode, null);
    assert.doesNotMatch(app.stderr, /invoke key did not match/);
  });

  test('a reply settled on the task runtime\'s thread reaches the page', async () => {
    const [first, second] = await app.evaluate(`Promise.all([
      window.ruzudev.core.invoke('check_server_health', { url: '${origin}/panel' }),
      window.ruzudev.core.invoke('check_server_health', { url: '${origin}/otra' }),
    ])`);
    for (const result of [first, second]) {
      assert.equal(result.ok, true, JSON.stringify(result));
      assert.equal(result.host, '127.0.0.1');
      assert.equal(result.port, server.address().port);
    }
  });

  test('a page of a server gets the bridge too, and its calls are answered', async () => {
    await app.evaluate(`window.__old = true; location.href = '${origin}/panel';`);
    await newDocument('__old');
    assert.equal(await app.evaluate('location.origin'), origin);
    assert.equal(await app.evaluate('window.ruzudevBridge.invoke === window.ruzudev.core.invoke'), true);
    assert.deepEqual(await app.invoke('ruzudev:app|version'), { ok: true, value: '2.0.0' });
  });
});
