// The document itself: self-contained, Spanish, with the elements, texts and
// looks that the host and the users rely on.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  CLOUD_HOST, DEFAULT_URL, VIEWPORT, launcherHtml, openLauncher, launcherSuite,
} from './harness.mjs';

const suite = launcherSuite();

// In document order. A null class means "no class attribute".
const ELEMENTS = [
  ['main', null, 'card', null],
  ['span', null, 'badge', 'Córvela Up+ POS'],
  ['span', null, 'ver', 'Escritorio v2.0'],
  ['h1', 'heading', null, 'Conectando tu Terminal POS'],
  ['p', null, 'subtitle', 'Hardware nativo listo: impresión térmica silenciosa ESC/POS (Win32 / USB / Red), cajón RJ-11 y báscula serial RS-232.'],
  ['div', 'statusBox', 'status-box', null],
  ['span', null, 'dot', ''],
  ['div', null, 'status-text', null],
  ['div', 'statusTitle', 'status-title', 'Verificando conexión con el servidor...'],
  ['div', 'statusDetail', 'status-detail', ''],
  ['div', 'quickActions', 'actions', null],
  ['button', 'retryBtn', 'btn-red', 'Reintentar ahora'],
  ['button', 'cloudBtn', 'btn-black', `Usar Nube (${CLOUD_HOST})`],
  ['button', 'toggleLanBtn', 'btn-link', 'Editar servidor LAN / Nube'],
  ['section', 'serverPanel', 'server-panel hidden', null],
  ['label', null, null, 'URL del Panel (Nube HTTPS o Servidor LAN)'],
  ['input', 'panelUrl', null, ''],
  ['div', null, 'actions', null],
  ['button', 'connectBtn', 'btn-red', 'Guardar y conectar'],
  ['button', 'resetCloudBtn', 'btn-black', 'Restaurar Nube'],
  ['p', null, 'hint', 'Se aceptan servidores https:// o http:// en red local privada (localhost, 127.0.0.1, 10.x, 192.168.x, 172.16–31.x).'],
  ['div', null, 'footer', 'Modo Mostrador Pro · Bandeja del sistema activaF11 Pantalla completa'],
  ['span', null, null, 'Modo Mostrador Pro · Bandeja del sistema activa'],
  ['span', null, null, 'F11 Pantalla completa'],
];

async function staticPage() {
  // Scripts off: the document as written, before the launcher changes it.
  const context = await suite.browser.newContext({ javaScriptEnabled: false, viewport: VIEWPORT });
  const page = await context.newPage();
  await page.goto(suite.server.launcherUrl());
  return { page, close: () => context.close() };
}

describe('the document', () => {
  test('is one self-contained Spanish file under 20 KB with the cloud host filled in', async () => {
    const html = launcherHtml();
    assert.ok(Buffer.byteLength(html, 'utf8') < 20 * 1024, `${Buffer.byteLength(html)} bytes`);
    assert.doesNotMatch(html, /@CORVELA_CLOUD_HOST@/);
    assert.doesNotMatch(html, /<(link|img|iframe|object|embed)\b/i);
    assert.doesNotMatch(html, /\b(src|href)\s*=/i);
    const style = html.slice(html.indexOf('<style>'), html.indexOf('</style>'));
    assert.doesNotMatch(style, /@import|\burl\(/i);
    assert.equal(html.match(/<script\b/gi).length, 1);
    assert.equal(html.match(/<style\b/gi).length, 1);

    const { page, close } = await staticPage();
    try {
      const head = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        charset: document.characterSet,
        title: document.title,
      }));
      assert.deepEqual(head, { lang: 'es', charset: 'UTF-8', title: 'Córvela Up+ POS · Escritorio' });
    } finally {
      await close();
    }
  });

  test('loads nothing but itself', async () => {
    const launcher = await openLauncher(suite.browser, suite.server, { bridge: 'none', goto: false });
    try {
      const requested = [];
      launcher.page.on('request', (request) => requested.push(request.url()));
      await launcher.goto();
      assert.deepEqual(requested.filter((url) => !url.endsWith('/favicon.ico')), [launcher.url]);
      assert.deepEqual(launcher.errors, []);
    } finally {
      await launcher.close();
    }
  });

  test('has the elements, ids, classes and texts in order', async () => {
    const { page, close } = await staticPage();
    try {
      const found = await page.evaluate((rows) => {
        const main = document.querySelector('main');
        const all = [main, ...main.querySelectorAll('*')];
        const seen = [];
        let from = 0;
        for (const [tag, id, className, text] of rows) {
          const at = all.findIndex((el, i) => i >= from && el.localName === tag &&
            (id === null ? !el.id : el.id === id) &&
            (className === null ? !el.hasAttribute('class') : el.getAttribute('class') === className) &&
            (text === null || el.textContent.replace(/\s+/g, ' ').trim() === text.trim()));
          seen.push(at === -1 ? `missing: ${tag}#${id}.${className} "${text}"` : 'ok');
          if (at !== -1) from = at + 1;
        }
        return seen;
      }, ELEMENTS.map(([tag, id, className, text]) => [tag, id, className,
        tag === 'div' && className === 'footer' ? null : text]));
      assert.deepEqual(found, ELEMENTS.map(() => 'ok'));
    } finally {
      await close();
    }
  });

  test('controls, input and hint are as the users see them', async () => {
    const { page, close } = await staticPage();
    try {
      const facts = await page.evaluate(() => {
        const input = document.getElementById('panelUrl');
        return {
          buttonTypes: [...document.querySelectorAll('button')].map((b) => b.getAttribute('type')),
          forms: document.querySelectorAll('form').length,
          input: {
            type: input.getAttribute('type'),
            autocomplete: input.getAttribute('autocomplete'),
            spellcheck: input.getAttribute('spellcheck'),
            placeholder: input.getAttribute('placeholder'),
          },
          labelFor: document.querySelector('label').htmlFor,
          bold: [...document.querySelectorAll('.hint b, .hint strong')].map((b) => b.textContent),
          dotHidden: document.querySelector('.dot').getAttribute('aria-hidden'),
        };
      });
      assert.deepEqual(facts, {
        buttonTypes: ['button', 'button', 'button', 'button', 'button'],
        forms: 0,
        input: {
          type: 'url',
          autocomplete: 'off',
          spellcheck: 'false',
          placeholder: `${DEFAULT_URL} o http://192.168.1.50:8080/panel`,
        },
        labelFor: 'panelUrl',
        bold: ['https://', 'http://'],
        dotHidden: 'true',
      });
    } finally {
      await close();
    }
  });
});

describe('the looks', () => {
  test('card, states and editor follow the product style', async () => {
    const { page, close } = await staticPage();
    try {
      const styleOf = (selector, className, props) => page.evaluate(([sel, cls, names]) => {
        if (cls !== null) document.getElementById('statusBox').className = cls;
        const style = getComputedStyle(document.querySelector(sel));
        return Object.fromEntries(names.map((n) => [n, style.getPropertyValue(n)]));
      }, [selector, className, props]);

      assert.deepEqual(await styleOf('.card', null, ['max-width', 'box-shadow', 'background-color']), {
        'max-width': '500px',
        'box-shadow': 'rgb(15, 15, 18) 6px 6px 0px 0px',
        'background-color': 'rgb(255, 255, 255)',
      });
      // Chromium snaps a computed 1.5 px border to whole pixels; read what is declared.
      const declaredBorder = await page.evaluate(() => [...document.styleSheets[0].cssRules]
        .find((rule) => rule.selectorText === '.card').style.getPropertyValue('border'));
      assert.equal(declaredBorder, '1.5px solid var(--black)');
      const states = [
        // [class, box background, box border, title colour, dot colour, dot animation]
        ['status-box', 'rgb(245, 245, 246)', 'rgb(15, 15, 18)', 'rgb(15, 15, 18)', 'rgb(15, 15, 18)', 'pulse'],
        ['status-box ok', 'rgb(240, 253, 244)', 'rgb(21, 128, 61)', 'rgb(21, 128, 61)', 'rgb(21, 128, 61)', 'none'],
        ['status-box error', 'rgb(254, 242, 242)', 'rgb(200, 16, 46)', 'rgb(200, 16, 46)', 'rgb(200, 16, 46)', 'pulse'],
        ['status-box manual', 'rgb(245, 245, 246)', 'rgb(15, 15, 18)', 'rgb(15, 15, 18)', 'rgb(15, 15, 18)', 'none'],
      ];
      for (const [cls, background, border, title, dot, animation] of states) {
        const box = await styleOf('#statusBox', cls, ['background-color', 'border-top-color']);
        const titleStyle = await styleOf('#statusTitle', cls, ['color']);
        const dotStyle = await styleOf('.dot', cls, ['background-color', 'animation-name', 'animation-duration', 'width']);
        assert.deepEqual(
          [box['background-color'], box['border-top-color'], titleStyle.color, dotStyle['background-color'], dotStyle['animation-name']],
          [background, border, title, dot, animation], cls);
        assert.equal(dotStyle.width, '10px');
        if (animation === 'pulse') assert.equal(dotStyle['animation-duration'], '1.2s');
      }
      assert.equal((await styleOf('#serverPanel', null, ['display'])).display, 'none');
      // A long address wraps inside the card instead of widening it.
      const overflow = await page.evaluate(() => {
        const detail = document.getElementById('statusDetail');
        detail.textContent = `https://${'servidor-muy-largo.'.repeat(20)}example/panel`;
        const card = document.querySelector('.card');
        return { detail: detail.scrollWidth - detail.clientWidth, card: card.getBoundingClientRect().width };
      });
      assert.deepEqual(overflow, { detail: 0, card: 500 });
    } finally {
      await close();
    }
  });
});
