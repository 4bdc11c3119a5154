// The page in headless Chromium, against the native program's screens.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  assertSamePixels, canvasDigest, comparePixels, fileUrl, launch, nativeScreen, openPage,
  pageFile, pressAndSettle, state, webBuild,
} from './harness.mjs';
import { serve } from '../serve.mjs';

let browser, server;
before(async () => {
  browser = await launch();
  server = await serve(webBuild);
});
after(async () => {
  await browser?.close();
  server?.close();
});

describe('the first screen', () => {
  const cases = [
    { program: 'velmiran', query: '', args: [] },
    { program: 'velmiran', query: '?adapter=vga', args: ['--adapter', 'vga'] },
    { program: 'velmiran', query: '?adapter=ega', args: ['--adapter', 'ega'] },
    { program: 'velmiran', query: '?adapter=cga', args: ['--adapter', 'cga'] },
    { program: 'velmiran-svga', query: '', args: [] },
  ];
  for (const c of cases) {
    test(`${c.program}${c.query} equals the native headless PNG`, async () => {
      const page = await openPage(browser.context, fileUrl(c.program, c.query));
      assertSamePixels(await comparePixels(page, nativeScreen(c.program, '', c.args).png),
        c.program + c.query);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  test('the page loads from 127.0.0.1 as from a file', async () => {
    for (const program of ['velmiran', 'velmiran-svga']) {
      const page = await openPage(browser.context, `${server.url}${program}.html?adapter=ega`);
      const args = program === 'velmiran' ? ['--adapter', 'ega'] : [];
      assertSamePixels(await comparePixels(page, nativeScreen(program, '', args).png), program);
      assert.equal(await page.title(), `${program}: c = 0 + 0i, manual, lines, full speed`);
      await page.close();
    }
  });

  test('the adapter chosen on the page starts the program again where it was', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran'));
    for (const key of ['Home', 's', 's']) await pressAndSettle(page, key);
    await page.selectOption('#adapter', 'ega');
    await page.waitForFunction(() => velmiranPage.runs === 2 && velmiranPage.waits > 0);
    assert.equal(await page.inputValue('#adapter'), 'ega');
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', 'Home s s',
      ['--adapter', 'ega']).png, null, 'screen', 2000), 'ega chosen');
    await page.waitForFunction(() => /[?&]adapter=ega(&|$)/.test(location.search));
    assert.equal(page.url().startsWith(fileUrl('velmiran')), true, 'no other page');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a browser that cannot inflate the program says so on the page', async () => {
    const page = await browser.context.newPage();
    await page.addInitScript(() => delete window.DecompressionStream);
    await page.goto(fileUrl('velmiran'));
    await page.waitForFunction(() => window.velmiranPage && velmiranPage.status !== null);
    assert.equal((await state(page)).status, 1);
    assert.match(await page.textContent('#message'), /DecompressionStream/);
    assert.equal(await page.isVisible('#restart'), true);
    await page.close();
  });

  test('a page is one file under 300 KB', () => {
    for (const program of ['velmiran', 'velmiran-svga']) {
      const text = readFileSync(pageFile(program), 'utf8');
      assert.ok(statSync(pageFile(program)).size < 300000, `${program}.html is too big`);
      // the icon is a data: address, part of the page
      assert.doesNotMatch(text, /<script[^>]+src=|<link[^>]+href="(?!data:)|\.wasm["']/, 'it loads nothing');
    }
  });
});

describe('keys', () => {
  test('real key presses give the screens of the same key script', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran'));
    // Each press as the browser sends it, and as a key script names it.
    const presses = [['ArrowRight', 'Right'], ['ArrowUp', 'Up'], ['Home', 'Home'],
      ['*', '*'], ['p', 'p'], ['s', 's'], ['s', 's'], ['ArrowLeft', 'Left'],
      ['NumpadMultiply', 'KP*'], ['PageDown', 'PgDn'], ['Shift+S', 'S']];
    const script = [];
    for (const [key, name] of presses) {
      await pressAndSettle(page, key);
      script.push(name);
      assertSamePixels(await comparePixels(page, nativeScreen('velmiran', script.join(' ')).png),
        script.join(' '));
    }
    // Automatic mode runs on its own; A again stops it with a restart, which
    // a key script reaches without the steps between.
    await page.keyboard.press('a');
    await page.waitForFunction(() => velmiranPage.frames > 10);
    await pressAndSettle(page, 'A');
    script.push('a', 'A');
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', script.join(' ')).png),
      script.join(' '));
    // Esc ends the run with a last step, as natively.
    await pressAndSettle(page, 'Escape');
    script.push('Esc');
    const native = nativeScreen('velmiran', script.join(' '));
    assert.equal(native.status, 255);
    assert.equal((await state(page)).status, 255);
    assertSamePixels(await comparePixels(page, native.png), script.join(' '));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('arrow keys do not scroll the page; Tab keeps the canvas', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran'));
    await page.setViewportSize({ width: 500, height: 400 }); // the help is below the fold
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    for (const key of ['ArrowDown', 'PageDown', 'End', 'Space', 'Tab']) await pressAndSettle(page, key);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.close();
  });

  test('a held key repeats', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran'));
    const before = (await state(page)).waits;
    for (let i = 0; i < 4; i++) await page.keyboard.down('s'); // three of them repeats
    await page.keyboard.up('s');
    await page.waitForFunction((n) => velmiranPage.waits >= n + 4, before);
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', 's*4').png), 's*4');
    await page.close();
  });

  test('the bells sound as tones once a key has been pressed', async () => {
    const page = await browser.context.newPage();
    await page.addInitScript(() => {
      window.tones = [];
      const create = AudioContext.prototype.createOscillator;
      AudioContext.prototype.createOscillator = function () {
        const tone = create.call(this);
        const start = tone.start.bind(tone);
        tone.start = (at) => {
          window.tones.push({ at, hertz: tone.frequency.value, type: tone.type });
          start(at);
        };
        return tone;
      };
    });
    // c = 1 leaves the plot area at the second step: two bells, then the
    // escape wait.
    await page.goto(fileUrl('velmiran', '?keys=End*16'));
    await page.waitForFunction(() => window.velmiranPage && velmiranPage.waits > 0);
    await page.keyboard.press('a');
    await page.waitForFunction(() => window.tones.length >= 2);
    await page.waitForTimeout(100);
    const tones = await page.evaluate(() => window.tones);
    assert.equal(tones.length, 2);
    assert.deepEqual(tones.map((t) => [t.hertz, t.type]), [[880, 'square'], [880, 'square']]);
    assert.ok(tones[1].at - tones[0].at > 0.15, 'the second tone follows the first');
    await page.close();
  });

  test('?keys= runs a key script first, as --keys does', async () => {
    const keys = 'Home*8 PgUp*4 s*5';
    const page = await openPage(browser.context, fileUrl('velmiran', '?keys=' + encodeURIComponent(keys)));
    await page.waitForFunction(() => velmiranPage.waits > 0);
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', keys).png), keys);
    // then the keyboard takes over
    await pressAndSettle(page, 's');
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', keys + ' s').png), keys + ' s');
    await page.close();
  });

  test('a bad key script is reported on the page', async () => {
    const page = await browser.context.newPage();
    await page.goto(fileUrl('velmiran', '?keys=Hmoe'));
    await page.waitForFunction(() => window.velmiranPage && velmiranPage.status !== null);
    assert.equal((await state(page)).status, 2);
    assert.match(await page.textContent('#message'), /key script: token 1 "Hmoe"/);
    await page.close();
  });
});

describe('automatic mode and the end', () => {
  test('automatic mode advances until Esc ends the run; Start again comes back to the moment before it', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?keys=Home*8%20PgUp*4'));
    await page.waitForFunction(() => velmiranPage.waits > 0);
    await page.keyboard.press('a');
    const seen = new Set();
    for (let i = 0; i < 3; i++) {
      const frames = (await state(page)).frames;
      await page.waitForFunction((n) => velmiranPage.frames > n + 3, frames);
      seen.add(await canvasDigest(page));
    }
    assert.equal(seen.size, 3, 'the screen changes while automatic mode runs');
    // manual again, three steps: the moment Esc ends
    await pressAndSettle(page, 'a');
    for (let i = 0; i < 3; i++) await pressAndSettle(page, 's');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => velmiranPage.status !== null);
    assert.equal((await state(page)).status, 255);
    assert.match(await page.textContent('#message'), /ended \(Esc\)/);
    assert.equal(await page.isVisible('#restart'), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
    // what can do nothing now looks it
    for (const id of ['mode', 'pace', 'c-field', 'move-c'])
      assert.equal(await page.isDisabled('#' + id), true, id);
    assert.equal(await page.isDisabled('#save'), false);

    await page.click('#restart');
    await page.waitForFunction(() => velmiranPage.frames > 0 && velmiranPage.waits > 0);
    assert.equal((await state(page)).status, null);
    assert.equal(await page.isVisible('#restart'), false);
    assert.equal(await page.isDisabled('#mode'), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    // the moment as the address has it: c, manual, three steps (the trail's
    // colours from there, not from however far automatic mode went)
    assert.match(page.url(), /\?c=-0\.5,0\.25&st=-9&n=3$/);
    const keys = 'c:-0.5,0.25 s*3';
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', keys).png, null, 'screen', 3000), keys);
    await pressAndSettle(page, 's');
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', keys + ' s').png), keys + ' s');
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

describe('the pointer and the wheel', () => {
  test('the wheel paces automatic mode, which waits between its steps', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?keys=Home*8%20PgUp*4'));
    await page.waitForFunction(() => velmiranPage.waits > 0);
    await page.keyboard.press('a');
    const box = await page.locator('#screen').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (let i = 0; i < 12; i++) await page.mouse.wheel(0, 100); // towards the user: slower
    const waits = (await state(page)).waits;
    await page.waitForTimeout(300);
    assert.ok((await state(page)).waits > waits, 'a paced run waits in the backend');
    await pressAndSettle(page, 'Escape');
    assert.equal((await state(page)).status, 255);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a click sets c to the point under it, as click: does in a key script', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran'));
    const box = await page.locator('#screen').boundingBox();
    // the canvas shows 640 x 480: pixel (160, 120) is a quarter of the way in
    const before = (await state(page)).waits;
    await page.mouse.click(box.x + (160.5 * box.width) / 640, box.y + (120.5 * box.height) / 480);
    await page.waitForFunction((n) => velmiranPage.waits > n, before);
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', 'click:160,120').png),
      'click:160,120');
    await page.close();
  });
});

describe('saving', () => {
  test('the saved PNG equals the native one', async () => {
    for (const [program, query, args] of [['velmiran', '?adapter=cga', ['--adapter', 'cga']],
      ['velmiran-svga', '', []]]) {
      const page = await openPage(browser.context, fileUrl(program, query));
      for (const key of ['Home', 'Home', 'PageUp', 's', 's']) await pressAndSettle(page, key);
      const download = page.waitForEvent('download');
      await page.click('#save');
      const file = await download;
      assert.equal(file.suggestedFilename(), `${program}.png`);
      const saved = readFileSync(await file.path());
      const native = nativeScreen(program, 'Home Home PgUp s s', args).png;
      assertSamePixels(await comparePixels(page, native, saved), `${program} saved`);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
      await page.close();
    }
  });

  test('a screenshot of the page', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?keys=Home*8%20PgUp*4%20s*12'));
    await page.waitForFunction(() => velmiranPage.waits > 0);
    await page.screenshot({ path: join(webBuild, 'page-screenshot.png') });
    await page.close();
  });
});
