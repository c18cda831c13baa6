// How the launcher starts: which address it checks, manual mode, how it finds
// the host bridge, and what it does without one or without local storage.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  CHECKING_TITLE, DEFAULT_URL, STORAGE_KEY, launcherSuite,
} from './harness.mjs';

const suite = launcherSuite();
const { withLauncher } = suite;

describe('normal start', () => {
  test('checks the stored address, trimmed, and shows it while checking', async () => {
    const stored = `${suite.server.origin}/panel`;
    await withLauncher({ stored: `  ${stored}\n` }, async ({ host, page, status }) => {
      const call = await host.nextCall();
      assert.equal(call.command, 'check_server_health');
      assert.deepEqual(call.args, { url: stored });
      assert.deepEqual(await status(), {
        className: 'status-box',
        title: CHECKING_TITLE,
        detail: stored,
        editorOpen: false,
        toggleText: 'Editar servidor LAN / Nube',
        heading: 'Conectando tu Terminal POS',
        input: stored,
      });
      assert.equal(await page.evaluate((key) => localStorage.getItem(key), STORAGE_KEY), stored);
    });
  });

  for (const [name, stored] of [
    ['nothing stored', undefined],
    ['an empty stored value', ''],
    ['a blank stored value', ' \t\n '],
  ]) {
    test(`checks the cloud panel when there is ${name}`, async () => {
      await withLauncher({ stored }, async ({ host, storedUrl, invokeLog }) => {
        const call = await host.nextCall();
        assert.deepEqual(call.args, { url: DEFAULT_URL });
        assert.equal(await storedUrl(), DEFAULT_URL);
        assert.equal((await invokeLog()).length, 1);
      });
    });
  }

  for (const query of ['', '?manual=0', '?manual=true', '?manual=', '?manual=11', '?MANUAL=1', '?modo=manual']) {
    test(`query "${query}" is normal mode`, async () => {
      await withLauncher({ query }, async ({ host, status }) => {
        await host.nextCall();
        assert.equal((await status()).heading, 'Conectando tu Terminal POS');
      });
    });
  }
});

describe('manual mode', () => {
  for (const query of ['?manual=1', '?x=2&manual=1', '?manual=%31']) {
    test(`query "${query}" shows the editor and checks nothing until the user acts`, async () => {
      const stored = 'http://192.168.1.50:8080/panel';
      await withLauncher({ query, stored }, async ({ page, status, invokeLog }) => {
        await page.clock.runFor(60_000);
        assert.deepEqual(await invokeLog(), []);
        assert.deepEqual(await status(), {
          className: 'status-box manual',
          title: 'Modo configuración manual — Selecciona servidor Nube o LAN',
          detail: `Servidor actual: ${stored}`,
          editorOpen: true,
          toggleText: 'Ocultar configuración de servidor',
          heading: 'Configurar Servidor POS',
          input: stored,
        });
      });
    });
  }

  for (const [name, stored, shown] of [
    ['a padded stored address', '  http://10.0.0.4/panel \n', 'http://10.0.0.4/panel'],
    ['a blank stored address', '   ', DEFAULT_URL],
    ['nothing stored', undefined, DEFAULT_URL],
  ]) {
    test(`shows ${name} as the current server`, async () => {
      await withLauncher({ query: '?manual=1', stored }, async ({ status }) => {
        const { detail, input } = await status();
        assert.deepEqual({ detail, input }, { detail: `Servidor actual: ${shown}`, input: shown });
      });
    });
  }

  for (const [name, act] of [
    ['Enter in the input', (page) => page.press('#panelUrl', 'Enter')],
    ['the connect button', (page) => page.click('#connectBtn')],
  ]) {
    test(`${name} starts a check that retries on failure`, async () => {
      await withLauncher({ query: '?manual=1' }, async ({ page, host, status }) => {
        await page.fill('#panelUrl', 'http://10.0.0.7:3000/panel');
        await act(page);
        const call = await host.nextCall();
        assert.deepEqual(call.args, { url: 'http://10.0.0.7:3000/panel' });
        await call.resolve({ ok: false, host: '10.0.0.7', port: 3000, latencyMs: 3001, error: 'connection timed out' });
        assert.equal((await status()).title, 'Sin conexión a internet — Reintentando automáticamente en 5s');
        await page.clock.runFor(5000);
        assert.deepEqual((await host.nextCall()).args, { url: 'http://10.0.0.7:3000/panel' });
        // Enter must not have reloaded the page: it is still the same document.
        assert.equal(page.url(), suite.server.launcherUrl('?manual=1'));
      });
    });
  }
});

describe('host bridge lookup', () => {
  for (const bridge of ['api', 'internal', 'api-without-invoke']) {
    test(`the check goes through the bridge (${bridge})`, async () => {
      await withLauncher({ bridge }, async ({ host }) => {
        const call = await host.nextCall();
        assert.deepEqual(call.args, { url: DEFAULT_URL });
      });
    });
  }

  test('outside the host the page opens the address after 200 ms without a check', async () => {
    const stored = `${suite.server.origin}/panel`;
    await withLauncher({ bridge: 'none', stored }, async ({ page, status, invokeLog, errors }) => {
      assert.deepEqual(await invokeLog(), []);
      const shown = await status();
      assert.equal(shown.className, 'status-box ok');
      assert.equal(shown.title, 'Conectado · Abriendo...');
      assert.equal(shown.detail, stored);
      await page.clock.runFor(199);
      assert.equal(page.url(), suite.server.launcherUrl());
      const historyBefore = await page.evaluate(() => history.length);
      await page.clock.runFor(1);
      await page.waitForURL(stored);
      assert.equal(await page.evaluate(() => history.length), historyBefore);
      assert.deepEqual(errors, []);
    });
  });
});

describe('unusable local storage', () => {
  for (const [name, storage] of [
    ['whose access throws', 'throws'],
    ['that is missing', 'null'],
    ['whose reads and writes throw', 'methods-throw'],
  ]) {
    test(`storage ${name}: the cloud panel is checked, and what the user types still is`, async () => {
      await withLauncher({ storage }, async ({ page, host }) => {
        const first = await host.nextCall();
        assert.deepEqual(first.args, { url: DEFAULT_URL });
        await first.resolve({ ok: false, error: 'connection timed out' });
        await page.click('#toggleLanBtn');
        await page.fill('#panelUrl', 'http://127.0.0.1:9/panel');
        await page.click('#connectBtn');
        assert.deepEqual((await host.nextCall()).args, { url: 'http://127.0.0.1:9/panel' });
      });
    });
  }
});
