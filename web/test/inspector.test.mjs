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

  test('its box starts the program again with it where it was; unticked it closes and the run goes on', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?keys=Home*16%20s*25'));
    await page.waitForFunction(() => velmiranPage.waits > 0);
    await page.check('#inspector-on');
    await page.waitForFunction(() => velmiranPage.runs === 2 && velmiranPage.views > 0);
    await page.waitForFunction(() => /^\?inspector&c=-1,0&st=-9&n=25$/.test(location.search));
    assertSamePixels(await inspectorShows(page, 'velmiran', 'Home*16 s*25', []), 'ticked');
    // Below the screen at its width in a tall window, the whole picture in view.
    await page.setViewportSize({ width: 700, height: 1100 });
    const screen = await boxOf(page, 'screen'), view = await boxOf(page, 'inspector');
    assert.ok(view.y >= screen.y + screen.height, 'below the screen');
    assert.ok(Math.abs(view.width - screen.width) <= 1, 'as wide as the screen');
    assert.ok(Math.abs(view.width / view.height - 1120 / 900) < 0.01, 'in its own proportions');
    assert.ok(view.y + view.height <= 1100);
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

  test('its buttons and a pinch zoom the parameter plane about c, and back', async () => {
    const keys = 'Home*16 s*25';
    const page = await openPage(browser.context,
      fileUrl('velmiran', `?inspector&keys=${encodeURIComponent(keys)}`));
    const native = nativeInspector('velmiran', keys);
    assertSamePixels(await inspectorShows(page, 'velmiran', keys, []), 'before the zoom');
    const julia = { x: 0, y: 0, width: 528, height: 548 };
    const plane = { x: 536, y: 8, width: 512, height: 512 };
    // Zoomed in: the Julia set as natively, the plane another picture, which
    // a pinch to twice the distance shows as well.
    // after the picture shown since views came, once it has settled
    const zoomedIn = async (what, views) => {
      await page.waitForFunction((n) => velmiranPage.views > n &&
        velmiranPage.lastViewAt < performance.now() - 500, views);
      assertSamePixels(await comparePixels(page, native, null, 'inspector', 0, julia), what);
      const planeNow = await comparePixels(page, native, null, 'inspector', 0, plane);
      assert.ok(planeNow.differing > 10000, `${what}: the plane changed (${planeNow.differing})`);
      return page.evaluate(async () => {
        const view = document.getElementById('inspector');
        const data = view.getContext('2d').getImageData(536, 8, 512, 512).data;
        const digest = await crypto.subtle.digest('SHA-256', data);
        return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
      });
    };
    assert.equal(await page.isVisible('#zoom-in'), true);
    let views = (await state(page)).views;
    await page.click('#zoom-in');
    const byButton = await zoomedIn('the button', views);
    await page.click('#zoom-out');
    assertSamePixels(await inspectorShows(page, 'velmiran', keys, []), 'zoomed out again');
    const pinch = (from, to) => page.evaluate(([a, b]) => {
      const view = document.getElementById('inspector'), box = view.getBoundingClientRect();
      // about the plane's centre, in the page's units
      const x = box.left + (536 + 256) * box.width / view.width;
      const y = box.top + (8 + 256) * box.height / view.height;
      const send = (type, id, dx) => view.dispatchEvent(new PointerEvent(type,
        { pointerId: id, clientX: x + dx, clientY: y, bubbles: true, cancelable: true }));
      send('pointerdown', 1, -a);
      send('pointerdown', 2, a);
      send('pointermove', 2, 0.5 * (b - a) + a);
      send('pointermove', 1, -b);
      send('pointermove', 2, b);
      send('pointerup', 1, -b);
      send('pointerup', 2, b);
    }, [from, to]);
    views = (await state(page)).views;
    await pinch(40, 80);
    assert.equal(await zoomedIn('the pinch', views), byButton, 'the pinch zooms as the button does');
    await pinch(80, 40);
    assertSamePixels(await inspectorShows(page, 'velmiran', keys, []), 'pinched back');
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
  // The page's door to the inspector's size (Module.velmiran.setViewSize):
  // the module the page made is caught as it is made.
  test('asked for another size, it shows what --inspector-size saves at it', async () => {
    const keys = 'Home*3 PgUp Up*16 s*40';
    const page = await browser.context.newPage();
    page.problems = [];
    page.on('pageerror', (error) => page.problems.push(String(error)));
    await page.addInitScript(() => {
      let make;
      Object.defineProperty(window, 'createVelmiran', {
        configurable: true,
        get: () => make,
        set(original) {
          make = (options) => original(options).then((module) => (window.madeModule = module));
        },
      });
    });
    await page.goto(fileUrl('velmiran', `?inspector&keys=${encodeURIComponent(keys)}`));
    await page.waitForFunction(() => window.madeModule && velmiranPage.frames > 0);
    assertSamePixels(await inspectorShows(page, 'velmiran', keys, []), 'at first');
    for (const [width, height] of [[600, 1400], [726, 768], [1120, 900]]) {
      const taken = await page.evaluate(([w, h]) => madeModule.velmiran.setViewSize(w, h),
        [width, height]);
      assert.equal(taken, true, `${width}x${height}`);
      assertSamePixels(await inspectorShows(page, 'velmiran', keys,
        ['--inspector-size', `${width}x${height}`]), `${width}x${height}`);
    }
    const refused = await page.evaluate(() => [[479, 900], [600, 719], [4097, 900], [600, 4097]]
      .map(([w, h]) => madeModule.velmiran.setViewSize(w, h)));
    assert.deepEqual(refused, [false, false, false, false]);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
