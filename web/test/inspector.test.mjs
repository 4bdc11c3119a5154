// The inspector on the page, against the native program's --inspector-png.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  comparePixels, fileUrl, launch, nativeInspector, nativeScreen, openPage, pressAndSettle, state,
  webBuild,
} from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

function assertSamePixels(result, what) {
  assert.equal(result.actual, result.expected, `${what}: size`);
  assert.equal(result.differing, 0, `${what}: first differing pixel ${JSON.stringify(result.first)}`);
}

// The inspector refines its Julia set over a few frames: its canvas is
// compared until it shows the picture, for up to 10 s.
const patience = 10000;

function inspectorShows(page, program, keys, args) {
  return comparePixels(page, nativeInspector(program, keys, args), null, 'inspector', patience);
}

const boxOf = (page, id) => page.locator('#' + id).boundingBox();

describe('the inspector', () => {
  const cases = [
    // a spiral into a fixed point; then a step, and c moved: a new Julia set
    { program: 'velmiran', query: '', args: [], keys: 'Home*3 PgUp Up*16 s*40',
      presses: [['s', 's'], ['ArrowLeft', 'Left']] },
    // the trail in CGA's four colours, the basilica's 2-cycle
    { program: 'velmiran', query: '&adapter=cga', args: ['--adapter', 'cga'], keys: 'Home*16 s*25',
      presses: [['PageUp', 'PgUp'], ['s', 's']] },
    { program: 'velmiran-svga', query: '', args: [], keys: 'Home*2 Left*2 PgUp*11 Up*29 s*30',
      presses: [['ArrowDown', 'Down']] },
  ];
  for (const c of cases) {
    test(`${c.program}${c.query} shows what --inspector-png saves, key after key`, async () => {
      const page = await openPage(browser.context,
        fileUrl(c.program, `?inspector${c.query}&keys=${encodeURIComponent(c.keys)}`));
      const script = [c.keys];
      assertSamePixels(await inspectorShows(page, c.program, c.keys, c.args), c.keys);
      // the screen is the program's own, as without the inspector
      assertSamePixels(await comparePixels(page, nativeScreen(c.program, c.keys, c.args).png),
        `${c.keys}: the screen`);
      for (const [key, name] of c.presses) {
        await page.keyboard.press(key);
        script.push(name);
        assertSamePixels(await inspectorShows(page, c.program, script.join(' '), c.args),
          script.join(' '));
      }
      assert.equal(await page.isVisible('#inspector'), true);
      assert.equal(await page.isChecked('#inspector-on'), true);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  test('without ?inspector there is none', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?keys=Home*16%20s*25'));
    await pressAndSettle(page, 's');
    await pressAndSettle(page, 'ArrowLeft');
    assert.equal((await state(page)).views, 0, 'no picture was shown');
    assert.equal(await page.isVisible('#inspector'), false);
    assert.equal(await page.isChecked('#inspector-on'), false);
    await page.close();
  });

  test('its box starts the page again with it; unticked it closes and the run goes on', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?keys=Home*16%20s*25'));
    await Promise.all([page.waitForNavigation(), page.check('#inspector-on')]);
    await page.waitForFunction(() => window.velmiranPage && velmiranPage.views > 0);
    assert.match(page.url(), /\?keys=[^&]*&inspector=?$/);
    assertSamePixels(await inspectorShows(page, 'velmiran', 'Home*16 s*25', []), 'ticked');
    // Below the screen at its width in this window, the whole picture in view.
    const screen = await boxOf(page, 'screen'), view = await boxOf(page, 'inspector');
    assert.ok(view.y >= screen.y + screen.height, 'below the screen');
    assert.ok(Math.abs(view.width - screen.width) <= 1, 'as wide as the screen');
    assert.ok(Math.abs(view.width / view.height - 1120 / 600) < 0.01, 'in its own proportions');
    assert.ok(view.y + view.height <= 820);
    await page.screenshot({ path: join(webBuild, 'inspector-screenshot.png') });
    // In a wide window, beside it at its height.
    await page.setViewportSize({ width: 1800, height: 700 });
    const wideScreen = await boxOf(page, 'screen'), wideView = await boxOf(page, 'inspector');
    assert.ok(wideView.x >= wideScreen.x + wideScreen.width, 'beside the screen');
    assert.ok(Math.abs(wideView.height - wideScreen.height) <= 1, 'as tall as the screen');
    assert.ok(wideView.x + wideView.width <= 1800);

    await page.uncheck('#inspector-on');
    assert.equal(await page.isVisible('#inspector'), false);
    assert.doesNotMatch(new URL(page.url()).search, /inspector/);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    const views = (await state(page)).views;
    await pressAndSettle(page, 's');
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', 'Home*16 s*25 s').png),
      'the run goes on');
    assert.equal((await state(page)).views, views, 'no more pictures');
    assert.equal((await state(page)).status, null);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('a click on the inspector leaves the keys with the screen', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?inspector'));
    await page.waitForFunction(() => velmiranPage.views > 0);
    const view = await boxOf(page, 'inspector');
    await page.mouse.click(view.x + view.width / 4, view.y + view.height / 2);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('s');
    assertSamePixels(await inspectorShows(page, 'velmiran', 's', []), 'the key after the click');
    await page.close();
  });
});
