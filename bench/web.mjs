// The browser's figures beside the native program's, measured in one run:
// automatic steps per second at 640 x 480 (native headless and the page in
// headless Chromium, paired runs, medians), the same with the inspector
// beside the screen, the inspector's way from a new c to its whole Julia
// set, the first screen after the page's load, a long key script in the
// address played through, and the page's size.
// Usage: node bench/web.mjs BUILD WEB_BUILD
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from '../web/test/harness.mjs';

const build = resolve(process.argv[2] || 'build');
const webBuild = resolve(process.argv[3] || 'build-web');
const runs = Number(process.env.RUNS || 5);
const steps = Number(process.env.STEPS || 1000000);
const points = { converging: 'Home*8 PgUp*4', chaotic: 'Home*31 Left*28' };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// A long script goes through a key file: an argument holds at most 128 KB.
const keysDir = mkdtempSync(join(tmpdir(), 'velmiran-bench-'));
function nativeSeconds(keys) {
  const keysFile = join(keysDir, 'keys');
  writeFileSync(keysFile, keys);
  const start = process.hrtime.bigint();
  spawnSync(join(build, 'velmiran'), ['--headless', '--keys-file', keysFile]);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

const pageUrl = (keys, inspector) => pathToFileURL(join(webBuild, 'velmiran.html')).href +
  (inspector ? '?inspector&' : '?') + 'keys=' + encodeURIComponent(keys);

// The page's own clock, from the start of the run to its end.
async function pageSeconds(page, keys, inspector = false) {
  await page.goto(pageUrl(keys, inspector));
  await page.waitForFunction(() => window.velmiranPage && velmiranPage.status !== null,
    null, { timeout: 120000, polling: 20 });
  const run = await page.evaluate(() => ({ ...velmiranPage }));
  if (run.status !== 255) throw new Error(`the page ended with ${run.status}: ${run.errors}`);
  return { seconds: (run.endedAt - run.startedAt) / 1000, firstFrame: run.firstFrameAt };
}

const browser = await launch();
const page = await browser.context.newPage();
const rows = [];
const firstFrames = [];
for (const [point, moves] of Object.entries(points)) {
  const n = point === 'chaotic' ? steps / 4 : steps;
  // Each pair runs back to back, so a machine busy with other work slows
  // both alike: the ratio is taken pair by pair.
  const native = [], web = [], ratios = [];
  for (let i = 0; i < runs; i++) {
    const full = `${moves} A wait:${n} Esc`, base = `${moves} A Esc`;
    const a = n / Math.max(nativeSeconds(full) - nativeSeconds(base), 1e-3);
    const pageFull = await pageSeconds(page, full), pageBase = await pageSeconds(page, base);
    const b = n / Math.max(pageFull.seconds - pageBase.seconds, 1e-3);
    firstFrames.push(pageBase.firstFrame);
    native.push(a);
    web.push(b);
    ratios.push(b / a);
  }
  rows.push([`steps/s automatic, ${point}`, median(native).toFixed(0), median(web).toFixed(0),
    `${(100 * median(ratios)).toFixed(0)} %`]);
}

// A long key script in the address, each token a switch of mode and a short
// wait: the whole run, from the program's start to its end after the script
// (the page's clock; natively the process's), in pairs.
const scripts = [];
for (const tokens of [10000, 30000]) {
  const keys = `${Array(tokens).fill('A wait:10').join(' ')} Esc`;
  const native = [], web = [], ratios = [];
  for (let i = 0; i < runs; i++) {
    native.push(nativeSeconds(keys));
    web.push((await pageSeconds(page, keys)).seconds);
    ratios.push(web[i] / native[i]);
  }
  scripts.push([`${tokens} \`A wait:10\` tokens in the address, played through (s)`,
    median(native).toFixed(2), median(web).toFixed(2), `${median(ratios).toFixed(1)} x`]);
}

// Automatic mode with the inspector open against without, in pairs.
const withInspector = [];
for (let i = 0; i < runs; i++) {
  const full = `${points.converging} A wait:${steps} Esc`, base = `${points.converging} A Esc`;
  const rate = async (inspector) => steps / Math.max((await pageSeconds(page, full, inspector)).seconds -
    (await pageSeconds(page, base, inspector)).seconds, 1e-3);
  withInspector.push((await rate(true)) / (await rate(false)));
}

// The inspector after a key that moves c: until its pictures stop, the time
// from the key to the last, and how many there were. The page's first key
// also starts its audio, which takes a while in headless Chromium: the key
// measured is the second, which moves c back.
async function pictures(key) {
  const before = await page.evaluate(() => ({ views: velmiranPage.views, at: performance.now() }));
  await page.keyboard.press(key);
  await page.waitForFunction((n) => velmiranPage.views > n &&
    performance.now() - velmiranPage.lastViewAt > 500, before.views, { polling: 50, timeout: 30000 });
  const after = await page.evaluate(() => ({ ...velmiranPage }));
  return { ms: after.lastViewAt - before.at, pictures: after.views - before.views };
}
const moves = [['c = 0, a disc', '', ['ArrowLeft', 'ArrowRight']],
  ['c = -1, the basilica', 'Home*16', ['ArrowLeft', 'ArrowRight']],
  ['c = -0.13 + 0.74i, the rabbit', 'Home*2 Left*2 PgUp*11 Up*29', ['ArrowDown', 'ArrowUp']]];
const toWhole = [];
for (const [what, keys, [away, back]] of moves) {
  const ms = [], counts = [];
  for (let i = 0; i < runs; i++) {
    await page.goto(pageUrl(keys, true));
    await page.waitForFunction(() => window.velmiranPage && velmiranPage.views > 0);
    await pictures(away);
    const measured = await pictures(back);
    ms.push(measured.ms);
    counts.push(measured.pictures);
  }
  toWhole.push([what, median(ms).toFixed(0), median(counts)]);
}
// The zoom button: until the parameter plane's pictures stop, the time from
// the click to the last, how many, and the longest time between two of the
// page's animation frames meanwhile, against the same while it idles.
async function longestFrameGap(action) {
  await page.evaluate(() => {
    window.benchGaps = { longest: 0, stop: false };
    let last = performance.now();
    const tick = (now) => {
      benchGaps.longest = Math.max(benchGaps.longest, now - last);
      last = now;
      if (!benchGaps.stop) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const result = await action();
  return { ...result, gap: await page.evaluate(() => { benchGaps.stop = true; return benchGaps.longest; }) };
}
const zoomed = { ms: [], counts: [], gap: [], idle: [] };
for (let i = 0; i < runs; i++) {
  await page.goto(pageUrl('Home*16', true));
  await page.waitForFunction(() => window.velmiranPage && velmiranPage.views > 0 &&
    performance.now() - velmiranPage.lastViewAt > 500, null, { polling: 50, timeout: 30000 });
  zoomed.idle.push((await longestFrameGap(() => new Promise((r) => setTimeout(() => r({}), 1000)))).gap);
  const measured = await longestFrameGap(async () => {
    const before = await page.evaluate(() => ({ views: velmiranPage.views, at: performance.now() }));
    await page.click('#zoom-in');
    await page.waitForFunction((n) => velmiranPage.views > n &&
      performance.now() - velmiranPage.lastViewAt > 500, before.views, { polling: 50, timeout: 30000 });
    const after = await page.evaluate(() => ({ ...velmiranPage }));
    return { ms: after.lastViewAt - before.at, pictures: after.views - before.views };
  });
  zoomed.ms.push(measured.ms);
  zoomed.counts.push(measured.pictures);
  zoomed.gap.push(measured.gap);
}
await browser.close();
rmSync(keysDir, { recursive: true, force: true });

console.log('\n| figure (640 x 480) | native, headless | browser (headless Chromium) | browser / native |');
console.log('|---|---|---|---|');
for (const row of [...rows, ...scripts]) console.log(`| ${row.join(' | ')} |`);
console.log(`| first screen after the page's load (ms) | | ${median(firstFrames).toFixed(0)} | |`);
for (const program of ['velmiran', 'velmiran-svga'])
  console.log(`| ${program}.html (KB) | | ${(statSync(join(webBuild, program + '.html')).size / 1024).toFixed(0)} | |`);

console.log('\n| the inspector in the page (headless Chromium) | ms | pictures |');
console.log('|---|---|---|');
console.log(`| steps/s automatic, converging, with it open: ${(100 * median(withInspector)).toFixed(0)} % of without | | |`);
for (const row of toWhole) console.log(`| a key that moves c to its whole Julia set, ${row[0]} | ${row[1]} | ${row[2]} |`);
console.log(`| the zoom button to the whole parameter plane, c = -1 | ${median(zoomed.ms).toFixed(0)} | ${median(zoomed.counts)} |`);
console.log(`| the longest time between two animation frames meanwhile (idle: ${median(zoomed.idle).toFixed(0)}) | ${median(zoomed.gap).toFixed(0)} | |`);
