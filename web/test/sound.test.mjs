// The page's Sound box in headless Chromium: the orbit's tones from the
// program's synthesis through WebAudio (an AudioWorklet, or a ScriptProcessor
// where there is none), their samples against the native WAV's, and the
// box's state in the address.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileUrl, launch, nativeBuild, openPage } from './harness.mjs';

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

// The samples of a native --sound-wav run: the data chunk to the file's end.
function nativeWavSamples(keys, extra) {
  const dir = mkdtempSync(join(tmpdir(), 'velmiran-wav-'));
  try {
    const wav = join(dir, 'orbit.wav');
    const run = spawnSync(join(nativeBuild, 'velmiran'), ['--headless', '--keys', keys, '--sound-wav', wav, ...extra]);
    assert.equal(run.status, 0, String(run.stderr));
    const bytes = readFileSync(wav);
    const data = bytes.indexOf('data', 12) + 8;
    return Array.from(new Int16Array(bytes.buffer.slice(bytes.byteOffset + data, bytes.byteOffset + bytes.length)));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// What the page's worklet writes for the speakers, each block as its
// processor leaves it (the test wraps the processor the page registers, and
// takes its messages before the page does); and how many ScriptProcessors
// the page made. Without the worklet the page meets a browser that has none.
function recordPlayed(page, withWorklet) {
  return page.addInitScript((worklet) => {
    window.played = [];
    window.pageScriptProcessors = 0;
    const context = BaseAudioContext.prototype;
    const createScriptProcessor = context.createScriptProcessor;
    context.createScriptProcessor = function (...args) {
      pageScriptProcessors++;
      return createScriptProcessor.apply(this, args);
    };
    if (!worklet) {
      Object.defineProperty(context, 'audioWorklet', { get: () => undefined });
      return;
    }
    const wrap = `const register = registerProcessor;
      globalThis.registerProcessor = (name, Processor) => register(name, class extends Processor {
        process(inputs, outputs, parameters) {
          const going = super.process(inputs, outputs, parameters);
          this.port.postMessage({ played: Float32Array.from(outputs[0][0]) });
          return going;
        }
      });\n`;
    const addModule = AudioWorklet.prototype.addModule;
    AudioWorklet.prototype.addModule = function (url, ...rest) {
      const text = decodeURIComponent(url.slice(url.indexOf(',') + 1));
      return addModule.call(this, 'data:text/javascript,' + encodeURIComponent(wrap + text), ...rest);
    };
    const Node = AudioWorkletNode;
    window.AudioWorkletNode = class extends Node {
      constructor(...args) {
        super(...args);
        this.port.addEventListener('message', (event) => {
          if (!event.data || !event.data.played) return;
          for (const sample of event.data.played) played.push(Math.round(sample * 32768));
          event.stopImmediatePropagation();
        });
      }
    };
  }, withWorklet);
}

// The page's first step after the sound starts lasts a second, as every step
// of a WAV at --rate 1 does: the worklet must play that step's samples as the
// WAV has them. Without a worklet the ScriptProcessor plays them, on the
// page's thread, which may drop some when busy: the loudest is heard.
for (const [how, withWorklet] of [['an AudioWorklet', true], ['a ScriptProcessor where there is no worklet', false]]) {
  test(`the page plays the WAV's samples through ${how}`, async () => {
    for (const c of ['-0.5,0.5', '1.5,1.2']) { // two notes, quiet and loud
      const page = await browser.context.newPage();
      await recordPlayed(page, withWorklet);
      await page.goto(fileUrl('velmiran', `?sound&c=${c}`));
      await page.waitForFunction(() => window.velmiranPage && velmiranPage.waits > 0);
      await page.focus('#screen');
      await page.keyboard.press('s');
      const wav = nativeWavSamples(`c:${c} s`, ['--rate', '1']);
      assert.equal(wav.length, 22050);
      const peak = Math.max(...wav.map(Math.abs));
      await page.waitForFunction((loudest) => velmiranPage.soundPeak === loudest, peak, { timeout: 20000 });
      assert.equal(await page.evaluate(() => pageScriptProcessors), withWorklet ? 0 : 1);
      if (withWorklet) {
        await page.waitForFunction((n) => played.length > n, wav.length + 8192, { timeout: 20000 });
        const played = await page.evaluate(() => played);
        const start = played.findIndex((x) => x !== 0) - wav.findIndex((x) => x !== 0);
        assert.ok(start >= 0, `${c}: nothing played of ${played.length}`);
        const differs = wav.findIndex((x, i) => played[start + i] !== x);
        assert.equal(differs, -1, `${c}: sample ${differs} is ${played[start + differs]}, the WAV's ${wav[differs]}`);
      }
      await page.close();
    }
  });
}
