// A static file server for trying the page, serving a class and the tests:
// node web/serve.mjs [DIR] [PORT] [HOST] serves DIR (build-web) on HOST
// (127.0.0.1; 0.0.0.0 or :: for the room's network) until interrupted. / is
// the standard page. Only the pages and the files they load are served, and
// none whose real place is outside DIR.
import { createServer } from 'node:http';
import { readFile, realpath } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// The page a bare address gives.
const home = 'velmiran.html';

// The build folder holds CMake's files too (CMakeCache.txt names the source
// folder): the pages and what they load are named, everything else is not there.
export const servedFiles = new Set(['velmiran.html', 'velmiran-svga.html', 'velmiran-sw.js',
  'velmiran.webmanifest', 'velmiran-svga.webmanifest', 'velmiran.svg', 'velmiran-256.png']);

const isIPv6 = (host) => host.includes(':');
const urlOf = (host, port) => `http://${isIPv6(host) ? `[${host}]` : host}:${port}/`;

// Resolves with the server once it listens; its URL is server.url.
export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = resolve(dir);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request\n');
      return;
    }
    const name = path === '/' ? home : path.slice(1);
    if (!servedFiles.has(name)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const file = join(root, name);
    try {
      // a symbolic link may point anywhere: where it leads must be inside
      const real = await realpath(file);
      if (!real.startsWith((await realpath(root)) + sep)) {
        response.writeHead(403, { 'Content-Type': 'text/plain' }).end('forbidden\n');
        return;
      }
      const body = await readFile(real);
      response.writeHead(200, {
        'Content-Type': types[extname(name)],
        'Cache-Control': 'no-store',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const shown = host === '0.0.0.0' || host === '::' ? '127.0.0.1' : host;
      server.url = urlOf(shown, server.address().port);
      done(server);
    });
  });
}

// The addresses a server listening on host can be reached at: on every
// network of the machine when it listens on all of them, IPv4's for 0.0.0.0,
// IPv6's too for :: (which takes both). A link-local IPv6 address is left out:
// it needs a zone (%eth0), which a browser's address cannot hold.
export function addresses(host, port) {
  if (host !== '0.0.0.0' && host !== '::') return [urlOf(host, port)];
  const wanted = (entry) => !entry.internal && (entry.family === 'IPv4' ||
    (host === '::' && !/^fe80:/i.test(entry.address)));
  const found = [urlOf('127.0.0.1', port)];
  if (host === '::') found.push(urlOf('::1', port));
  for (const entries of Object.values(networkInterfaces())) {
    for (const entry of entries || []) if (wanted(entry)) found.push(urlOf(entry.address, port));
  }
  return found;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const dir = process.argv[2] || 'build-web';
  const host = process.argv[4] || '127.0.0.1';
  try {
    const server = await serve(dir, Number(process.argv[3] || 8000), host);
    const port = server.address().port;
    console.log(`serving ${dir} (Ctrl+C ends) at:`);
    for (const address of addresses(host, port)) console.log(`  ${address}`);
    console.log(`  (the high-resolution page: velmiran-svga.html)`);
  } catch (error) {
    console.error(`serve.mjs: cannot listen on ${host}:${process.argv[3] || 8000}: ${error.message}`);
    process.exit(1);
  }
}
