#!/usr/bin/env node
// Serves a built site on 127.0.0.1 the way the desktop host serves its embedded files:
//   node scripts/serve.mjs ROOT PORT [--mount /PREFIX/=DIR ...]
// A request answers with the first file that exists of: the path, the path + ".html", the path's
// "index.html", and, for the site root only, "/index.html" (so unknown addresses show the interface).
// Mounts serve further folders under a prefix, without that last fallback.
import { createReadStream } from "node:fs";
import { stat } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, resolve, sep } from "node:path";

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json; charset=utf-8",
  ".webmanifest": "application/manifest+json; charset=utf-8",
  ".wasm": "application/wasm",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".txt": "text/plain; charset=utf-8",
  ".xml": "application/xml; charset=utf-8",
  ".lef": "application/xml",
  ".lxf": "application/zip",
  ".zip": "application/zip",
};

function parseArguments(argv) {
  const [root, port, ...rest] = argv;
  const mounts = [];
  for (let i = 0; i < rest.length; i += 2) {
    const match = rest[i] === "--mount" && /^(\/(?:.*\/)?)=(.+)$/.exec(rest[i + 1] ?? "");
    if (!match) return null;
    mounts.push({ prefix: match[1], dir: resolve(match[2]), fallback: false });
  }
  if (!root || !/^\d+$/.test(port ?? "")) return null;
  // Longest prefix first, the site itself last.
  mounts.sort((a, b) => b.prefix.length - a.prefix.length);
  mounts.push({ prefix: "/", dir: resolve(root), fallback: true });
  return { port: Number(port), mounts };
}

async function isFile(path) {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

/** The file answering a decoded path inside a mount, or null. */
async function lookup(mount, relative) {
  const base = relative.replace(/\/+$/, "");
  const candidates = base === "" ? ["index.html"] : [base, `${base}.html`, `${base}/index.html`];
  if (mount.fallback) candidates.push("index.html");
  for (const candidate of candidates) {
    const path = join(mount.dir, candidate);
    if (path !== mount.dir && !path.startsWith(mount.dir + sep)) return null;
    if (await isFile(path)) return path;
  }
  return null;
}

function fail(response, status) {
  response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
  response.end(`${status}\n`);
}

const options = parseArguments(process.argv.slice(2));
if (!options) {
  console.error("usage: node scripts/serve.mjs ROOT PORT [--mount /PREFIX/=DIR ...]");
  process.exit(2);
}

createServer(async (request, response) => {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.setHeader("Allow", "GET, HEAD");
    return fail(response, 405);
  }
  // The raw path, decoded once; dot segments are refused rather than resolved.
  const raw = (request.url ?? "").split(/[?#]/, 1)[0];
  let path;
  try {
    path = decodeURIComponent(raw);
  } catch {
    return fail(response, 400);
  }
  if (!path.startsWith("/") || /[\0\\]/.test(path) || path.split("/").includes("..")) return fail(response, 400);
  const mount = options.mounts.find((m) => path.startsWith(m.prefix));
  const file = await lookup(mount, path.slice(mount.prefix.length));
  if (!file) return fail(response, 404);
  const info = await stat(file);
  response.writeHead(200, {
    "Content-Type": contentTypes[extname(file).toLowerCase()] ?? "application/octet-stream",
    "Content-Length": info.size,
    "Cache-Control": "no-cache",
    "X-Content-Type-Options": "nosniff",
  });
  if (request.method === "HEAD") return response.end();
  createReadStream(file)
    .on("error", () => response.destroy())
    .pipe(response);
}).listen(options.port, "127.0.0.1");
