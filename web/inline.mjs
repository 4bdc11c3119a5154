// Makes the one self-contained page: SHELL (web/shell.html) with the
// program's script (SCRIPT) and the page's own (PAGE_JS) written into it,
// the program's NAME, and ICON (an SVG) as its icon, to OUTPUT. The
// WebAssembly that emcc inlined into the script as base64 goes into the page
// gzip-compressed instead, about half the size; page.js inflates it and hands
// it to the module. The icon is inline, so a served page asks for no favicon.
// Usage: node inline.mjs SHELL PAGE_JS SCRIPT NAME ICON OUTPUT
import { readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';

const [shellPath, pageJsPath, scriptPath, name, iconPath, output] = process.argv.slice(2);
const fail = (why) => {
  console.error(`inline.mjs: ${scriptPath}: ${why}`);
  process.exit(1);
};

let program = readFileSync(scriptPath, 'utf8');
// The page's script without the lines that are only comments, which are
// for its readers here, not in every copy of the page.
const pageJs = readFileSync(pageJsPath, 'utf8').replace(/^[ \t]*\/\/.*\n/gm, '');
const inlined = /wasmBinaryFile="data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)"/g;
const found = [...program.matchAll(inlined)];
if (found.length !== 1) fail(`${found.length} inlined WebAssembly modules, not one`);
const wasm = Buffer.from(found[0][1], 'base64');
if (wasm.readUInt32BE(0) !== 0x0061736d) fail('the inlined data is no WebAssembly module');
const packed = gzipSync(wasm, { level: 9 }).toString('base64');
// An empty module of its own: the script then takes Module.wasmBinary.
program = program.replace(found[0][0], () => 'wasmBinaryFile="data:application/octet-stream;base64,"');

// The scripts go in as they are; nothing in them may end the script element.
if (/<\/script/i.test(program + pageJs)) fail('a script holds </script: it cannot be inlined');
const icon = `data:image/svg+xml;base64,${readFileSync(iconPath).toString('base64')}`;
const page = readFileSync(shellPath, 'utf8')
  .replaceAll('@NAME@', name)
  .replace('@ICON@', () => icon)
  .replaceAll('@BUILD@', name)
  .replace('<script src="page.js"></script>', () => `<script>\n${pageJs}</script>`)
  .replace('{{{ SCRIPT }}}', () => `<script type="application/gzip" id="program-wasm">${packed}</script>\n` +
    `<script>\n${program}</script>`);
writeFileSync(output, page);
