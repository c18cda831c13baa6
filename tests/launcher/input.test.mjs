// The server editor and the stored address: what is checked and what is kept.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { COUNTDOWN_PREFIX, DEFAULT_URL, launcherSuite } from './harness.mjs';

const suite = launcherSuite();
const { withLauncher } = suite;

const ACTIONS = [
  ['the connect button', (page) => page.click('#connectBtn')],
  ['Enter', (page) => page.press('#panelUrl', 'Enter')],
  ['the retry button', (page) => page.click('#retryBtn')],
];

describe('what the editor checks', () => {
  for (const [name, act] of ACTIONS) {
    test(`a blank input checks and stores the cloud panel (${name})`, async () => {
      await withLauncher({ query: '?manual=1', stored: 'http://10.0.0.2/panel' }, async ({ page, host, status, storedUrl }) => {
        await page.fill('#panelUrl', '  \t ');
        await act(page);
        assert.deepEqual((await host.nextCall()).args, { url: DEFAULT_URL });
        assert.equal(await storedUrl(), DEFAULT_URL);
        assert.equal((await status()).input, DEFAULT_URL);
      });
    });

    test(`the input is trimmed, shown trimmed and stored before the check (${name})`, async () => {
      await withLauncher({ query: '?manual=1' }, async ({ page, host, status, storedUrl }) => {
        await page.fill('#panelUrl', '  http://192.168.1.50:8080/panel  ');
        await act(page);
        assert.deepEqual((await host.nextCall()).args, { url: 'http://192.168.1.50:8080/panel' });
        // Stored while the check is still in flight.
        assert.equal(await storedUrl(), 'http://192.168.1.50:8080/panel');
        assert.equal((await status()).input, 'http://192.168.1.50:8080/panel');
      });
    });
  }

  test('the retry button in normal mode checks the input and retries on failure', async () => {
    await withLauncher({}, async ({ page, host, status }) => {
      await (await host.nextCall()).resolve({ ok: false, error: 'connection timed out' });
      await page.click('#toggleLanBtn');
      await page.fill('#panelUrl', 'http://127.0.0.1:3000/panel');
      await page.click('#retryBtn');
      await (await host.nextCall()).resolve({ ok: false, error: 'connection refused (os error 111)' });
      assert.equal((await status()).title, `${COUNTDOWN_PREFIX}5s`);
      await page.clock.runFor(5000);
      assert.deepEqual((await host.nextCall()).args, { url: 'http://127.0.0.1:3000/panel' });
    });
  });

  for (const button of ['#cloudBtn', '#resetCloudBtn']) {
    test(`${button} checks, stores and opens the cloud panel`, async () => {
      await withLauncher({ query: '?manual=1', stored: 'http://10.0.0.2/panel' }, async ({ page, host, status, storedUrl }) => {
        await page.fill('#panelUrl', 'http://10.9.9.9/otro');
        await page.click(button);
        assert.deepEqual((await host.nextCall()).args, { url: DEFAULT_URL });
        assert.equal(await storedUrl(), DEFAULT_URL);
        assert.equal((await status()).input, DEFAULT_URL);
        await page.clock.runFor(60_000);
        assert.equal((await status()).detail, DEFAULT_URL, 'still checking: no timer may have fired');
      });
    });
  }

  test('the cloud button retries on failure even in manual mode', async () => {
    await withLauncher({ query: '?manual=1' }, async ({ page, host, status }) => {
      await page.click('#cloudBtn');
      await (await host.nextCall()).resolve({ ok: false, error: 'No se pudo resolver corvela.example:443: fallo' });
      assert.equal((await status()).title, `${COUNTDOWN_PREFIX}5s`);
    });
  });

  test('a successful cloud check replaces the launcher with the cloud panel', async () => {
    await withLauncher({ query: '?manual=1' }, async ({ page, host }) => {
      await page.click('#resetCloudBtn');
      await (await host.nextCall()).resolve({ ok: true, latencyMs: 40, error: null });
      await page.clock.runFor(200);
      await page.waitForURL(DEFAULT_URL);
      assert.equal(await page.textContent('#panel'), 'cloud');
    });
  });
});

describe('the stored address', () => {
  test('an address the host refuses is kept, and the next start checks it again', async () => {
    const refused = 'http://example.com/panel';
    const message = "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no 'example.com'). Usa HTTPS.";
    await withLauncher({ query: '?manual=1' }, async (launcher) => {
      const { page, host, status, storedUrl } = launcher;
      await page.fill('#panelUrl', refused);
      await page.click('#connectBtn');
      await (await host.nextCall()).reject(message);
      assert.equal(await storedUrl(), refused);

      await page.goto(suite.server.launcherUrl());
      const again = await host.nextCall();
      assert.deepEqual(again.args, { url: refused });
      await again.reject(message);
      const shown = await status();
      assert.equal(shown.title, 'Dirección de servidor no válida');
      assert.equal(shown.detail, message);
      assert.equal(shown.editorOpen, true);
      assert.equal(shown.input, refused);
    });
  });

  test('an unreachable address is kept as well', async () => {
    await withLauncher({}, async ({ page, host, storedUrl }) => {
      await (await host.nextCall()).resolve({ ok: false, error: 'connection timed out' });
      await page.click('#toggleLanBtn');
      await page.fill('#panelUrl', 'http://172.16.0.9:8080/panel');
      await page.press('#panelUrl', 'Enter');
      await (await host.nextCall()).resolve({ ok: false, error: 'connection timed out' });
      assert.equal(await storedUrl(), 'http://172.16.0.9:8080/panel');
    });
  });
});
