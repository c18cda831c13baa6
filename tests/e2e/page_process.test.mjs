// The page's process dying under a running window (killed, crashed, out of memory): the window gets its
// page back by itself, with the bridge answering; a page that keeps dying gives way to the launcher in
// manual mode, so that it does not go straight back to it.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';
import { killPageProcess, waitForAnswer } from './page_process.mjs';

const LAUNCHER_MANUAL = 'ruzudev://localhost/index.html?manual=1';

describe('a page whose process dies after the first page', () => {
  let app;
  let server;
  let panelUrl;
  before(async () => {
    server = createServer((req, res) => {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><title>Panel</title><h1>Panel</h1>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    panelUrl = `http://127.0.0.1:${server.address().port}/panel`;
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
    await new Promise((resolve) => server.close(resolve));
  });

  test('is reloaded where it was, and the bridge answers again', async () => {
    await app.evaluate(`location.href = ${JSON.stringify(panelUrl)}`);
    await waitForAnswer(app, { accept: (href) => href === panelUrl });
    await killPageProcess(app);
    const answer = await waitForAnswer(app);
    assert.equal(answer.href, panelUrl);
    assert.equal(answer.v.version, '2.0.0');
    assert.equal((await app.window()).mapped, true);
  });

  test('dying three times within a minute, it gives way to the launcher in manual mode', async () => {
    // The first test's death counts as well; two more here make three.
    for (let i = 0; i < 2; i++) {
      await killPageProcess(app);
      await waitForAnswer(app);
    }
    await waitForAnswer(app, { accept: (href) => href === LAUNCHER_MANUAL });
    assert.equal(await app.evaluate("document.querySelector('.status-box.manual') !== null"), true);
    // Manual mode stays put instead of heading back to the server.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await app.evaluate('location.href'), LAUNCHER_MANUAL);
  });
});
