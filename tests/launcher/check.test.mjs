// What the launcher does with the host's answer: open the panel, count down
// and retry, or hand a refused address back to the user.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  CHECKING_TITLE, COUNTDOWN_PREFIX, DEFAULT_URL, launcherSuite,
} from './harness.mjs';

const suite = launcherSuite();
const { withLauncher } = suite;

const countdownTitle = (seconds) => `${COUNTDOWN_PREFIX}${seconds}s`;
const unreachable = (error) => ({ ok: false, host: '127.0.0.1', port: 9, latencyMs: 3000, error });

// The host's own address messages, one for each of the words that mark them.
const ADDRESS_ERRORS = [
  "Protocolo no permitido ('ftp://'). Solo se permite https:// o http:// en LAN local.",
  "URL del servidor inválida: '192.168.1.50:8080'",
  "La URL 'localhost:8080' no incluye un host válido.",
  'La URL del servidor no puede estar vacía.',
  "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no 'example.com'). Usa HTTPS.",
];

describe('a reachable server', () => {
  test('shows the latency and replaces the launcher with the panel 200 ms later', async () => {
    const target = `${suite.server.origin}/panel`;
    await withLauncher({ stored: target }, async ({ page, host, status }) => {
      const call = await host.nextCall();
      await call.resolve({ ok: true, host: '127.0.0.1', port: 80, latencyMs: 12, error: null });
      const shown = await status();
      assert.equal(shown.className, 'status-box ok');
      assert.equal(shown.title, 'Conectado (12 ms) · Abriendo...');
      assert.equal(shown.detail, target);

      const historyBefore = await page.evaluate(() => history.length);
      await page.clock.runFor(199);
      assert.equal(page.url(), suite.server.launcherUrl());
      await page.clock.runFor(1);
      await page.waitForURL(target);
      assert.equal(await page.evaluate(() => history.length), historyBefore, 'no history entry added');
      await page.goBack();
      assert.equal(page.url(), 'about:blank', 'going back skips the launcher');
    });
  });

  test('a zero latency is still shown', async () => {
    await withLauncher({}, async ({ host, status }) => {
      await (await host.nextCall()).resolve({ ok: true, host: 'h', port: 443, latencyMs: 0, error: null });
      assert.equal((await status()).title, 'Conectado (0 ms) · Abriendo...');
    });
  });
});

describe('an unreachable server', () => {
  test('counts down from 5s to 1s, then checks the same address again, for as long as it fails', async () => {
    const target = `${suite.server.origin}/panel`;
    await withLauncher({ stored: target }, async ({ page, host, status, invokeLog }) => {
      for (let round = 1; round <= 2; round += 1) {
        await (await host.nextCall()).resolve(unreachable('connection refused (os error 111)'));
        for (let seconds = 5; seconds >= 1; seconds -= 1) {
          const shown = await status();
          assert.equal(shown.className, 'status-box error');
          assert.equal(shown.title, countdownTitle(seconds));
          assert.equal(shown.detail, `${target} · connection refused (os error 111)`);
          assert.equal((await invokeLog()).length, round, 'no check during the countdown');
          await page.clock.runFor(1000);
        }
        const shown = await status();
        assert.equal(shown.title, CHECKING_TITLE);
        assert.equal(shown.className, 'status-box');
        assert.equal(shown.detail, target);
      }
      const again = await host.nextCall();
      assert.deepEqual(again.args, { url: target });
      assert.equal((await invokeLog()).length, 3);
    });
  });

  test('a recheck that succeeds opens the panel', async () => {
    const target = `${suite.server.origin}/panel`;
    await withLauncher({ stored: target }, async ({ page, host }) => {
      await (await host.nextCall()).resolve(unreachable('connection timed out'));
      await page.clock.runFor(5000);
      await (await host.nextCall()).resolve({ ok: true, host: '127.0.0.1', port: 80, latencyMs: 3, error: null });
      await page.clock.runFor(200);
      await page.waitForURL(target);
    });
  });

  test('a rejection that is not about the address counts down like an unreachable server', async () => {
    const message = 'Error verificando conectividad con el servidor: task 7 panicked';
    await withLauncher({}, async ({ page, host, status }) => {
      await (await host.nextCall()).reject(message);
      assert.equal((await status()).title, countdownTitle(5));
      assert.equal((await status()).detail, `${DEFAULT_URL} · ${message}`);
      assert.equal((await status()).editorOpen, false);
      await page.clock.runFor(5000);
      await host.nextCall();
    });
  });
});

describe('an address the host refuses', () => {
  for (const message of ADDRESS_ERRORS) {
    test(`opens the editor and never retries: ${message.slice(0, 40)}`, async () => {
      await withLauncher({ stored: 'ftp://files.example/panel' }, async ({ page, host, status, invokeLog }) => {
        await (await host.nextCall()).reject(message);
        assert.deepEqual(await status(), {
          className: 'status-box error',
          title: 'Dirección de servidor no válida',
          detail: message,
          editorOpen: true,
          toggleText: 'Ocultar configuración de servidor',
          heading: 'Conectando tu Terminal POS',
          input: 'ftp://files.example/panel',
        });
        await page.clock.runFor(60_000);
        assert.equal((await invokeLog()).length, 1);
      });
    });
  }

  test('the words are matched case-sensitively', async () => {
    await withLauncher({}, async ({ host, status }) => {
      await (await host.nextCall()).reject('fallo de url y de protocolo');
      assert.equal((await status()).title, countdownTitle(5));
    });
  });
});

describe('manual mode retry button', () => {
  for (const [name, answer, detail] of [
    ['a failed result', (call) => call.resolve(unreachable('connection timed out')), 'connection timed out'],
    ['a failed result without a reason', (call) => call.resolve(unreachable(null)), 'Servidor inalcanzable.'],
    ['a rejection', (call) => call.reject('task 2 was cancelled'), 'task 2 was cancelled'],
  ]) {
    test(`checks once and shows ${name} without a countdown`, async () => {
      await withLauncher({ query: '?manual=1' }, async ({ page, host, status, invokeLog }) => {
        await page.click('#retryBtn');
        await answer(await host.nextCall());
        const shown = await status();
        assert.equal(shown.className, 'status-box error');
        assert.equal(shown.title, 'No se pudo conectar con el servidor.');
        assert.equal(shown.detail, detail);
        await page.clock.runFor(60_000);
        assert.equal((await invokeLog()).length, 1);
      });
    });
  }

  test('an address error is shown as such there too', async () => {
    await withLauncher({ query: '?manual=1' }, async ({ page, host, status }) => {
      await page.click('#retryBtn');
      await (await host.nextCall()).reject(ADDRESS_ERRORS[1]);
      assert.equal((await status()).title, 'Dirección de servidor no válida');
    });
  });
});

describe('answers of any shape', () => {
  const rows = [
    // [name, how the host answers, expected title, expected detail after the URL]
    ['ok without latencyMs', (c) => c.resolve({ ok: true }), 'Conectado · Abriendo...', null],
    ['ok with a text latency', (c) => c.resolve({ ok: true, latencyMs: '12' }), 'Conectado · Abriendo...', null],
    ['ok as a text', (c) => c.resolve({ ok: 'true', latencyMs: 1 }), countdownTitle(5), 'Servidor inalcanzable.'],
    ['an empty error', (c) => c.resolve(unreachable('')), countdownTitle(5), 'Servidor inalcanzable.'],
    ['no error key', (c) => c.resolve({ ok: false }), countdownTitle(5), 'Servidor inalcanzable.'],
    ['an error that is not a text', (c) => c.resolve({ ok: false, error: { code: 1 } }), countdownTitle(5), 'Servidor inalcanzable.'],
    ['null', (c) => c.resolve(null), countdownTitle(5), 'Servidor inalcanzable.'],
    ['nothing', (c) => c.resolve(undefined), countdownTitle(5), 'Servidor inalcanzable.'],
    ['a bare text', (c) => c.resolve('{"ok":true}'), countdownTitle(5), 'Servidor inalcanzable.'],
    ['a rejection with a number', (c) => c.reject(42), countdownTitle(5), 'Error de conexión'],
    ['a rejection with null', (c) => c.reject(null), countdownTitle(5), 'Error de conexión'],
    ['a rejection with nothing', (c) => c.reject(undefined, 'undefined'), countdownTitle(5), 'Error de conexión'],
    ['a rejection with a message property', (c) => c.reject({ message: 'Fallo interno' }), countdownTitle(5), 'Fallo interno'],
    ['a rejection with an empty message', (c) => c.reject({ message: '' }), countdownTitle(5), 'Error de conexión'],
    ['a rejection with a numeric message', (c) => c.reject({ message: 7 }), countdownTitle(5), 'Error de conexión'],
    ['a rejected Error', (c) => c.reject('Fallo de la tarea', 'error'), countdownTitle(5), 'Fallo de la tarea'],
    ['a rejected Error about the address', (c) => c.reject(ADDRESS_ERRORS[0], 'error'), 'Dirección de servidor no válida', ADDRESS_ERRORS[0]],
  ];
  for (const [name, answer, title, reason] of rows) {
    test(name, async () => {
      await withLauncher({}, async ({ host, status }) => {
        await answer(await host.nextCall());
        const shown = await status();
        assert.equal(shown.title, title);
        if (title === 'Dirección de servidor no válida') {
          assert.equal(shown.detail, reason);
        } else {
          assert.equal(shown.detail, reason === null ? DEFAULT_URL : `${DEFAULT_URL} · ${reason}`);
        }
      });
    });
  }

  test('a bridge that throws instead of rejecting', async () => {
    await withLauncher({ bridge: 'sync-throw' }, async ({ page, status, invokeLog }) => {
      assert.equal((await status()).title, countdownTitle(5));
      assert.equal((await status()).detail, `${DEFAULT_URL} · fallo del puente`);
      await page.clock.runFor(5000);
      assert.equal((await invokeLog()).length, 2);
    });
  });

  test('a message with markup is shown as text', async () => {
    const message = '<img src="x" onerror="window.__injected = 1"><b>URL</b> inválida';
    await withLauncher({}, async ({ page, host, status }) => {
      await (await host.nextCall()).reject(message);
      assert.equal((await status()).detail, message);
      assert.equal(await page.locator('#statusBox img, #statusBox b').count(), 0);
      assert.equal(await page.evaluate(() => window.__injected), undefined);
    });
  });
});

describe('one check at a time', () => {
  test('clicks and Enter during a check are ignored, and the answer is still handled', async () => {
    const target = `${suite.server.origin}/panel`;
    await withLauncher({ stored: target }, async ({ page, host, status, invokeLog, storedUrl }) => {
      const call = await host.nextCall();
      await page.click('#toggleLanBtn');
      await page.fill('#panelUrl', 'http://10.1.1.1/otro');
      await page.click('#retryBtn');
      await page.click('#connectBtn');
      await page.press('#panelUrl', 'Enter');
      await page.click('#cloudBtn');
      await page.click('#resetCloudBtn');
      assert.equal((await invokeLog()).length, 1);
      assert.equal((await status()).detail, target);
      // Only the two cloud buttons store the cloud address themselves.
      assert.equal(await storedUrl(), DEFAULT_URL);
      await call.resolve({ ok: true, latencyMs: 5 });
      await page.clock.runFor(200);
      await page.waitForURL(target);
    });
  });

  test('a failure that arrives after the editor was opened starts a countdown', async () => {
    await withLauncher({}, async ({ page, host, status }) => {
      const call = await host.nextCall();
      await page.click('#toggleLanBtn');
      await call.resolve(unreachable('connection timed out'));
      const shown = await status();
      assert.equal(shown.title, countdownTitle(5));
      assert.equal(shown.editorOpen, true);
      await page.clock.runFor(5000);
      assert.deepEqual((await host.nextCall()).args, { url: DEFAULT_URL });
    });
  });
});

describe('opening the editor', () => {
  test('stops the countdown and leaves the status as it was', async () => {
    await withLauncher({}, async ({ page, host, status, invokeLog }) => {
      await (await host.nextCall()).resolve(unreachable('connection timed out'));
      await page.clock.runFor(2000);
      assert.equal((await status()).title, countdownTitle(3));
      await page.click('#toggleLanBtn');
      const focus = await page.evaluate(() => {
        const input = document.getElementById('panelUrl');
        return {
          focused: document.activeElement === input,
          selected: input.value.slice(input.selectionStart, input.selectionEnd),
        };
      });
      assert.deepEqual(focus, { focused: true, selected: DEFAULT_URL });
      await page.clock.runFor(60_000);
      assert.equal((await status()).title, countdownTitle(3));
      assert.equal((await invokeLog()).length, 1);
      // Closing it again restarts nothing.
      await page.click('#toggleLanBtn');
      const shown = await status();
      assert.equal(shown.editorOpen, false);
      assert.equal(shown.toggleText, 'Editar servidor LAN / Nube');
      await page.clock.runFor(60_000);
      assert.equal((await invokeLog()).length, 1);
    });
  });

  test('within the 200 ms cancels the navigation to the panel', async () => {
    await withLauncher({}, async ({ page, host, status }) => {
      await (await host.nextCall()).resolve({ ok: true, latencyMs: 8, error: null });
      await page.clock.runFor(100);
      await page.click('#toggleLanBtn');
      await page.clock.runFor(60_000);
      assert.equal(page.url(), suite.server.launcherUrl());
      assert.equal((await status()).title, 'Conectado (8 ms) · Abriendo...');
    });
  });
});
