// The page's service worker: the page and its files, cached under the build's version, so the
// game starts with no network once it has been opened. Written by the build, which fills in the
// version and the files.
"use strict";
const VERSION = "{{VERSION}}";
const FILES = {{FILES}};
const CACHE = "skypaw-page-" + VERSION;
const scope = new URL(self.registration.scope);
const own = new Set(FILES.map((file) => new URL(file, scope).href));
const page = new URL("./", scope).href;

self.addEventListener("install", (event) => {
  // The browser's cache already holds them from the visit that registered this worker.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll([...own])));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("skypaw-page-") && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Only the page's own files come from the cache. Everything else (the publisher's feeds,
// pictures, consent and adverts) goes to the network as if this worker were not here: the game
// keeps its own caps, file cache and offline behaviour for those.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  let key = "";
  if (request.mode === "navigate" &&
      (url.pathname === scope.pathname || url.pathname === scope.pathname + "index.html")) {
    key = page;  // whatever the query, the page is the same
  } else if (own.has(url.href)) {
    key = url.href;
  }
  if (!key) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(key))
    .then((hit) => hit || fetch(request)));
});
