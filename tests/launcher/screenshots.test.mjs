// Pictures of the launcher's states at the window's size, kept in artifacts/
// for a person to look at.
import assert from 'node:assert/strict';
import { mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { ARTIFACTS_DIR, VIEWPORT, launchBrowser, openLauncher, startServer } from './harness.mjs';

let browser;
let server;
before(async () => {
  mkdirSync(ARTIFACTS_DIR, { recursive: true });
  [browser, server] = await Promise.all([launchBrowser(), startServer()]);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const STATES = [
  ['checking', {}, async () => {}],
  ['ok', {}, async ({ host }) => {
    await (await host.nextCall()).resolve({ ok: true, host: 'corvela.example', port: 443, latencyMs: 38, error: null });
  }],
  ['countdown', { stored: 'http://192.168.1.50:8080/panel' }, async ({ host, page }) => {
    await (await host.nextCall()).resolve({
      ok: false, host: '192.168.1.50', port: 8080, latencyMs: 3001, error: 'connection timed out',
    });
    await page.clock.runFor(2000);
  }],
  ['address-error', { stored: 'http://example.com/panel' }, async ({ host }) => {
    await (await host.nextCall()).reject(
      "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no 'example.com'). Usa HTTPS.");
  }],
  ['manual', { query: '?manual=1', stored: 'http://192.168.1.50:8080/panel' }, async () => {}],
];

for (const [name, options, reach] of STATES) {
  test(`screenshot of the ${name} state`, async () => {
    const launcher = await openLauncher(browser, server, options);
    try {
      await reach(launcher);
      const path = join(ARTIFACTS_DIR, `launcher-${name}.png`);
      await launcher.page.screenshot({ path, animations: 'disabled' });
      assert.ok(statSync(path).size > 0);
      const size = await launcher.page.evaluate(() => [innerWidth, innerHeight]);
      assert.deepEqual(size, [VIEWPORT.width, VIEWPORT.height]);
      assert.deepEqual(launcher.errors, []);
    } finally {
      await launcher.close();
    }
  });
}
