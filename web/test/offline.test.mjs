// The page served as a class meets it: installable (a manifest the browser
// accepts), every request answered, and kept by its service worker, so that
// it opens again with the server stopped; opened from a file, none of that.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  assertSamePixels, comparePixels, fileUrl, launch, nativeScreen, openPage, webBuild,
} from './harness.mjs';
import { serve } from '../serve.mjs';

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The server, with every answer it gave (path and status).
async function servedAndAnswers() {
  const server = await serve(webBuild);
  const answers = [];
  server.on('request', (request, response) => {
    response.on('finish', () => answers.push(`${response.statusCode} ${request.url}`));
  });
  return { server, answers };
}

test('served, the page links a manifest the browser takes and asks for nothing that fails', async () => {
  const { server, answers } = await servedAndAnswers();
  try {
    for (const program of ['velmiran', 'velmiran-svga']) {
      const page = await openPage(browser.context, `${server.url}${program}.html`);
      const failed = [];
      page.on('requestfailed', (request) => failed.push(request.url()));
      // the worker has kept the files, and answers the page's requests
      await page.waitForFunction(() => navigator.serviceWorker?.controller);
      const cdp = await page.context().newCDPSession(page);
      const manifest = await cdp.send('Page.getAppManifest');
      assert.equal(manifest.url, `${server.url}${program}.webmanifest`);
      assert.deepEqual(manifest.errors, []);
      const data = JSON.parse(manifest.data);
      assert.equal(data.name, program);
      assert.equal(new URL(data.start_url, manifest.url).href, `${server.url}${program}.html`);
      for (const icon of data.icons) {
        const url = new URL(icon.src, manifest.url).href;
        assert.equal(await page.evaluate(async (at) => (await fetch(at)).status, url), 200, url);
      }
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const icon = await page.getAttribute('link[rel="icon"]', 'href');
      assert.match(icon, /^data:image\/svg\+xml;base64,/);
      assert.match(Buffer.from(icon.split(',')[1], 'base64').toString(), /^<svg /);
      assert.deepEqual(failed, []);
      assert.deepEqual(page.problems, []);
      await page.close();
    }
    assert.deepEqual(answers.filter((answer) => !answer.startsWith('200 ')), []);
    assert.ok(!answers.some((answer) => /favicon/.test(answer)), answers.join(', '));
  } finally {
    server.close();
  }
});

// A school's static server, which knows nothing of the pages: the build
// folder's files in a folder of its own, and no page for the folder itself.
async function schoolServer() {
  const folder = '/maths/velmiran/';
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.svg': 'image/svg+xml',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
  const server = createServer(async (request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    const name = pathname.slice(folder.length);
    try {
      if (!pathname.startsWith(folder) || !/^[\w-]+\.\w+$/.test(name)) throw new Error('no such file');
      const body = await readFile(join(webBuild, name));
      response.writeHead(200, { 'Content-Type': types[extname(name)] || 'text/plain' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  server.url = `http://127.0.0.1:${server.address().port}${folder}`;
  return server;
}

for (const [where, start] of [['make web-serve', async () => (await servedAndAnswers()).server],
  ["a school's server, in a folder", schoolServer]]) {
  test(`after one visit the service worker opens both pages with ${where} stopped`, async () => {
    const server = await start();
    const link = `${server.url}velmiran.html?c=-0.5,0.25&st=-8&n=20`;
    const keys = '* c:-0.5,0.25 s*20';
    const first = await openPage(browser.context, link);
    await first.waitForFunction(() => navigator.serviceWorker?.controller);
    await first.close();
    server.closeAllConnections();
    await new Promise((done) => server.close(done));

    const page = await openPage(browser.context, link);
    assertSamePixels(await comparePixels(page, nativeScreen('velmiran', keys).png, null, 'screen', 5000),
      'the kept page');
    assert.deepEqual(page.problems, []);
    await page.close();
    const svga = await openPage(browser.context, `${server.url}velmiran-svga.html`);
    assertSamePixels(await comparePixels(svga, nativeScreen('velmiran-svga', '').png, null, 'screen', 5000),
      'the other page, never visited');
    await svga.close();
  });
}

test('opened from a file the page registers nothing and links no manifest', async () => {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    window.registered = 0;
    if (window.ServiceWorkerContainer) {
      ServiceWorkerContainer.prototype.register = () => {
        registered++;
        return new Promise(() => {});
      };
    }
  });
  await page.goto(fileUrl('velmiran'));
  await page.waitForFunction(() => window.velmiranPage && velmiranPage.frames > 0);
  const seen = await page.evaluate(() => ({
    registered,
    manifest: document.querySelectorAll('link[rel="manifest"]').length,
    icon: document.querySelector('link[rel="icon"]').href.slice(0, 26),
  }));
  assert.deepEqual(seen, { registered: 0, manifest: 0, icon: 'data:image/svg+xml;base64,' });
  await page.close();
});
