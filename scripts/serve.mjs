#!/usr/bin/env node
// Serves a built site on 127.0.0.1 the way the desktop host serves its embedded files:
//   node scripts/serve.mjs ROOT PORT [--mount /PREFIX/=DIR ...]
// A request answers with the first file that exists of: the path, the path + ".html", the path's
// "index.html", and, for a navigation inside the site root (a last segment without an extension),
// "/index.html", so unknown addresses show the interface while a missing asset is a 404.
// Mounts serve further folders under a prefix, without that last fallback.
// Every answer carries the desktop host's content security policy (src/host/config.hpp) with the
// hashes of the page's inline scripts. Hashed assets (/assets/) are cached for good; everything
// else is revalidated by its ETag (a hash of the bytes sent) and Last-Modified.
// A file with compressed copies beside it (NAME.br, NAME.gz: scripts/compress.mjs) is sent as the
// copy the request's Accept-Encoding prefers, Brotli before gzip before the file itself at equal
// weight, with Content-Encoding and Vary: Accept-Encoding.
import { createHash } from "node:crypto";
import { constants, readFileSync } from "node:fs";
import { open, readFile } from "node:fs/promises";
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

const immutable = "public, max-age=31536000, immutable";

/** The host's release policy, read from its one home, as the host renders it. */
function hostPolicy() {
  const config = readFileSync(new URL("../src/host/config.hpp", import.meta.url), "utf8");
  const release = /\.release\{\{([\s\S]*?)\}\},/.exec(config);
  const directives = [...(release?.[1] ?? "").matchAll(/\{"([a-z-]+)", "([^"]*)"\}/g)].map((m) => `${m[1]} ${m[2]}`);
  if (directives.length === 0 || !directives.at(-1).startsWith("script-src ")) {
    throw new Error("src/host/config.hpp: no release policy ending in script-src");
  }
  return directives.join("; ");
}

/** 'sha256-…' of each inline script block of a page, as the host's embedding step records them. */
function inlineScriptHashes(html) {
  return [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script/gi)]
    .filter((m) => !/(^|\s)src\s*=/i.test(m[1]))
    .map((m) => `'sha256-${createHash("sha256").update(m[2]).digest("base64")}'`);
}

function parseArguments(argv) {
  const [root, port, ...rest] = argv;
  const mounts = [];
  for (let i = 0; i < rest.length; i += 2) {
    const match = rest[i] === "--mount" && /^(\/(?:.*\/)?)=(.+)$/.exec(rest[i + 1] ?? "");
    if (!match) return null;
    mounts.push({ prefix: match[1], dir: resolve(match[2]), site: false });
  }
  if (!root || !/^\d+$/.test(port ?? "")) return null;
  // Longest prefix first, the site itself last.
  mounts.sort((a, b) => b.prefix.length - a.prefix.length);
  mounts.push({ prefix: "/", dir: resolve(root), site: true });
  return { port: Number(port), mounts };
}

/**
 * The regular file at `path`, open, with its details, or null. The file is opened once and read
 * from that handle, so it cannot vanish between the look and the read; a FIFO is opened without
 * waiting for a writer and then passed over.
 */
async function openFile(path) {
  let handle;
  try {
    handle = await open(path, constants.O_RDONLY | constants.O_NONBLOCK);
  } catch {
    return null;
  }
  const info = await handle.stat().catch(() => null);
  if (info?.isFile()) return { handle, info, path };
  await handle.close();
  return null;
}

/** The open regular file answering a decoded path inside a mount, or null. */
async function lookup(mount, relative) {
  const base = relative.replace(/\/+$/, "");
  const candidates = base === "" ? ["index.html"] : [base, `${base}.html`, `${base}/index.html`];
  if (mount.site && !extname(base.slice(base.lastIndexOf("/") + 1))) candidates.push("index.html");
  for (const candidate of candidates) {
    const path = join(mount.dir, candidate);
    if (path !== mount.dir && !path.startsWith(mount.dir + sep)) return null;
    const found = await openFile(path);
    if (found) return found;
  }
  return null;
}

const encodings = [
  { name: "br", suffix: ".br" },
  { name: "gzip", suffix: ".gz" },
];

/** Weight of each coding the request accepts (RFC 9110 12.5.3); "identity" is acceptable unless refused. */
function acceptedWeights(header) {
  const weights = new Map();
  for (const part of (header ?? "").split(",")) {
    const [coding, ...params] = part.trim().toLowerCase().split(";");
    if (!coding) continue;
    const q = params.map((p) => /^\s*q\s*=\s*([\d.]+)\s*$/.exec(p)).find(Boolean);
    weights.set(coding, q ? Number(q[1]) : 1);
  }
  return (coding) => weights.get(coding) ?? weights.get("*") ?? (coding === "identity" ? 1 : 0);
}

/**
 * The copy of `found` to send: its compressed copy that the request accepts with the highest
 * weight, or the file itself. `varies`: the file has copies, so the answer depends on the header.
 */
async function chooseCopy(request, found) {
  const weight = acceptedWeights(request.headers["accept-encoding"]);
  let best = { ...found, encoding: null, weight: weight("identity") };
  let varies = false;
  for (const { name, suffix } of encodings) {
    const copy = await openFile(found.path + suffix);
    if (!copy) continue;
    varies = true;
    // At equal weight a copy goes before the file itself, and Brotli, looked at first, before gzip.
    const better = best.encoding ? weight(name) > best.weight : weight(name) >= best.weight;
    if (weight(name) > 0 && better) {
      if (best.encoding) await best.handle.close();
      best = { ...copy, encoding: name, weight: weight(name) };
    } else {
      await copy.handle.close();
    }
  }
  if (best.encoding) await found.handle.close();
  return { chosen: best, varies };
}

function fail(response, status, headers = {}) {
  response.writeHead(status, {
    ...headers,
    "Content-Type": "text/plain; charset=utf-8",
    "Content-Security-Policy": policy,
    "X-Content-Type-Options": "nosniff",
  });
  response.end(`${status}\n`);
}

/** Whether the request's validators match the file's: then it gets 304. */
function unchanged(request, etag, modified) {
  const tags = request.headers["if-none-match"];
  if (tags !== undefined) return tags.split(",").some((tag) => tag.trim() === etag || tag.trim() === "*");
  const since = Date.parse(request.headers["if-modified-since"] ?? "");
  return !Number.isNaN(since) && Math.floor(modified / 1000) * 1000 <= since;
}

async function answer(request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") return fail(response, 405, { Allow: "GET, HEAD" });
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
  const found = await lookup(mount, path.slice(mount.prefix.length));
  if (!found) return fail(response, 404);
  const { info } = found;
  const { chosen, varies } = await chooseCopy(request, found);
  const { handle } = chosen;
  let body;
  try {
    // Read whole, so that the length sent is the length read even while the file is rewritten.
    body = await handle.readFile();
  } finally {
    await handle.close().catch(() => {});
  }
  const type = contentTypes[extname(found.path).toLowerCase()] ?? "application/octet-stream";
  const headers = { "Content-Type": type, "X-Content-Type-Options": "nosniff", "Content-Security-Policy": policy };
  if (chosen.encoding) headers["Content-Encoding"] = chosen.encoding;
  if (varies) headers.Vary = "Accept-Encoding";
  if (type.startsWith("text/html")) {
    const page = chosen.encoding ? await readFile(found.path, "utf8") : body.toString("utf8");
    headers["Content-Security-Policy"] = [policy, ...inlineScriptHashes(page)].join(" ");
  }
  if (mount.site && path.startsWith("/assets/")) {
    headers["Cache-Control"] = immutable;
  } else {
    headers["Cache-Control"] = "no-cache";
    headers.ETag = `"${createHash("sha256").update(body).digest("base64url").slice(0, 22)}"`;
    headers["Last-Modified"] = info.mtime.toUTCString();
    if (unchanged(request, headers.ETag, info.mtimeMs)) {
      response.writeHead(304, headers);
      return response.end();
    }
  }
  response.writeHead(200, { ...headers, "Content-Length": body.length });
  return response.end(request.method === "HEAD" ? undefined : body);
}

const options = parseArguments(process.argv.slice(2));
if (!options) {
  console.error("usage: node scripts/serve.mjs ROOT PORT [--mount /PREFIX/=DIR ...]");
  process.exit(2);
}
const policy = hostPolicy();

createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) fail(response, 500);
    else response.destroy();
  });
})
  .on("error", (error) => {
    console.error(
      error.code === "EADDRINUSE"
        ? `Порт ${options.port} на 127.0.0.1 уже занят.`
        : `Не удалось открыть порт ${options.port} на 127.0.0.1: ${error.code ?? error.message}.`,
    );
    process.exit(1);
  })
  .listen(options.port, "127.0.0.1");
