// web/serve.mjs as a class network meets it: the addresses it names open in
// a browser, and it serves the pages and what they load, nothing else.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { webBuild } from './harness.mjs';
import { addresses, serve } from '../serve.mjs';

const get = (url, path = '/') => new Promise((done, fail) => {
  const request = httpRequest(url, { path }, (response) => {
    let body = '';
    response.on('data', (chunk) => (body += chunk));
    response.on('end', () => done({ status: response.statusCode, body }));
  });
  request.on('error', fail);
  request.end();
});

async function serving(dir, host, use) {
  const server = await serve(dir, 0, host);
  try {
    await use(server, server.address().port);
  } finally {
    server.close();
  }
}

describe('the addresses', () => {
  test('an IPv6 host is written in brackets, and opens', () => serving(webBuild, '::1', async (server, port) => {
    assert.equal(server.url, `http://[::1]:${port}/`);
    assert.deepEqual(addresses('::1', port), [`http://[::1]:${port}/`]);
    assert.equal((await get(server.url)).status, 200);
  }));

  test(':: names every address of the machine, as 0.0.0.0 does its IPv4 ones', () => serving(webBuild, '::', async (server, port) => {
    const named = addresses('::', port);
    for (const address of [`http://[::1]:${port}/`, ...addresses('0.0.0.0', port)])
      assert.ok(named.includes(address), `${address} among ${named}`);
    for (const address of named) {
      // link-local addresses need a zone, which no browser's address can hold
      assert.doesNotMatch(address, /\[fe80:/i);
      assert.equal(new URL(address).port, String(port), address);
      assert.equal((await get(address)).status, 200, address);
    }
  }));
});

describe('what is served', () => {
  test('the pages, and no build file beside them', () => serving(webBuild, '127.0.0.1', async (server) => {
    for (const path of ['/', '/velmiran.html', '/velmiran-svga.html'])
      assert.equal((await get(server.url, path)).status, 200, path);
    for (const path of ['/CMakeCache.txt', '/Makefile', '/cmake_install.cmake', '/velmiran-node.js',
      '/velmiran-page.js', '/CMakeFiles/CMakeOutput.log', '/web/velmiran-page.js']) {
      const refused = await get(server.url, path);
      assert.equal(refused.status, 404, path);
      assert.doesNotMatch(refused.body, /CMAKE|velmiran/i, path);
    }
  }));

  test('a symbolic link out of the folder is refused, one within it followed', async () => {
    const outside = mkdtempSync(join(tmpdir(), 'velmiran-serve-'));
    try {
      const dir = join(outside, 'pages');
      const secret = join(outside, 'secret.html');
      writeFileSync(secret, 'secret');
      mkdirSync(dir);
      writeFileSync(join(dir, 'velmiran.html'), '<title>velmiran</title>');
      symlinkSync(secret, join(dir, 'velmiran-svga.html'));
      await serving(dir, '127.0.0.1', async (server) => {
        const refused = await get(server.url, '/velmiran-svga.html');
        assert.equal(refused.status, 403);
        assert.doesNotMatch(refused.body, /secret/);
      });
      rmSync(join(dir, 'velmiran-svga.html'));
      symlinkSync('velmiran.html', join(dir, 'velmiran-svga.html'));
      await serving(dir, '127.0.0.1', async (server) => {
        assert.deepEqual(await get(server.url, '/velmiran-svga.html'), { status: 200, body: '<title>velmiran</title>' });
      });
    } finally {
      rmSync(outside, { recursive: true, force: true });
    }
  });
});
