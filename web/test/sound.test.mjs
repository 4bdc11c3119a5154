// The page's Sound box in headless Chromium: the orbit's tones from the
// program's synthesis through WebAudio, and the box's state in the address.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { fileUrl, launch, openPage } from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

test('the Sound box plays the orbit, and the address keeps it', async () => {
  // c = -1 at 5 steps a second: z is 0, -1, 0, ..., so every other step
  // plays A4 at 0.6 of full loudness, 7200.
  const page = await openPage(browser.context, fileUrl('velmiran', '?keys=Home*16+A&rate=5'));
  assert.equal(await page.isChecked('#sound-on'), false);
  assert.equal(await page.evaluate(() => velmiranPage.soundSamples), 0);
  await page.check('#sound-on');
  assert.match(new URL(page.url()).search, /(^\?|&)sound(=|&|$)/);
  await page.waitForFunction(() => velmiranPage.soundSamples > 22050 && velmiranPage.soundPeak > 0,
    null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => velmiranPage.soundPeak), 7200);
  await page.uncheck('#sound-on');
  assert.doesNotMatch(new URL(page.url()).search, /sound/);
  const heard = await page.evaluate(() => velmiranPage.soundSamples);
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => velmiranPage.soundSamples), heard, 'still playing');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('?sound ticks the box, and the first key starts the sound', async () => {
  const page = await openPage(browser.context, fileUrl('velmiran', '?sound&keys=Home*16&rate=5'));
  assert.equal(await page.isChecked('#sound-on'), true);
  await page.focus('#screen');
  await page.keyboard.press('a');
  await page.waitForFunction(() => velmiranPage.soundPeak === 7200, null, { timeout: 20000 });
  assert.deepEqual(page.problems, []);
  await page.close();
});
