// What the browser tests share: where the builds are, headless Chromium
// through playwright-core, native runs to compare with, and pixel
// comparisons made inside the page.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const nativeBuild = resolve(root, process.env.VELMIRAN_BUILD || 'build');
export const webBuild = resolve(root, process.env.VELMIRAN_WEB_BUILD || 'build-web');

export function pageFile(program) {
  return join(webBuild, `${program}.html`);
}

export function fileUrl(program, query = '') {
  return pathToFileURL(pageFile(program)).href + query;
}

// Debian's chromium, found as CHROMIUM says or on the PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(dir, 'chromium');
    if (dir && existsSync(candidate)) return candidate;
  }
  return '/usr/bin/chromium';
}

// A fresh profile each time, removed again by close().
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'velmiran-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args, acceptDownloads: true,
    // the inspector's room below the controls is then its default picture
    viewport: { width: 1120, height: 900 },
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// Opens url and waits for the program's first frame; errors on the page fail.
export async function openPage(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(url);
  await page.waitForFunction(() => window.velmiranPage && velmiranPage.frames > 0);
  page.problems = problems;
  return page;
}

export function state(page) {
  return page.evaluate(() => ({ ...velmiranPage }));
}

// Presses a key and waits until the program has dealt with it and waits for
// the next one, so the canvas shows the screen it left.
export async function pressAndSettle(page, key) {
  const before = (await state(page)).waits;
  await page.keyboard.press(key);
  await page.waitForFunction((n) => velmiranPage.waits > n || velmiranPage.status !== null, before);
}

// A native headless run's final screen as PNG bytes, and its exit status.
export function nativeScreen(program, keys, extra = []) {
  const dir = mkdtempSync(join(tmpdir(), 'velmiran-native-'));
  try {
    const png = join(dir, 'screen.png');
    const run = spawnSync(join(nativeBuild, program),
      ['--headless', '--keys', keys, '--png', png, ...extra], { encoding: 'utf8' });
    if (run.error) throw run.error;
    if (!existsSync(png)) throw new Error(`${program} wrote no PNG: ${run.stderr}`);
    return { status: run.status, png: readFileSync(png) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// A native headless run's inspector picture as PNG bytes (--inspector-png).
export function nativeInspector(program, keys, extra = []) {
  const dir = mkdtempSync(join(tmpdir(), 'velmiran-native-'));
  try {
    const png = join(dir, 'inspector.png');
    const run = spawnSync(join(nativeBuild, program),
      ['--headless', '--keys', keys, '--inspector-png', png, ...extra], { encoding: 'utf8' });
    if (run.error) throw run.error;
    if (!existsSync(png)) throw new Error(`${program} wrote no inspector PNG: ${run.stderr}`);
    return readFileSync(png);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Compares PNG bytes with the canvas (the screen, or the one named), or with
// other PNG bytes, pixel by pixel (RGBA), inside the page. Gives the sizes,
// how many pixels differ and the first that does. With a timeout (ms) it
// compares again until the canvas shows the picture or the time is up. With
// a region ({ x, y, width, height }) only the pixels in it count.
export function comparePixels(page, png, otherPng = null, canvasId = 'screen', timeout = 0,
  region = null) {
  return page.evaluate(async ([want, other, id, patience, area]) => {
    async function decode(base64) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    }
    const expected = await decode(want);
    const compare = async () => {
      let actual;
      if (other) {
        actual = await decode(other);
      } else {
        const canvas = document.getElementById(id);
        actual = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      }
      const result = { expected: `${expected.width}x${expected.height}`,
        actual: `${actual.width}x${actual.height}`, differing: 0, first: null };
      if (result.expected !== result.actual) return result;
      const a = new Uint32Array(actual.data.buffer), e = new Uint32Array(expected.data.buffer);
      const inside = (i) => !area || (i % actual.width >= area.x &&
        i % actual.width < area.x + area.width && Math.floor(i / actual.width) >= area.y &&
        Math.floor(i / actual.width) < area.y + area.height);
      for (let i = 0; i < a.length; i++) {
        if (a[i] === e[i] || !inside(i)) continue;
        if (result.differing++ === 0) {
          result.first = { x: i % actual.width, y: Math.floor(i / actual.width),
            actual: a[i].toString(16), expected: e[i].toString(16) };
        }
      }
      return result;
    };
    const until = performance.now() + patience;
    for (;;) {
      const result = await compare();
      if ((result.expected === result.actual && result.differing === 0) || performance.now() > until)
        return result;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }, [png.toString('base64'), otherPng && otherPng.toString('base64'), canvasId, timeout, region]);
}

// What comparePixels found, as one assertion: the same size, no pixel apart.
export function assertSamePixels(result, what) {
  assert.equal(result.actual, result.expected, `${what}: size`);
  assert.equal(result.differing, 0, `${what}: first differing pixel ${JSON.stringify(result.first)}`);
}

// A short fingerprint of the canvas, to tell whether the screen changed.
export function canvasDigest(page) {
  return page.evaluate(async () => {
    const screen = document.getElementById('screen');
    const data = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    const digest = await crypto.subtle.digest('SHA-256', data);
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
  });
}
