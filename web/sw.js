// The service worker of a served page: it keeps the pages and what they load,
// so that they open again without the server (a class's laptop taken home).
// Every request of the folder is answered from the server while it answers,
// and the answer kept; without it, from what was kept. Written relative to
// its own address, so that it works from whatever folder serves it.
const kept = 'velmiran';
const files = ['./', 'velmiran.html', 'velmiran-svga.html', 'velmiran.webmanifest',
  'velmiran-svga.webmanifest', 'velmiran.svg', 'velmiran-256.png'];

// One file a server lacks (a school's that was given one page) keeps none of
// the others from being kept.
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kept)
    .then((cache) => Promise.all(files.map((file) => cache.add(file).catch(() => {}))))
    .then(() => self.skipWaiting()));
});

// The page that registered it is kept from its first visit on.
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// An address's query is the page's state, not another page: kept once.
function keyOf(request) {
  const url = new URL(request.url);
  url.search = '';
  return url.href;
}

async function fromServerOrKept(request) {
  const cache = await caches.open(kept);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(keyOf(request), response.clone());
    return response;
  } catch (error) {
    const answer = await cache.match(keyOf(request));
    if (answer) return answer;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  event.respondWith(fromServerOrKept(request));
});
