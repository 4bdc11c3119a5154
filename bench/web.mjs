// The browser's figures beside the native program's, measured in one run:
// automatic steps per second at 640 x 480 (native headless and the page in
// headless Chromium, paired runs, medians), the first screen after the
// page's load, and the page's size. Usage: node bench/web.mjs BUILD WEB_BUILD
import { spawnSync } from 'node:child_process';
import { statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from '../web/test/harness.mjs';

const build = resolve(process.argv[2] || 'build');
const webBuild = resolve(process.argv[3] || 'build-web');
const runs = Number(process.env.RUNS || 5);
const steps = Number(process.env.STEPS || 1000000);
const points = { converging: 'Home*8 PgUp*4', chaotic: 'Home*31 Left*28' };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

function nativeSeconds(keys) {
  const start = process.hrtime.bigint();
  spawnSync(join(build, 'velmiran'), ['--headless', '--keys', keys]);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

// The page's own clock, from the start of the run to its end.
async function pageSeconds(page, keys) {
  await page.goto(pathToFileURL(join(webBuild, 'velmiran.html')).href + '?keys=' + encodeURIComponent(keys));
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
await browser.close();

console.log('\n| figure (640 x 480) | native, headless | browser (headless Chromium) | browser / native |');
console.log('|---|---|---|---|');
for (const row of rows) console.log(`| ${row.join(' | ')} |`);
console.log(`| first screen after the page's load (ms) | | ${median(firstFrames).toFixed(0)} | |`);
for (const program of ['velmiran', 'velmiran-svga'])
  console.log(`| ${program}.html (KB) | | ${(statSync(join(webBuild, program + '.html')).size / 1024).toFixed(0)} | |`);
