// The installed program: `cmake --install` into a temporary prefix lays out the program, its web engine module,
// the menu entry and the six icons, and the program started from there answers the page; the Debian package
// CPack makes holds the same files and depends on the runtime packages the program needs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startApp } from './harness.mjs';

const buildDir = process.env.CORVELA_BUILD_DIR;
const cmake = process.env.CORVELA_CMAKE || 'cmake';
const cpack = process.env.CORVELA_CPACK || 'cpack';
const iconSizes = [16, 24, 32, 48, 64, 256];

function run(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  assert.equal(result.status, 0, `${command} ${args.join(' ')} failed:\n${result.stdout}\n${result.stderr}`);
  return result.stdout;
}

// Every file below `root`, as paths relative to it.
function filesBelow(root) {
  const out = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else out.push(relative(root, path));
    }
  };
  walk(root);
  return out.sort();
}

// Width and height from a PNG's IHDR chunk.
function pngSize(file) {
  const bytes = readFileSync(file);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

const expectedFiles = [
  'bin/corvela-up-plus-desktop',
  'lib/corvela-up-plus-desktop/libcorvela-up-plus-webengine.so',
  'share/applications/corvela-up-plus-desktop.desktop',
  ...iconSizes.map((n) => `share/icons/hicolor/${n}x${n}/apps/corvela-up-plus-desktop.png`),
].sort();

describe('the installed program', () => {
  let root;
  let prefix;
  before(() => {
    assert.ok(buildDir, 'CORVELA_BUILD_DIR names the build folder');
    root = mkdtempSync(join(tmpdir(), 'corvela-install-'));
    prefix = join(root, 'prefix');
    run(cmake, ['--install', buildDir, '--prefix', prefix]);
    // The harness starts what CORVELA_APP names.
    process.env.CORVELA_APP = join(prefix, 'bin/corvela-up-plus-desktop');
  });
  after(() => rmSync(root, { recursive: true, force: true }));

  test('cmake --install lays out the program, its module, the menu entry and the icons', () => {
    assert.deepEqual(filesBelow(prefix), expectedFiles);
    accessSync(join(prefix, 'bin/corvela-up-plus-desktop'), constants.X_OK);
    const entry = readFileSync(join(prefix, 'share/applications/corvela-up-plus-desktop.desktop'), 'utf8');
    const keys = Object.fromEntries(
      entry
        .split('\n')
        .filter((line) => line.includes('='))
        .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]),
    );
    assert.equal(entry.split('\n')[0], '[Desktop Entry]');
    assert.equal(keys.Type, 'Application');
    assert.equal(keys.Name, 'Corvela Up+');
    assert.equal(keys.Exec, 'corvela-up-plus-desktop');
    assert.equal(keys.Icon, 'corvela-up-plus-desktop');
    assert.equal(keys.Categories, 'Office;Finance;');
    run('desktop-file-validate', [join(prefix, 'share/applications/corvela-up-plus-desktop.desktop')]);
    for (const n of iconSizes) {
      assert.deepEqual(pngSize(join(prefix, `share/icons/hicolor/${n}x${n}/apps/corvela-up-plus-desktop.png`)), [n, n]);
    }
  });

  test('started from the prefix, it finds its web engine module and answers the page', async (t) => {
    const app = await startApp({ timeoutMs: 60000 });
    t.after(() => app.stop());
    assert.deepEqual(await app.invoke('ruzudev:app|version'), { ok: true, value: '2.0.0' });
    const info = await app.invoke('get_ruzudev_hardware_info');
    assert.equal(info.ok, true);
    assert.equal(info.value.version, '2.0.0');
  });

  test('the Debian package holds the same files and depends on the runtime packages', () => {
    const out = join(root, 'package');
    run(cpack, ['--config', join(buildDir, 'CPackConfig.cmake'), '-B', out]);
    const debs = readdirSync(out).filter((name) => name.endsWith('.deb'));
    assert.deepEqual(debs, ['corvela-up-plus-desktop_2.0.0_amd64.deb']);
    const deb = join(out, debs[0]);
    assert.ok(statSync(deb).size > 0);

    const depends = run('dpkg-deb', ['-f', deb, 'Depends'])
      .split(',')
      .map((d) => d.trim().split(' ')[0]);
    for (const name of [
      'libqt6core6',
      'libqt6gui6',
      'libqt6widgets6',
      'libqt6webenginecore6',
      'libqt6webenginecore6-bin',
      'libqt6webenginewidgets6',
      'libqt6webchannel6',
      'libicu72',
      'libbrotli1',
      'libcups2',
      'libstdc++6',
    ]) {
      assert.ok(depends.includes(name), `Depends names ${name}: ${depends.join(', ')}`);
    }
    assert.equal(run('dpkg-deb', ['-f', deb, 'Package']).trim(), 'corvela-up-plus-desktop');
    assert.equal(run('dpkg-deb', ['-f', deb, 'Version']).trim(), '2.0.0');

    const unpacked = join(root, 'unpacked');
    run('dpkg-deb', ['-x', deb, unpacked]);
    assert.deepEqual(filesBelow(join(unpacked, 'usr')), expectedFiles);
  });
});
