// The inspector on the page, against the native program's --inspector-png.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  assertSamePixels, comparePixels, fileUrl, launch, nativeInspector, nativeScreen, openPage,
  pressAndSettle, state, webBuild,
} from './harness.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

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
    // the page lays itself out again on the resize event, which may come
    // after the call returns
    const resize = async (size) => {
      await page.setViewportSize(size);
      await page.waitForFunction((s) => velmiranPage.laidOutFor === s, `${size.width}x${size.height}`);
    };
    // In a tall window below the screen and the controls, at the window's
    // width: the controls stay under the screen.
    await resize({ width: 700, height: 1100 });
    const screen = await boxOf(page, 'screen'), view = await boxOf(page, 'inspector');
    const controls = await boxOf(page, 'controls');
    assert.ok(controls.y >= screen.y + screen.height - 0.5, 'the controls under the screen');
    assert.ok(view.y >= controls.y + controls.height - 0.5, 'the inspector below them');
    assert.ok(Math.abs(view.width - 700) <= 1, 'as wide as the window');
    // laid out for that room, at one CSS pixel a pixel
    await page.waitForFunction(() => document.getElementById('inspector').width === 700);
    const shown = await boxOf(page, 'inspector');
    assert.equal(shown.width, 700);
    assert.equal(shown.height, await page.evaluate(() => document.getElementById('inspector').height));
    await page.screenshot({ path: join(webBuild, 'inspector-screenshot.png'), fullPage: true });
    // In a wide window, beside the screen and the controls.
    await resize({ width: 1800, height: 700 });
    const wideScreen = await boxOf(page, 'screen'), wideView = await boxOf(page, 'inspector');
    assert.ok(wideView.x >= wideScreen.x + wideScreen.width, 'beside the screen');
    assert.ok((await boxOf(page, 'view-box')).y <= wideScreen.y + 1, 'from the top');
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

  // The grid point of the step (2^-9) nearest the centre of picture pixel
  // (x, y) of the plane on VGA's frame, 639 / 155 wide about (0.5 - 0.5i) / 155,
  // as the address writes it.
  const gridPoint = (x, y) => {
    const width = 639 / 155, step = width / 512, grid = 1 / 512;
    const re = 0.5 / 155 - width / 2 + (x - 536 + 0.5) * step;
    const im = -0.5 / 155 + width / 2 - (y - 8 + 0.5) * step;
    return `${Math.round(re / grid) * grid + 0},${Math.round(im / grid) * grid + 0}`;
  };
  const cInAddress = (page) => new URLSearchParams(new URL(page.url()).search).get('c');
  const waitForC = (page, c) => page.waitForFunction(
    (wanted) => new URLSearchParams(location.search).get('c') === wanted, c, { timeout: patience });
  // Pointer events at picture pixel (x, y) of the inspector, dispatched as a
  // finger's ('touch') or a mouse's.
  const pointerAt = (page, type, x, y, pointerType) => page.evaluate(([t, px, py, kind]) => {
    const view = document.getElementById('inspector'), box = view.getBoundingClientRect();
    view.dispatchEvent(new PointerEvent(t, { pointerId: 7, pointerType: kind, isPrimary: true,
      buttons: t === 'pointerup' ? 0 : 1, clientX: box.left + (px + 0.5) * box.width / view.width,
      clientY: box.top + (py + 0.5) * box.height / view.height, bubbles: true, cancelable: true }));
  }, [type, x, y, pointerType]);

  test('a click, a tap or a held drag on the parameter plane takes c to the grid point under it', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?inspector'));
    await page.waitForFunction(() => velmiranPage.views > 0);
    await page.locator('#inspector').scrollIntoViewIfNeeded();
    const view = await boxOf(page, 'inspector');
    const at = (x, y) => [view.x + (x + 0.5) * view.width / 1120, view.y + (y + 0.5) * view.height / 900];
    await page.mouse.click(...at(700, 120));
    await waitForC(page, gridPoint(700, 120));
    // the mouse drags at once
    await page.mouse.move(...at(800, 300));
    await page.mouse.down();
    await page.mouse.move(...at(830, 340), { steps: 4 });
    await page.mouse.up();
    await waitForC(page, gridPoint(830, 340));
    // a finger: a tap; a drag that was not held first moves nothing (a
    // scroll, a pinch); one held still for a moment drags c
    await pointerAt(page, 'pointerdown', 760, 200, 'touch');
    await pointerAt(page, 'pointerup', 760, 200, 'touch');
    await waitForC(page, gridPoint(760, 200));
    await pointerAt(page, 'pointerdown', 700, 400, 'touch');
    await pointerAt(page, 'pointermove', 740, 420, 'touch');
    await pointerAt(page, 'pointerup', 740, 420, 'touch');
    await page.waitForTimeout(600);
    assert.equal(cInAddress(page), gridPoint(760, 200), 'a drag not held moved c');
    await pointerAt(page, 'pointerdown', 700, 400, 'touch');
    await page.waitForTimeout(600);
    await waitForC(page, gridPoint(700, 400));
    await pointerAt(page, 'pointermove', 720, 410, 'touch');
    await pointerAt(page, 'pointermove', 745, 430, 'touch');
    await pointerAt(page, 'pointerup', 745, 430, 'touch');
    await waitForC(page, gridPoint(745, 430));
    // and the picture is the native one of that typed c
    assertSamePixels(await inspectorShows(page, 'velmiran', `c:${gridPoint(745, 430)}`, []),
      'after the drag');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('To the centre takes c to the centre of its component', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?inspector&c=-1.1,0.1&n=200'));
    await page.waitForFunction(() => velmiranPage.views > 0 && /n=200/.test(location.search));
    assert.equal(await page.isVisible('#to-centre'), true);
    await page.click('#to-centre');
    await waitForC(page, '-1,0');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  test('zoom in the address zooms the plane as --inspector-zoom and zoom:N do, and follows it', async () => {
    for (const [query, keys, args] of [
      ['&zoom=4', '', ['--inspector-zoom', '4']],
      ['&c=-0.125,0.649519053&n=10&zoom=6', 'c:-0.125,0.649519053 zoom:6 s*10', []],
    ]) {
      const page = await openPage(browser.context, fileUrl('velmiran', `?inspector${query}`));
      assertSamePixels(await inspectorShows(page, 'velmiran', keys, args), query);
      await page.click('#zoom-in');
      const zoom = Number(new URLSearchParams(query).get('zoom')) + 2;
      await page.waitForFunction((z) => new URLSearchParams(location.search).get('zoom') === String(z),
        zoom, { timeout: patience });
      assert.deepEqual(page.problems, []);
      await page.close();
    }
  });

  test('a click on the inspector leaves the keys with the screen', async () => {
    const page = await openPage(browser.context, fileUrl('velmiran', '?inspector'));
    await page.waitForFunction(() => velmiranPage.views > 0);
    await page.locator('#inspector').scrollIntoViewIfNeeded();
    const view = await boxOf(page, 'inspector');
    await page.mouse.click(view.x + view.width / 4, view.y + Math.min(view.height / 2, 100));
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
    for (const [width, height] of [[390, 1500], [600, 1400], [726, 768], [1120, 900]]) {
      const taken = await page.evaluate(([w, h]) => madeModule.velmiran.setViewSize(w, h),
        [width, height]);
      assert.equal(taken, true, `${width}x${height}`);
      assertSamePixels(await inspectorShows(page, 'velmiran', keys,
        ['--inspector-size', `${width}x${height}`]), `${width}x${height}`);
    }
    const refused = await page.evaluate(() => [[359, 900], [600, 719], [4097, 900], [600, 4097]]
      .map(([w, h]) => madeModule.velmiran.setViewSize(w, h)));
    assert.deepEqual(refused, [false, false, false, false]);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});
