// The page's service worker: it keeps every file of one build of the page, so
// that the page plays without the server, and answers the page's requests from
// that build alone. A new build has a new worker with its own set of files; it
// takes over when the page asks it to, before the page loads the game, and
// then drops the old set, so a page never mixes files of two builds.
// web/make-offline.js writes the build's `version` and `files` (name and
// SHA-256 of each) in front of this file.
'use strict';

const cacheName = 'chess-' + version;
const cachePrefix = 'chess-';

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Each file as this build has it: a file that changed on the server since this
// worker was written belongs to another build, and the install fails (the
// browser tries again with the next worker it finds).
async function keep(cache, [name, sha256]) {
  const response = await fetch(new Request(name, { cache: 'no-cache' }));
  if (!response.ok) throw new Error(`${name}: ${response.status}`);
  const body = await response.clone().arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== sha256)
    throw new Error(`${name} is not the file of this build`);
  await cache.put(name, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    await caches.delete(cacheName);  // what a failed install left
    const cache = await caches.open(cacheName);
    try {
      await Promise.all(files.map((file) => keep(cache, file)));
    } catch (error) {
      await caches.delete(cacheName);
      throw error;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

const kept = new Set(files.map(([name]) => name));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!kept.has(name)) return;
  // caches.match with the cache's name never makes a cache again that a
  // newer worker has just dropped.
  event.respondWith((async () => (await caches.match(name, { cacheName })) || fetch(request))());
});
