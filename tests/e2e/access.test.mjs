// Which pages reach the host's commands, in the real program: the launcher, panels on localhost and
// 127.0.0.1 over http, and the cloud host and its subdomains over https; nobody else. The cloud names are
// pointed at a local TLS server with the web engine's own test switches (host resolver rules and
// certificate errors ignored); the program itself takes no option for it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';

const CLOUD = process.env.CORVELA_CLOUD_HOST || 'corvela.example';
const PAGE = '<!DOCTYPE html><html><head><title>Panel</title></head><body>panel</body></html>';

function listen(server, host) {
  return new Promise((resolve) => server.listen(0, host, () => resolve(server.address().port)));
}

describe('page access to host commands', () => {
  let app;
  let http4;
  let http6;
  let https;
  let httpPort;
  let http6Port;
  let httpsPort;
  let certDir;
  const lookalikes = [`evil${CLOUD}`, `${CLOUD}.evil.test`];

  before(async () => {
    certDir = mkdtempSync(join(tmpdir(), 'corvela-tls-'));
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', `/CN=${CLOUD}`,
      '-keyout', join(certDir, 'key.pem'), '-out', join(certDir, 'cert.pem')], { stdio: 'ignore' });
    const serve = (req, res) => {
      res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      res.end(PAGE);
    };
    https = createHttpsServer({ key: readFileSync(join(certDir, 'key.pem')), cert: readFileSync(join(certDir, 'cert.pem')) }, serve);
    httpsPort = await listen(https, '127.0.0.1');
    http4 = createHttpServer(serve);
    httpPort = await listen(http4, '0.0.0.0');
    http6 = createHttpServer(serve);
    http6Port = await listen(http6, '::1');
    const names = [CLOUD, `shop.${CLOUD}`, `a.b.${CLOUD}`, ...lookalikes];
    const rules = names.map((n) => `MAP ${n} 127.0.0.1:${httpsPort}`).join(',');
    app = await startApp({
      env: {
        QTWEBENGINE_CHROMIUM_FLAGS: `--disable-gpu --disable-background-networking --disable-component-update ` +
          `--ignore-certificate-errors --host-resolver-rules="${rules}"`,
      },
    });
  });
  after(async () => {
    await app?.stop();
    for (const s of [http4, http6, https]) if (s) await new Promise((r) => s.close(r));
    if (certDir) rmSync(certDir, { recursive: true, force: true });
  });

  async function open(url) {
    await app.evaluate(`window.__old = true; location.href = ${JSON.stringify(url)};`);
    await app.waitFor(() => app.evaluate(
      "!window.__old && document.readyState === 'complete' && typeof window.ruzudev?.core?.invoke === 'function'"), 15000);
    assert.equal(await app.evaluate('location.href'), url);
  }

  const cases = () => [
    { url: `http://127.0.0.1:${httpPort}/panel`, admitted: true },
    { url: `http://localhost:${httpPort}/panel?x=1`, admitted: true },
    { url: `https://${CLOUD}/panel`, admitted: true },
    { url: `https://shop.${CLOUD}/caja/1`, admitted: true },
    { url: `https://a.b.${CLOUD}/`, admitted: true },
    { url: `http://127.0.0.2:${httpPort}/panel`, admitted: false },
    { url: `http://[::1]:${http6Port}/panel`, admitted: false },
    ...lookalikes.map((host) => ({ url: `https://${host}/panel`, admitted: false })),
  ];

  test('panels of the granted origins are admitted, all others refused', async () => {
    for (const { url, admitted } of cases()) {
      await open(url);
      const info = await app.invoke('get_ruzudev_hardware_info');
      const version = await app.invoke('ruzudev:app|version');
      const printed = await app.invoke('print_escpos_silent', { req: { mode: 'tcp', printerIp: '127.0.0.1', printerPort: 1 } });
      if (admitted) {
        assert.equal(info.ok, true, url);
        assert.deepEqual(version, { ok: true, value: '2.0.0' }, url);
        // Admitted: the command itself ran (and found no printer on port 1).
        assert.match(printed.error, /^No se pudo conectar a impresora TCP 127\.0\.0\.1:1: /, url);
        // A name that is neither granted nor the host's own is refused for them too.
        assert.deepEqual(await app.invoke('no_such_command'), { ok: false, error: 'Command no_such_command not allowed by ACL' });
      } else {
        assert.deepEqual(info, { ok: false, error: 'Command get_ruzudev_hardware_info not allowed by ACL' }, url);
        assert.deepEqual(version, { ok: false, error: 'Command ruzudev:app|version not allowed by ACL' }, url);
        assert.deepEqual(printed, { ok: false, error: 'Command print_escpos_silent not allowed by ACL' }, url);
      }
    }
  });

  test('framework commands left out of the grant are refused even for the launcher', async () => {
    await open('ruzudev://localhost/index.html?manual=1');
    assert.deepEqual(await app.invoke('ruzudev:window|hide'), { ok: false, error: 'Command ruzudev:window|hide not allowed by ACL' });
    assert.deepEqual(await app.invoke('no_such_command'), { ok: false, error: 'Command no_such_command not found' });
    assert.equal((await app.invoke('get_ruzudev_hardware_info')).ok, true);
  });
});
