// A static file server for trying the page, serving a class and the tests:
// node web/serve.mjs [DIR] [PORT] [HOST] serves DIR (build-web) on HOST
// (127.0.0.1; 0.0.0.0 for the room's network) until interrupted. / is the
// standard page; nothing outside DIR is served.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { networkInterfaces } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// The page a bare address gives.
const home = 'velmiran.html';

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
    const file = normalize(join(root, path === '/' ? home : path));
    if (!file.startsWith(root + sep) || path.includes('\0')) {
      response.writeHead(403, { 'Content-Type': 'text/plain' }).end('forbidden\n');
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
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
      server.url = `http://${shown.includes(':') ? `[${shown}]` : shown}:${server.address().port}/`;
      done(server);
    });
  });
}

// The addresses a server listening on host can be reached at: on every
// network of the machine when it listens on all of them.
export function addresses(host, port) {
  if (host !== '0.0.0.0') return [`http://${host}:${port}/`];
  const found = [`http://127.0.0.1:${port}/`];
  for (const entries of Object.values(networkInterfaces())) {
    for (const entry of entries || []) {
      if (entry.family === 'IPv4' && !entry.internal) found.push(`http://${entry.address}:${port}/`);
    }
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
