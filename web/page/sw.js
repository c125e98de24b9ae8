// The page's service worker: every file of one build kept in a cache
// named by that build's content hash, so that a visit after the first
// needs the network only for the browser's check for a new build (this
// file). The web build puts BUILD and FILES above this text (web-offline.mjs):
// a new build is a new sw.js, installed beside the old, and its cache
// replaces the old one's when it takes over.
/* global BUILD, FILES */
const CACHE = `tarvik-${BUILD}`;

self.addEventListener('install', (event) => {
  // Revalidated copies: a file the visit has just loaded costs a 304.
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES.map((name) => new Request(name, { cache: 'no-cache' })))),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith('tarvik-') && name !== CACHE) await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

// A page that runs no program asks a waiting build to take over at once
// when it is the only page open (page/offline.js), and reloads into it;
// other pages of the old build would otherwise load the new one's files.
// A waiting worker controls no page yet: the pages of the old build count
// only with includeUncontrolled.
self.addEventListener('message', (event) => {
  if (event.data !== 'take over') return;
  event.waitUntil(
    self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then((pages) => {
      const alone = pages.length <= 1;
      // The page shows whether the new build comes now or at a later visit.
      event.source?.postMessage(alone ? 'taking over' : 'waiting for other pages');
      if (alone) return self.skipWaiting();
    }),
  );
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      // The page at any address of its folder (?run=tarvgen and the like).
      const kept = request.mode === 'navigate' ? await cache.match('./') : await cache.match(request);
      return kept ?? fetch(request);
    })(),
  );
});
