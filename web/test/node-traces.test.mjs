// The node build of the browser's sources runs the key scripts of the
// native end-to-end suite (read from its sources, so none is missed) and
// must write the same trace, bytes, bells, messages and exit status as the
// native program.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createReadStream, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { nativeBuild, root, webBuild } from './harness.mjs';

const scratch = mkdtempSync(join(tmpdir(), 'velmiran-node-traces-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

function unescape(literal) {
  return literal.replace(/\\(.)/g, (_, c) => ({ n: '\n', t: '\t', a: '\x07' })[c] ?? c);
}

// Every key script the suite runs: the keys of headless(program, "keys",
// {extra}), of the case tables' first column, and of "--keys", "keys".
function suiteScripts() {
  const runs = new Map();
  const add = (program, keys, extra = []) => {
    // The suite ends its endless runs (wait:1000000000) with a signal.
    const waited = [...keys.matchAll(/wait:(\d+)/g)].reduce((sum, m) => sum + Number(m[1]), 0);
    if (waited > 10000000) return;
    runs.set(JSON.stringify([program, keys, extra]), { program, keys, extra });
  };
  const string = '"((?:[^"\\\\]|\\\\.)*)"';
  const dir = join(root, 'tests/e2e');
  for (const file of readdirSync(dir).filter((f) => f.endsWith('.cpp'))) {
    const source = readFileSync(join(dir, file), 'utf8');
    const call = new RegExp(`headless\\(\\s*(VELMIRAN_BIN|VELMIRAN_SVGA_BIN)\\s*,\\s*${string}` +
      `(?:\\s*,\\s*\\{([^}]*)\\})?`, 'g');
    for (const [, bin, keys, extra] of source.matchAll(call)) {
      const args = extra ? [...extra.matchAll(new RegExp(string, 'g'))].map((m) => unescape(m[1])) : [];
      add(bin === 'VELMIRAN_BIN' ? 'velmiran' : 'velmiran-svga', unescape(keys), args);
    }
    for (const [, keys] of source.matchAll(new RegExp(`\\{${string},`, 'g')))
      if (!keys.startsWith('--')) add('velmiran', unescape(keys));
    for (const [, keys] of source.matchAll(new RegExp(`"--keys",\\s*${string}`, 'g')))
      add('velmiran', unescape(keys));
  }
  return [...runs.values()];
}

function hashFile(path) {
  return new Promise((done, fail) => {
    const hash = createHash('sha256');
    createReadStream(path).on('error', (error) => (error.code === 'ENOENT' ? done('none') : fail(error)))
      .on('data', (chunk) => hash.update(chunk)).on('end', () => done(hash.digest('hex')));
  });
}

let runCount = 0;
function run(command, args) {
  const trace = join(scratch, `trace-${runCount++}`);
  return new Promise((done, fail) => {
    const child = spawn(command[0], [...command.slice(1), '--headless', ...args, '--trace', trace]);
    let out = '', err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    child.on('error', fail);
    child.on('close', async (status) => {
      const digest = await hashFile(trace);
      rmSync(trace, { force: true });
      done({ status, out, err, trace: digest });
    });
  });
}

async function compare({ program, keys, extra }) {
  const args = ['--keys', keys, ...extra];
  const [native, node] = await Promise.all([
    run([join(nativeBuild, program)], args),
    run(['node', join(webBuild, `${program}-node.js`)], args),
  ]);
  assert.deepEqual(node, native, `${program} --keys "${keys}" ${extra.join(' ')}`);
}

async function inParallel(items, work, width = 6) {
  let next = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (next < items.length) await work(items[next++]);
  }));
}

test('the suite\'s key scripts give the native traces, bells, messages and statuses', async () => {
  const scripts = suiteScripts();
  assert.ok(scripts.length > 50, `only ${scripts.length} key scripts found in tests/e2e`);
  assert.ok(scripts.some((s) => s.program === 'velmiran-svga'));
  assert.ok(scripts.some((s) => s.extra.includes('cga')));
  await inParallel(scripts, compare);
});

test('long runs give the native traces', async () => {
  await inParallel([
    // c = -1.9921875: chaotic, where any other arithmetic parts from the x87's
    // within a few hundred steps.
    { program: 'velmiran', keys: 'Home*31 Left*28 A wait:100000 Esc', extra: [] },
    // c = -0.5 + 0.25i converges; and near the border, an escape at step 742.
    { program: 'velmiran-svga', keys: 'Home*8 PgUp*4 A wait:30000 Esc', extra: [] },
    { program: 'velmiran', keys: 'Home*21 Left*28 Up*9 A wait:1000 Esc', extra: ['--adapter', 'cga'] },
  ], compare, 3);
});

// The page's sound comes from the same synthesis as --sound-wav: its samples,
// written by the node build, must be the native file's byte for byte.
test('the sound of an orbit is the native WAV, byte for byte', async () => {
  const wav = async (command, keys, extra, name) => {
    const path = join(scratch, name);
    const child = spawn(command[0], [...command.slice(1), '--headless', '--keys', keys, ...extra,
      '--sound-wav', path]);
    const status = await new Promise((done) => child.on('close', done));
    const digest = await hashFile(path);
    const size = readFileSync(path).length;
    rmSync(path, { force: true });
    return { status, digest, size };
  };
  let count = 0;
  await inParallel([
    { keys: 'Left*63 PgUp*11 Up*29 A wait:90', extra: [] },         // the rabbit
    { keys: 'Right*256 A wait:50', extra: [] },                     // an escape
    { keys: 'Home*31 Left*28 A wait:3000', extra: ['--rate', '1000'] }, // chaos, one voice
    { keys: 'Left*96 Down*48 A wait:40 R S S S', extra: ['--rate', '7'] },
  ], async ({ keys, extra }) => {
    const n = count++;
    const [native, node] = await Promise.all([
      wav([join(nativeBuild, 'velmiran')], keys, extra, `native-${n}.wav`),
      wav(['node', join(webBuild, 'velmiran-node.js')], keys, extra, `node-${n}.wav`),
    ]);
    assert.ok(native.size > 44, `${keys}: no samples`);
    assert.deepEqual(node, native, `--keys "${keys}" ${extra.join(' ')}`);
  }, 4);
});

test('typed c gives the native traces', async () => {
  await inParallel([
    { program: 'velmiran', keys: 'c:-0.75,0.1 A wait:200 Esc', extra: [] },
    { program: 'velmiran', keys: 'c:0.1,-0.3 Right Up*2 s*3 c:1e-3,.5 s*40', extra: ['--adapter', 'ega'] },
    { program: 'velmiran', keys: 'L c:-1.3671875,0.017578125 A wait:800', extra: ['--adapter', 'cga'] },
    { program: 'velmiran-svga', keys: '* s*30', extra: ['--c', '-0.123456789012345678,0.6543210987654321'] },
    { program: 'velmiran', keys: 's c:1e999,0', extra: [] },
    { program: 'velmiran', keys: 's', extra: ['--c', '1,i'] },
  ], compare, 3);
});
