// The page as a class meets it: a phone, a tablet and a laptop driving it by
// its controls only, against the native program; the state in the address;
// hostile addresses; the status text; recording; an accessibility scan.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import AxeBuilder from '@axe-core/playwright';
import { chromium } from 'playwright-core';
import {
  assertSamePixels, chromiumPath, comparePixels, fileUrl, nativeScreen, webBuild,
} from './harness.mjs';
import { addresses, serve } from '../serve.mjs';

const profiles = {
  phone: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 },
  tablet: { viewport: { width: 768, height: 1024 }, hasTouch: true, deviceScaleFactor: 2 },
  laptop: { viewport: { width: 1366, height: 768 } },
};

let browser, downloads;
before(async () => {
  downloads = mkdtempSync(join(tmpdir(), 'velmiran-class-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args,
    downloadsPath: downloads });
});
after(async () => {
  await browser?.close();
  rmSync(downloads, { recursive: true, force: true });
});

// A page in a fresh context of the profile; every console error and page
// error is kept, and the program's first frame awaited.
async function open(profile, query = '', options = {}) {
  const context = await browser.newContext({ ...profiles[profile], acceptDownloads: true, ...options });
  const page = await context.newPage();
  page.problems = [];
  page.requests = [];
  page.on('request', (request) => page.requests.push(request.url()));
  page.on('pageerror', (error) => page.problems.push(String(error)));
  page.on('console', (entry) => {
    if (entry.type() === 'error') page.problems.push(entry.text());
  });
  await page.goto(fileUrl('velmiran', query));
  await page.waitForFunction(() => window.velmiranPage && velmiranPage.frames > 0);
  page.done = () => context.close();
  return page;
}

const programState = (page) => page.evaluate(() => ({ ...velmiranPage }));

// Taps (or clicks, without touch) a control and waits until the program has
// dealt with it and waits again.
async function use(page, selector, touch) {
  const before = (await programState(page)).waits;
  const control = page.locator(selector);
  if (touch) await control.tap();
  else await control.click();
  await page.waitForFunction((n) => velmiranPage.waits > n, before);
}

// The address once the page has caught up with the state (a few times a second).
async function settledAddress(page) {
  await page.waitForTimeout(400);
  return page.url();
}

describe('a phone, a tablet and a laptop', () => {
  for (const [name, profile] of Object.entries(profiles)) {
    test(`${name}: the controls give the screens of the key script, and a link reopens it`, async () => {
      const touch = Boolean(profile.hasTouch);
      const page = await open(name);
      // Automatic mode at the slowest pace, then back: the switch restarts,
      // so the screen after it does not depend on how far automatic went.
      const pace = await page.locator('#pace').boundingBox();
      if (touch) await page.touchscreen.tap(pace.x + 2, pace.y + pace.height / 2);
      else await page.mouse.click(pace.x + 2, pace.y + pace.height / 2);
      assert.equal(await page.textContent('#pace-shown'), '1 step/s');
      const taps = ['[data-key="Right"]', '[data-key="Right"]', '[data-key="Up"]', '[data-key="*"]',
        '[data-key="s"]', '[data-key="s"]', '#mode', '#mode', '[data-key="l"]', '[data-key="s"]',
        '[data-key="s"]', '[data-key="s"]', '[data-key="r"]', '[data-key="s"]', '[data-key="Left"]',
        '[data-key="Down"]', '[data-key="/"]', '[data-key="s"]', '[data-key="s"]'];
      for (const selector of taps) await use(page, selector, touch);
      const keys = 'Right Right Up * s s a a l s s s r s Left Down / s s';
      assertSamePixels(await comparePixels(page, nativeScreen('velmiran', keys).png), `${name}: ${keys}`);

      // The status as page text, large enough to read.
      await page.waitForFunction(() => /n = 2 /.test(document.getElementById('readout').textContent));
      const status = await page.evaluate(() => {
        const readout = document.getElementById('readout');
        return { text: readout.textContent, size: parseFloat(getComputedStyle(readout).fontSize) };
      });
      assert.ok(status.size >= 12, `status text ${status.size}px`);
      assert.match(status.text, /^c = 0 − 0\.001953125i · step 2\^−9 = 0\.001953125 · n = 2 · manual · points$/);

      // Each control is large enough to touch, named, and reachable.
      const small = await page.evaluate(() => [...document.querySelectorAll(
        '#controls button:not([hidden]), #controls select, #controls input, #controls .toggle')]
        .filter((e) => e.offsetParent !== null)
        .filter((e) => e.getBoundingClientRect().width < 44 || e.getBoundingClientRect().height < 44)
        .filter((e) => e.type !== 'checkbox')
        .map((e) => e.id || e.dataset.key || e.tagName));
      assert.deepEqual(small, []);

      // The link reproduces the screen in a fresh page, pixel for pixel.
      const link = await settledAddress(page);
      assert.match(new URL(link).search, /^\?c=0,-0\.001953125&st=-9&trail=points&rate=1&n=2$/);
      const screen = await page.evaluate(() => document.getElementById('screen').toDataURL());
      const reopened = await open(name, new URL(link).search);
      await reopened.waitForFunction(() => velmiranPage.waits > 0);
      assertSamePixels(await comparePixels(reopened, Buffer.from(screen.split(',')[1], 'base64'),
        null, 'screen', 3000), `${name}: the link`);
      await reopened.waitForFunction(() => document.getElementById('pace-shown').textContent === '1 step/s');

      await page.screenshot({ path: join(webBuild, `class-${name}.png`), fullPage: true });
      // from a file, the page asks the network for nothing
      for (const opened of [page, reopened])
        assert.deepEqual(opened.requests.filter((url) => !/^(file|data|blob):/.test(url)), []);
      assert.deepEqual(page.problems, []);
      assert.deepEqual(reopened.problems, []);
      await reopened.done();
      await page.done();
    });

    test(`${name}: no serious or critical accessibility violations, with and without the inspector`, async () => {
      for (const query of ['', '?inspector']) {
        const page = await open(name, query);
        const results = await new AxeBuilder({ page }).analyze();
        const bad = results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
        assert.deepEqual(bad.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), []);
        if (query) {
          await page.waitForFunction(() => velmiranPage.views > 0);
          await page.screenshot({ path: join(webBuild, `class-${name}-inspector.png`), fullPage: true });
        }
        assert.deepEqual(page.problems, []);
        await page.done();
      }
    });
  }
});

// What the pictures measure on the page: their CSS boxes, the device pixels
// a pixel of each takes, and whether they are smoothed.
function pictures(page) {
  return page.evaluate(() => {
    const measure = (id) => {
      const e = document.getElementById(id);
      const box = e.getBoundingClientRect();
      return { x: box.x, y: box.y, width: box.width, height: box.height,
        scale: box.width * devicePixelRatio / e.width, smooth: e.classList.contains('smooth') };
    };
    return { screen: measure('screen'), view: measure('inspector'), width: innerWidth,
      height: innerHeight, scrollWidth: document.documentElement.scrollWidth };
  });
}

const whole = (scale) => Math.abs(scale - Math.round(scale)) < 0.01;

// Sampled nearest exactly at whole device pixels a pixel, else smoothed:
// never a pixel dropped, never one drawn wider than its neighbours.
function assertSampled(picture, what) {
  assert.equal(picture.smooth, !whole(picture.scale), `${what}: ${picture.scale} device pixels a pixel`);
}

describe('the pictures', () => {
  for (const name of ['phone', 'tablet']) {
    test(`${name}: in portrait the screen takes the full width, the inspector below it`, async () => {
      const page = await open(name, '?inspector');
      await page.waitForFunction(() => velmiranPage.views > 0);
      const { screen, view, width } = await pictures(page);
      assert.ok(screen.width >= width - 1, `screen ${screen.width} of ${width} CSS px`);
      assert.ok(view.y >= screen.y + screen.height - 0.5, 'the inspector below the screen');
      assertSampled(screen, `${name} screen`);
      assert.equal(await page.isVisible('#enlarge'), false, 'no Large inspector');
      await page.done();
    });
  }

  test('laptop: the inspector beside the screen, the screen in whole pixels or smoothed', async () => {
    const page = await open('laptop', '?inspector');
    await page.waitForFunction(() => velmiranPage.views > 0);
    const { screen, view } = await pictures(page);
    assert.ok(view.x >= screen.x + screen.width - 0.5, 'beside');
    assertSampled(screen, 'laptop screen');
    await page.done();
  });
});

describe('the address', () => {
  const cases = [
    // manual: the same screen exactly
    { query: '?c=-0.5,0.25&st=-8&trail=points&n=20', keys: '* L c:-0.5,0.25 s*20' },
    { query: '?adapter=cga&c=0.1,-0.3&n=7', keys: 'c:0.1,-0.3 s*7', args: ['--adapter', 'cga'] },
    // automatic: from step n on, here to the escape at step 34
    { query: '?c=-0.75,0.09375&mode=auto&n=20&rate=50', keys: 'Home*12 Up*48 A wait:34' },
    // ?keys= first, then the state
    { query: '?keys=End*3&st=-7', keys: 'End*3 **2' },
  ];
  for (const c of cases) {
    test(`${c.query} opens that moment`, async () => {
      const page = await open('laptop', c.query);
      assertSamePixels(await comparePixels(page, nativeScreen('velmiran', c.keys, c.args || []).png,
        null, 'screen', 5000), c.query);
      assert.equal(await page.textContent('#message'), '');
      assert.deepEqual(page.problems, []);
      await page.done();
    });
  }

  test('the pace of an automatic link follows its replay', async () => {
    const page = await open('laptop', '?c=-0.5,0.25&mode=auto&n=5000&rate=2');
    await page.waitForFunction(() => /2 steps\/s/.test(document.getElementById('readout').textContent));
    const n = () => page.evaluate(() => Number(/n = (\d+)/.exec(document.getElementById('readout').textContent)[1]));
    const first = await n();
    assert.ok(first >= 5000 && first < 5100, `replayed to ${first}`);
    await page.waitForTimeout(1200);
    assert.ok(await n() - first <= 4, 'two steps a second after the replay');
    await page.done();
  });

  test('a large n replays with its progress shown, and a key cuts it short', async () => {
    const page = await open('laptop', '?c=0,0&n=900000000');
    await page.waitForFunction(() => /replaying to step 900000000/.test(document.getElementById('readout').textContent));
    await page.locator('#screen').press('s');
    await page.waitForFunction(() => !/replaying/.test(document.getElementById('readout').textContent));
    const search = new URL(await settledAddress(page)).search;
    const n = Number(/n=(\d+)/.exec(search)[1]);
    assert.ok(n > 0 && n < 900000000, `stopped at ${n}`);
    assert.deepEqual(page.problems, []);
    await page.done();
  });

  test('hostile addresses are ignored with a line saying which, and inject nothing', async () => {
    const hostile = [
      '?c=' + '9'.repeat(200000) + ',0',
      '?c=1e999,0&st=abc&n=-1&mode=fast&trail=%3Cb%3Ex%3C/b%3E',
      '?%3Cscript%3Ealert(1)%3C/script%3E=1&c=%3Cimg%20src=x%20onerror=alert(1)%3E',
      '?rate=0&adapter=mda&inspector=yes&n=1.5&st=-4',
      '?c=0x10,0&c2=&&&=&c=NaN,0',
    ];
    for (const query of hostile) {
      const page = await open('laptop', query);
      await page.waitForFunction(() => velmiranPage.waits > 0);
      const seen = await page.evaluate(() => ({
        message: document.getElementById('message').textContent,
        elements: document.querySelectorAll('#message *, #readout :not(span, div.line), img').length,
        scripts: document.scripts.length,
        status: velmiranPage.status,
      }));
      assert.match(seen.message, /^Ignored in the address: /, query.slice(0, 80));
      assert.equal(seen.message.split('\n').length, 1);
      assert.equal(seen.elements, 0);
      assert.equal(seen.scripts, 3); // the program's WebAssembly, its script, the page's
      assert.equal(seen.status, null);
      assertSamePixels(await comparePixels(page, nativeScreen('velmiran', '').png), query.slice(0, 80));
      assert.deepEqual(page.problems, []);
      await page.done();
    }
  });
});

describe('the other controls', () => {
  test('the c field sets c exactly, as c: does, in the ways the page writes c', async () => {
    const page = await open('tablet', '?c=0.25,-0.5');
    await page.waitForFunction(() => document.getElementById('c-field').value === '0.25 − 0.5i');
    const cases = [
      ['−0.75 + 0.1i', 'c:-0.75,0.1'], ['-0.75, 0.1', 'c:-0.75,0.1'], ['-0,75; 0,1', 'c:-0.75,0.1'],
      ['c = 0.25 − 0.5i', 'c:0.25,-0.5'], ['−0,3 + 0,02i', 'c:-0.3,0.02'], ['0.1i', 'c:0,0.1'],
      ['-1 0.25', 'c:-1,0.25'], ['1e-3-2e-3i', 'c:0.001,-0.002'],
    ];
    for (const [typed, token] of cases) {
      await page.fill('#c-field', typed);
      await use(page, '#c-form button', true);
      await use(page, '[data-key="s"]', true);
      assertSamePixels(await comparePixels(page, nativeScreen('velmiran', `${token} s`).png), typed);
    }
    assert.match(new URL(await settledAddress(page)).search, /c=0\.001,-0\.002&st=-9&n=1/);
    // what it cannot read it says beside itself, in view, and sets nothing
    for (const typed of ['1,5,2', '-0,75, 0,1', 'one', '1 + 2j', '']) {
      await page.evaluate(() => scrollTo(0, 0));
      await page.fill('#c-field', typed);
      await page.locator('#c-form button').tap();
      await page.waitForFunction(() => /two decimal numbers/.test(document.getElementById('c-error').textContent));
      assert.equal(await page.getAttribute('#c-field', 'aria-invalid'), 'true', typed);
      const [field, error] = await Promise.all(['#c-field', '#c-error'].map((s) => page.locator(s).boundingBox()));
      assert.ok(error.y >= field.y + field.height - 1 && error.y < field.y + field.height + 20, 'next to the field');
      assert.ok(error.y + error.height <= 1024 && error.y >= 0, 'in view');
      assert.equal(await page.textContent('#message'), '');
    }
    await page.fill('#c-field', '0.5');
    assert.equal(await page.textContent('#c-error'), '', 'typing clears it');
    assert.match(new URL(await settledAddress(page)).search, /c=0\.001,-0\.002/);
    await page.done();
  });

  test('a held arrow repeats', async () => {
    const page = await open('laptop');
    const arrow = await page.locator('[data-key="Right"]').boundingBox();
    await page.mouse.move(arrow.x + arrow.width / 2, arrow.y + arrow.height / 2);
    await page.mouse.down();
    await page.waitForTimeout(1200);
    await page.mouse.up();
    const c = Number(/c=([^,]+),/.exec(new URL(await settledAddress(page)).search)[1]);
    assert.ok(c >= 10 * 2 ** -9, `c moved to ${c}`);
    await page.waitForTimeout(300);
    assert.equal(Number(/c=([^,]+),/.exec(new URL(await settledAddress(page)).search)[1]), c,
      'and stops when let go');
    await page.done();
  });

  test('Copy link copies the address, by the copy command where the clipboard is refused, or offers it in a field', async () => {
    const allowed = await open('laptop', '?c=0.25,0', { permissions: ['clipboard-read', 'clipboard-write'] });
    await allowed.click('#copy-link');
    await allowed.waitForFunction(() => /copied/.test(document.getElementById('message').textContent));
    assert.equal(await allowed.evaluate(() => navigator.clipboard.readText()), allowed.url());
    // from a file, the page says where the link opens and how to share it
    assert.match(await allowed.textContent('#message'), /only on this computer.*make web-serve/);
    await allowed.done();
    // plain http: no clipboard, the copy command copies
    const insecure = await open('laptop', '?c=0.25,0');
    await insecure.evaluate(() => {
      window.copied = null;
      Object.defineProperty(navigator, 'clipboard', { value: undefined });
      document.addEventListener('copy', () => {
        window.copied = String(getSelection());
      });
    });
    await insecure.click('#copy-link');
    await insecure.waitForFunction(() => /copied/.test(document.getElementById('message').textContent));
    assert.equal(await insecure.evaluate(() => window.copied), insecure.url());
    assert.equal(await insecure.isVisible('#link'), false);
    await insecure.done();
    const refused = await open('laptop', '?c=0.25,0');
    await refused.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
      document.execCommand = () => false;
    });
    await refused.click('#copy-link');
    await refused.waitForFunction(() => !document.getElementById('link').hidden);
    assert.equal(await refused.inputValue('#link'), refused.url());
    assert.equal(await refused.evaluate(() => document.activeElement.id), 'link');
    await refused.done();
  });

  test('Record saves the screen and the inspector as WebM', async () => {
    const page = await open('laptop', '?inspector&keys=A');
    await page.click('#record');
    await page.waitForTimeout(1500);
    const download = page.waitForEvent('download');
    await page.click('#record');
    const file = await download;
    assert.equal(file.suggestedFilename(), 'velmiran.webm');
    const bytes = readFileSync(await file.path());
    assert.ok(bytes.length > 1000, `${bytes.length} bytes`);
    assert.equal(bytes.readUInt32BE(0), 0x1a45dfa3, 'a Matroska/WebM file');
    await page.done();
  });

  test('without MediaRecorder there is no Record button', async () => {
    const context = await browser.newContext(profiles.laptop);
    await context.addInitScript(() => {
      delete window.MediaRecorder;
    });
    const page = await context.newPage();
    await page.goto(fileUrl('velmiran'));
    await page.waitForFunction(() => window.velmiranPage && velmiranPage.frames > 0);
    assert.equal(await page.isVisible('#record'), false);
    await context.close();
  });

  test('where WebM cannot be recorded Record is hidden, and a recorder that refuses to start is explained', async () => {
    const context = await browser.newContext(profiles.laptop);
    await context.addInitScript(() => {
      MediaRecorder.isTypeSupported = () => false;
    });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    await page.goto(fileUrl('velmiran'));
    await page.waitForFunction(() => window.velmiranPage && velmiranPage.frames > 0);
    assert.equal(await page.isVisible('#record'), false);
    assert.deepEqual(problems, []);
    await context.close();
    const refusing = await open('laptop');
    await refusing.evaluate(() => {
      MediaRecorder.prototype.start = () => {
        throw new DOMException('no WebM here', 'NotSupportedError');
      };
    });
    await refusing.click('#record');
    await refusing.waitForFunction(() => /cannot record the screen \(NotSupportedError\)/.test(
      document.getElementById('message').textContent));
    assert.equal(await refusing.textContent('#record'), 'Record');
    assert.equal(await refusing.getAttribute('#record', 'aria-pressed'), 'false');
    assert.deepEqual(refusing.problems, []);
    await refusing.done();
  });

  test('a heading, dark controls, a screen focus frame of 3:1 or more, and "1 step/s"', async () => {
    const page = await open('laptop', '?mode=auto&rate=1&c=0,0&n=1');
    const seen = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      screen.blur();
      const probe = getComputedStyle(screen);
      return { h1: document.querySelector('h1')?.textContent,
        scheme: getComputedStyle(document.documentElement).colorScheme,
        frame: [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules])
          .find((rule) => rule.selectorText === '#screen:focus-visible')?.style.outlineColor,
        background: probe.backgroundColor };
    });
    assert.match(seen.h1, /^velmiran: /);
    assert.equal(seen.scheme, 'dark');
    // relative luminance contrast of the frame on the black screen
    const rgb = seen.frame.startsWith('#') ? seen.frame.slice(1).match(/./g).map((d) => parseInt(d + d, 16))
      : seen.frame.match(/\d+/g).map(Number);
    const linear = (v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4);
    const luminance = 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
    assert.equal(seen.background, 'rgb(0, 0, 0)');
    assert.ok((luminance + 0.05) / 0.05 >= 3, `focus frame ${seen.frame}: ${(luminance + 0.05) / 0.05}:1`);
    await page.waitForFunction(() => /automatic, 1 step\/s/.test(document.getElementById('readout').textContent));
    await page.done();
  });

  test('the status announces an escape, a cycle found and a change of mode, not every step', async () => {
    const announced = (page) => page.textContent('#announce');
    const escaping = await open('phone', '?keys=End*16');
    await use(escaping, '[data-key="s"]', true);
    await escaping.waitForTimeout(400);
    assert.equal(await announced(escaping), '', 'a step is not announced');
    await escaping.locator('#mode').tap();
    await escaping.waitForFunction(() => /left the plot area at step 2\./.test(
      document.getElementById('announce').textContent));
    assert.equal(await escaping.getAttribute('#announce', 'aria-live'), 'polite');
    await escaping.done();

    // c = -1: z goes 0, -1, 0, -1: a cycle of period 2, shown with the inspector
    const cycling = await open('laptop', '?inspector&c=-1,0');
    await cycling.waitForFunction(() => velmiranPage.views > 0);
    for (let i = 0; i < 8; i++) await use(cycling, '[data-key="s"]', false);
    await cycling.waitForFunction(() => /cycle: period 2, multiplier 0, attracting/.test(
      document.getElementById('readout').textContent));
    await cycling.waitForFunction(() => /^A cycle is found: period 2/.test(
      document.getElementById('announce').textContent));
    await cycling.click('#mode');
    await cycling.waitForFunction(() => document.getElementById('announce').textContent === 'Automatic mode.');
    assert.deepEqual(cycling.problems, []);
    await cycling.done();
  });

  test('Tab reaches every control, each with a visible focus ring', async () => {
    const page = await open('laptop');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    // Tab is the program's key on the screen; Shift+Tab leaves it for the controls
    const before = await page.evaluate(() => document.getElementById('screen').toDataURL());
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.key), 's');
    await page.waitForTimeout(200);
    assert.equal(await page.evaluate(() => document.getElementById('screen').toDataURL()), before,
      'no key for the program');
    const reached = new Set(['s']);
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press('Tab');
      const focused = await page.evaluate(() => {
        const e = document.activeElement;
        const style = getComputedStyle(e);
        return { name: e.id || e.dataset.key || e.tagName, ring: parseFloat(style.outlineWidth),
          style: style.outlineStyle };
      });
      if (focused.name === 'screen' || focused.name === 'BODY') continue; // round again
      assert.ok(focused.ring >= 2 && focused.style !== 'none', `${focused.name}: no focus ring`);
      reached.add(focused.name);
    }
    for (const name of ['s', 'mode', 'r', 'trail', '*', '/', 'Up', 'Left', 'Down', 'Right', 'pace',
      'c-field', 'move-c', 'adapter', 'inspector-on', 'sound-on', 'save', 'copy-link', 'record'])
      assert.ok(reached.has(name), `${name} not reached by Tab`);
    await page.done();
  });

  test('a swipe on the pictures scrolls the page, a pinch zooms it; a drag with Move c on is the program\'s', async () => {
    const page = await open('phone');
    const actions = () => page.evaluate(() => ['screen', 'inspector', 'controls', 'help']
      .map((id) => getComputedStyle(document.getElementById(id)).touchAction));
    assert.deepEqual(await actions(), ['manipulation', 'pan-x pan-y', 'auto', 'auto']);
    await page.locator('#move-c').tap();
    assert.equal(await page.getAttribute('#move-c', 'aria-pressed'), 'true');
    assert.deepEqual(await actions(), ['pinch-zoom', 'pan-x pan-y', 'auto', 'auto']);
    await page.done();
  });
});

describe('serving a class', () => {
  const get = (url, path) => new Promise((done, fail) => {
    const request = httpRequest(url, { path }, (response) => {
      let body = '';
      response.on('data', (chunk) => (body += chunk));
      response.on('end', () => done({ status: response.statusCode, type: response.headers['content-type'], body }));
    });
    request.on('error', fail);
    request.end();
  });

  test('/ is the page; nothing outside the build folder is served', async () => {
    const server = await serve(webBuild);
    try {
      const home = await get(server.url, '/');
      assert.equal(home.status, 200);
      assert.match(home.type, /^text\/html/);
      assert.match(home.body, /<title>velmiran<\/title>/);
      assert.equal((await get(server.url, '/velmiran-svga.html')).status, 200);
      for (const path of ['/%2e%2e%2fCMakeLists.txt', '/..%2f..%2fetc%2fpasswd', '/%2e%2e%5c..%5cREADME.md']) {
        const refused = await get(server.url, path);
        assert.ok(refused.status === 403 || refused.status === 404, `${path}: ${refused.status}`);
        assert.doesNotMatch(refused.body, /root:|CMAKE/);
      }
      assert.equal((await get(server.url, '/%E0%A4%A')).status, 400);
      assert.equal((await get(server.url, '/velmiran.html')).status, 200, 'a bad request ends nothing');
    } finally {
      server.close();
    }
  });

  test('HOST=0.0.0.0 listens on every network and names the addresses', async () => {
    const server = await serve(webBuild, 0, '0.0.0.0');
    try {
      assert.equal(server.address().address, '0.0.0.0');
      const port = server.address().port;
      const named = addresses('0.0.0.0', port);
      assert.equal(named[0], `http://127.0.0.1:${port}/`);
      for (const address of named) assert.equal((await get(address, '/')).status, 200, address);
      assert.deepEqual(addresses('127.0.0.1', 8000), ['http://127.0.0.1:8000/']);
    } finally {
      server.close();
    }
  });
});
