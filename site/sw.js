// Offline cache worker: keeps the site's files of one release and answers the site's own requests
// from them when the network fails. The build puts in the release tag and the built asset names.
const cacheName = "kvilta-" + "__RELEASE_TAG__";

const paths = [
  "/",
  "/site.webmanifest",
  "/brand-mark.svg",
  "/icon-192.png",
  "/icon-512.png",
  "/desktop/index.html",
  "/desktop/desktop.css",
  "/help.css",
  "/help.js",
  "/guide/index.html",
  "/guide/guide.css",
  "/formats/index.html",
  "/formats/formats.css",
  /* __BUILT_ASSETS__ */
];
const kept = new Set(paths);

// Help pages are asked for by their folder and kept as their index file.
const pages = {
  "/guide/": "/guide/index.html",
  "/formats/": "/formats/index.html",
  "/desktop/": "/desktop/index.html",
};

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(cacheName).then((cache) => cache.addAll(paths.map((path) => new Request(path, { cache: "reload" })))),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(
        names.filter((name) => name.startsWith("kvilta-") && name !== cacheName).map((name) => caches.delete(name)),
      );
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const path = pages[url.pathname] ?? url.pathname;
  if (!kept.has(path)) return;
  event.respondWith(answer(request, path));
});

async function answer(request, path) {
  const cache = await caches.open(cacheName);
  const cached = await cache.match(path);
  // Hashed build files never change under one name.
  if (cached && path.startsWith("/assets/")) return cached;
  let response;
  try {
    response = await fetch(request);
  } catch (error) {
    if (cached) return cached;
    throw error;
  }
  return response.ok || !cached ? response : cached;
}
