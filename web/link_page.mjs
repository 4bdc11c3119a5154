// Links a page, and holds web/may_suspend.txt to the module the optimiser
// made: ASYNCIFY's advice (-sASYNCIFY_ADVISE) names every function of it as
// instrumentation begins. A function listed as kept that is not there was
// renamed or is now inlined; one listed as inlined that is there again would
// be left uninstrumented, and the page would fail only when it suspends in it.
// Usage: node link_page.mjs LIST COMMAND... (CMake's linker launcher)
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';

const [listPath, command, ...args] = process.argv.slice(2);
const link = spawnSync(command, args, { stdio: ['inherit', 'pipe', 'inherit'], maxBuffer: 1 << 28 });
if (link.error) throw link.error;
if (link.status !== 0) process.exit(link.status ?? 1);

// One line a function, "[asyncify] NAME's state is set based on the
// only-list to 1", the name escaped as binaryen does (\28 for "("). The
// advice before them, on what can change the state, comes from several
// threads at once, its lines mixed: it is left out.
const advice = /^\[asyncify\] (.*)'s state is set based on the only-list to [01]$/;
const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
const functions = [];
for (const line of link.stdout.toString().split('\n')) {
  const found = advice.exec(line);
  if (found) functions.push(unescape(found[1]));
  else if (line && !line.includes('[asyncify]') && !line.includes(' can change the state')) console.log(line);
}

const output = args[args.indexOf('-o') + 1];
// The page is removed, so that the next build links it again.
const fail = (why) => {
  console.error(`link_page.mjs: ${output}: ${why}`);
  rmSync(output, { force: true });
  process.exit(1);
};
if (functions.length === 0) fail('the link gave no advice: is -sASYNCIFY_ADVISE among its options?');

const globToRegExp = (glob) => new RegExp(`^${glob.split('*').map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('.*')}$`);
let failed = false;
for (const line of readFileSync(listPath, 'utf8').split('\n')) {
  const entry = /^(kept|inlined) +(.+?) *$/.exec(line);
  if (!entry) continue;
  const [, where, glob] = entry;
  const pattern = globToRegExp(glob);
  const present = functions.some((name) => pattern.test(name));
  if (where === 'kept' && !present) {
    console.error(`${listPath}: "${glob}" is kept, but the module has no such function: renamed, or inlined now?`);
    failed = true;
  } else if (where === 'inlined' && present) {
    console.error(`${listPath}: "${glob}" is inlined, but the module has it as a function of its own: list it as kept`);
    failed = true;
  }
}
if (failed) fail('web/may_suspend.txt does not match the module');
