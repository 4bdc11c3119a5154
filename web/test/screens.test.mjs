// The page on the screens people use, with and without the inspector: the
// pictures as large as fit, every control a scroll away, touch that scrolls
// unless it taps or holds, Undo, Pause, controls that stay put, and an
// accessibility scan. Each looked at as a screenshot in the build folder.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import AxeBuilder from '@axe-core/playwright';
import { chromium } from 'playwright-core';
import {
  assertSamePixels, chromiumPath, comparePixels, fileUrl, nativeInspector, nativeScreen, webBuild,
} from './harness.mjs';

const touchPhone = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const touchTablet = { isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
// least: the screen's narrowest CSS width there, alone and with the inspector
const profiles = {
  phone: { viewport: { width: 390, height: 844 }, ...touchPhone, least: [390, 390] },
  'phone landscape': { viewport: { width: 844, height: 390 }, ...touchPhone, least: [500, 500] },
  tablet: { viewport: { width: 768, height: 1024 }, ...touchTablet, least: [768, 768] },
  'tablet landscape': { viewport: { width: 1024, height: 768 }, ...touchTablet, least: [800, 500] },
  chromebook: { viewport: { width: 1280, height: 720 }, hasTouch: true, deviceScaleFactor: 1.25,
    least: [900, 690] },
  laptop: { viewport: { width: 1366, height: 768 }, least: [1000, 690] },
};

let browser;
before(async () => {
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
});
after(async () => {
  await browser?.close();
});

async function open(profile, query) {
  const { least, ...options } = profiles[profile];
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(String(error)));
  await page.goto(fileUrl('velmiran', query));
  await page.waitForFunction(() => window.velmiranPage && velmiranPage.waits > 0);
  page.touch = options.hasTouch ? await context.newCDPSession(page) : null;
  page.done = () => context.close();
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A finger on the page as the browser's touch screen has it: down at the
// first point, held `holdMs`, moved through the others, lifted.
async function finger(page, points, holdMs = 0) {
  const send = (type, point) => page.touch.send('Input.dispatchTouchEvent',
    { type, touchPoints: point ? [{ x: point.x, y: point.y }] : [] });
  await send('touchStart', points[0]);
  if (holdMs) await sleep(holdMs);
  for (const point of points.slice(1)) {
    await send('touchMove', point);
    await sleep(16);
  }
  await send('touchEnd');
}

// Where a screen pixel is on the page, in CSS pixels of the viewport.
async function screenPoint(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + ((x + 0.5) * box.width) / 640, y: box.y + ((y + 0.5) * box.height) / 480 };
}

const search = (page) => page.evaluate(() => location.search);

// The address once the page has caught up with the state (four times a second).
async function settled(page) {
  await sleep(400);
  return search(page);
}

function measure(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y + scrollY, width: r.width, height: r.height };
    };
    const screen = document.getElementById('screen');
    const view = document.getElementById('inspector');
    return {
      screen: { ...box(screen), scale: screen.getBoundingClientRect().width * devicePixelRatio / 640,
        smooth: screen.classList.contains('smooth') },
      view: view.offsetParent ? { ...box(view), font: view.getBoundingClientRect().width / view.width,
        box: box(document.getElementById('view-box')), zoom: box(document.getElementById('zoom')) } :
        null,
      step: box(document.querySelector('[data-key="s"]')),
      width: innerWidth, height: innerHeight, ratio: devicePixelRatio,
      pageWidth: document.documentElement.scrollWidth,
      controls: [...document.querySelectorAll('#status, #readout, #announce, #controls button, ' +
        '#controls input, #controls select')].filter((e) => e.offsetParent).map((e) =>
        [e.id || e.dataset.key || e.textContent, box(e)]),
    };
  });
}

const counter = async (page) => Number(/n=(\d+)/.exec(await search(page))?.[1] ?? 0);

for (const [name, profile] of Object.entries(profiles)) {
  const touch = Boolean(profile.hasTouch);
  describe(name, () => {
    for (const inspector of [false, true]) {
      const label = `${name}${inspector ? ' with the inspector' : ''}`;
      test(`${label}: the pictures fit, touch scrolls unless it taps or holds, Undo, Pause, the controls stay`, async () => {
        const page = await open(name, `?${inspector ? 'inspector&' : ''}c=-1,0&n=9`);
        if (inspector) await page.waitForFunction(() => velmiranPage.views > 0);
        const tapOn = (selector) => (touch ? page.locator(selector).tap() : page.click(selector));

        // The screen whole in view with the orbit's controls, as large as
        // the profile allows; the inspector whole in the page.
        if (inspector) {
          // laid out for its room and shown at one CSS pixel a pixel: its
          // 12-pixel text 12 CSS pixels tall, its picture the native one of that size
          await page.waitForFunction(() => {
            const view = document.getElementById('inspector');
            return Math.abs(view.getBoundingClientRect().width - view.width) < 0.01;
          });
          const size = await page.evaluate(() => {
            const view = document.getElementById('inspector');
            return `${view.width}x${view.height}`;
          });
          assertSamePixels(await comparePixels(page, nativeInspector('velmiran', 'c:-1,0 s*9',
            ['--inspector-size', size]), null, 'inspector', 10000), `${label}: the inspector at ${size}`);
        }
        const first = await measure(page);
        const { screen, view } = first;
        assert.ok(screen.x >= -0.5 && screen.x + screen.width <= first.width + 0.5, `${label}: screen across`);
        assert.ok(screen.y >= 0 && screen.y + screen.height <= first.height + 0.5, `${label}: screen down`);
        assert.ok(screen.width >= profile.least[inspector ? 1 : 0] - 1,
          `${label}: screen ${screen.width} CSS px wide`);
        assert.ok(first.step.y + first.step.height <= first.height, `${label}: Step in view`);
        const whole = Math.abs(screen.scale - Math.round(screen.scale)) < 0.01;
        assert.equal(screen.smooth, !whole, `${label}: ${screen.scale} device pixels a pixel`);
        if (screen.smooth) {
          const wholeWidth = Math.floor(screen.width * first.ratio / 640) * 640 / first.ratio;
          assert.ok(wholeWidth < 0.9 * screen.width, `${label}: smoothed, where ${wholeWidth} would do`);
        }
        assert.ok(first.pageWidth <= first.width, `${label}: the page scrolls sideways`);
        if (inspector) {
          assert.ok(view.font >= 1, `${label}: the inspector's text at ${12 * view.font} CSS px`);
          assert.ok(view.box.x >= -0.5 && view.box.x + view.box.width <= first.width + 0.5,
            `${label}: the inspector's box across`);
          const overlaps = view.x < screen.x + screen.width && screen.x < view.x + view.width &&
            view.y < screen.y + screen.height && screen.y < view.y + view.height;
          assert.ok(!overlaps, `${label}: the inspector over the screen`);
          // The zoom buttons beside the plane: in the one-column form over the
          // plane's top right, where the picture has a panel's edge (the page's
          // grey just above it, the plane's colours just inside), else above the
          // picture's top right, where the plane is.
          const { zoom } = view;
          const plane = await page.evaluate(() => {
            const p = velmiranPage.plane;
            if (!p) return null;
            const view = document.getElementById('inspector');
            const context = document.createElement('canvas').getContext('2d');
            context.canvas.width = view.width, context.canvas.height = view.height;
            context.drawImage(view, 0, 0);
            const at = (x, y) => [...context.getImageData(x, y, 1, 1).data.slice(0, 3)].join();
            const x = p.left + p.side - 2;
            return { ...p, above: at(x, p.top - 2), inside: at(x, p.top + 1), ground: at(1, 1) };
          });
          if (plane) {
            assert.equal(plane.above, plane.ground, `${label}: no panel's edge at the plane's top`);
            assert.notEqual(plane.inside, plane.ground, `${label}: no plane at ${JSON.stringify(plane)}`);
            assert.ok(zoom.x >= view.x + plane.left && zoom.x + zoom.width <= view.x + plane.left + plane.side &&
              zoom.y >= view.y + plane.top && zoom.y + zoom.height <= view.y + plane.top + plane.side / 2,
            `${label}: the zoom buttons at ${zoom.x}, ${zoom.y}, not over the plane's top right`);
          } else {
            assert.ok(zoom.y + zoom.height <= view.y + 0.5 && zoom.x + zoom.width >= view.x + view.width - 8,
              `${label}: the zoom buttons at ${zoom.x}, ${zoom.y}, not above the plane`);
          }
        }
        await page.screenshot({ path: join(webBuild, `screens-${label.replaceAll(' ', '-')}.png`),
          fullPage: true });

        // A swipe on the screen scrolls and leaves c and n alone; swipes bring
        // the last control into view and the first back.
        const opened = await settled(page);
        if (touch) {
          const from = await screenPoint(page, 320, 400);
          const swipe = (dy) => finger(page, Array.from({ length: 8 }, (_, i) =>
            ({ x: from.x, y: from.y - ((i * dy) / 7) })));
          await swipe(Math.min(200, first.height / 3));
          await page.waitForFunction(() => scrollY > 0);
          assert.equal(await settled(page), opened, `${label}: the swipe changed the state`);
          for (let i = 0; i < 20 && !(await page.locator('#copy-link').isVisible() &&
            await page.evaluate(() => document.getElementById('copy-link').getBoundingClientRect().bottom <= innerHeight)); i++) {
            const box = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
            const at = { x: box.w / 2, y: box.h * 0.8 };
            await finger(page, Array.from({ length: 8 }, (_, k) => ({ x: at.x, y: at.y - (k * box.h * 0.5) / 7 })));
            await sleep(100);
          }
          assert.ok(await page.evaluate(() => document.getElementById('copy-link').getBoundingClientRect().bottom <= innerHeight),
            `${label}: Copy link out of reach`);
          for (let i = 0; i < 20 && await page.evaluate(() => scrollY > 0); i++) {
            const box = await page.evaluate(() => ({ w: innerWidth, h: innerHeight }));
            const at = { x: box.w / 2, y: box.h * 0.2 };
            await finger(page, Array.from({ length: 8 }, (_, k) => ({ x: at.x, y: at.y + (k * box.h * 0.5) / 7 })));
            await sleep(100);
          }
          assert.equal(await page.evaluate(() => scrollY), 0, `${label}: not back at the top`);
          assert.equal(await settled(page), opened, `${label}: the swipes changed the state`);
        }

        // A tap sets c as a click does; a long press and a drag move it.
        const a = await screenPoint(page, 160, 120);
        if (touch) await finger(page, [a]);
        else await page.mouse.click(a.x, a.y);
        const tapped = 'c:-1,0 s*9 click:160,120';
        assertSamePixels(await comparePixels(page, nativeScreen('velmiran', tapped).png, null, 'screen', 3000),
          `${label}: the tap`);
        await settled(page);
        const b = await screenPoint(page, 400, 300), c = await screenPoint(page, 480, 200);
        const path = Array.from({ length: 9 }, (_, i) => ({ x: b.x + ((c.x - b.x) * i) / 8, y: b.y + ((c.y - b.y) * i) / 8 }));
        if (touch) {
          const held = finger(page, path, 700);
          await page.waitForFunction(() => document.getElementById('hold-cue').className === 'held');
          await held;
        } else {
          await page.mouse.move(b.x, b.y);
          await page.mouse.down();
          for (const point of path) await page.mouse.move(point.x, point.y);
          await page.mouse.up();
        }
        const dragged = `${tapped} click:480,200`;
        assertSamePixels(await comparePixels(page, nativeScreen('velmiran', dragged).png, null, 'screen', 3000),
          `${label}: the drag`);
        await settled(page);

        // Undo brings back the moment before the drag, Back the one before the tap.
        await tapOn('#undo');
        assertSamePixels(await comparePixels(page, nativeScreen('velmiran', tapped).png, null, 'screen', 5000),
          `${label}: Undo`);
        await page.goBack();
        await page.waitForFunction((o) => location.search === o, opened);
        assertSamePixels(await comparePixels(page, nativeScreen('velmiran', 'c:-1,0 s*9').png, null, 'screen', 5000),
          `${label}: Back`);
        await page.waitForFunction(() => document.getElementById('undo').disabled);

        // No control moves during ten steps, an automatic run, its pause
        // and an escape with its announcement.
        await page.evaluate(() => scrollTo(0, 0));
        const still = (await measure(page)).controls;
        const assertStill = async (what) => {
          const now = (await measure(page)).controls;
          assert.deepEqual(now, still, `${label}: a control moved during ${what}`);
        };
        for (let i = 0; i < 10; i++) await tapOn('[data-key="s"]');
        await page.waitForFunction(() => /n=19/.test(location.search));
        await assertStill('ten steps');
        await tapOn('#mode');
        await page.waitForFunction(() => !document.getElementById('pause').disabled);
        await sleep(500);
        assert.ok(await counter(page) > 19, `${label}: automatic mode runs`);
        await tapOn('#pause');
        await page.waitForFunction(() => document.getElementById('pause').textContent === 'Resume');
        const paused = await counter(page);
        await sleep(600);
        assert.equal(await counter(page), paused, `${label}: Pause stops the counter`);
        assert.match(await page.textContent('#readout'), /paused/);
        await tapOn('#pause');
        await page.waitForFunction((n) => Number(/n=(\d+)/.exec(location.search)?.[1]) > n, paused);
        await assertStill('an automatic run');
        await page.fill('#c-field', '0.5 + 0.5i');
        await tapOn('#c-form button');
        await page.waitForFunction(() => /left the plot area/.test(document.getElementById('announce').textContent));
        await page.evaluate(() => scrollTo(0, 0));
        await assertStill('an escape');

        const results = await new AxeBuilder({ page }).analyze();
        const bad = results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
        assert.deepEqual(bad.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`), [], label);
        assert.deepEqual(page.problems, []);
        await page.done();
      });
    }
  });
}
