// The page's address as the program receives it: numbers in any spelling the
// page accepts, states whose key script fills much of the program's memory,
// and the address the page writes, which must open the same moment again.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  assertSamePixels, comparePixels, fileUrl, launch, nativeScreen, openPage,
} from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const readout = (page) => page.textContent('#readout');

test('numbers with leading zeros reach the program as the numbers they are', async () => {
  const cases = [
    { query: '?rate=00000001&keys=A', shown: /automatic, 1 steps?\/s/ },
    { query: '?c=-00.5,0000.25&st=-08&n=0007', keys: '* c:-0.5,0.25 s*7', shown: /n = 7 / },
    { query: '?c=0,0&mode=auto&n=03&rate=0002', shown: /automatic, 2 steps\/s/ },
  ];
  for (const c of cases) {
    const page = await openPage(browser.context, fileUrl('velmiran', c.query));
    await page.waitForFunction(() => velmiranPage.waits > 0 || velmiranPage.status !== null);
    assert.equal(await page.evaluate(() => velmiranPage.status), null, `${c.query}: ${await page.textContent('#message')}`);
    await page.waitForFunction((shown) => new RegExp(shown).test(document.getElementById('readout').textContent),
      c.shown.source);
    if (c.keys) {
      assertSamePixels(await comparePixels(page, nativeScreen('velmiran', c.keys).png, null, 'screen', 3000),
        c.query);
    }
    assert.equal(await page.textContent('#message'), '');
    await page.close();
  }
});

test('a state whose replay script grows the memory keeps its c and its n', async () => {
  // a million wait:1000000000 tokens, more than the memory the program starts with
  const page = await openPage(browser.context, fileUrl('velmiran', '?c=-0.5,0.25&mode=auto&n=1000000000000000'));
  await page.waitForFunction(() => /replaying to step 1000000000000000/.test(
    document.getElementById('readout').textContent), null, { timeout: 20000 });
  assert.match(await readout(page), /^c = −0\.5 \+ 0\.25i · /);
  assert.equal(await page.evaluate(() => velmiranPage.errors), '');
  await page.close();
});

test('the address of a moment with a huge c opens that moment again', async () => {
  for (const [re, im] of [['1e300', '-2.5e21'], ['-1.25e-7', '3e21']]) {
    const page = await openPage(browser.context, fileUrl('velmiran', `?c=${re},${im}&n=1`));
    await page.waitForFunction(() => velmiranPage.waits > 0);
    await page.waitForTimeout(400); // the address follows the state four times a second
    const written = page.url();
    const text = await readout(page);
    assert.ok(text.startsWith(`c = ${String(Number(re)).replace('-', '−')} `), text);
    const again = await openPage(browser.context, written);
    await again.waitForFunction(() => velmiranPage.waits > 0);
    assert.equal(await again.textContent('#message'), '', written);
    await again.waitForFunction((want) => document.getElementById('readout').textContent === want, text);
    await again.close();
    await page.close();
  }
});
