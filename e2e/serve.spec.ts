import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, request as httpRequest } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { expect, test } from "@playwright/test";
import { assets } from "./fixtures/kvilta.ts";

const startPage = "<title>Квилта — онлайн-редактор заявок на соревнования по плаванию</title>";

// path asked for → status, content type, a piece of the answer (the start page's title when it is
// the start page).
const lookups: [path: string, status: number, type: string, contains?: string][] = [
  ["/", 200, "text/html; charset=utf-8", startPage],
  ["/index.html", 200, "text/html; charset=utf-8", startPage],
  ["/?lesson=roster", 200, "text/html; charset=utf-8", startPage],
  ["/no/such/page", 200, "text/html; charset=utf-8", startPage],
  ["/assets/", 200, "text/html; charset=utf-8", startPage],
  [
    "/guide/",
    200,
    "text/html; charset=utf-8",
    "<title>Как подать заявку на плавание через LENEX .lxf — Квилта</title>",
  ],
  ["/guide", 200, "text/html; charset=utf-8", "<title>Как подать заявку на плавание через LENEX .lxf — Квилта</title>"],
  [
    "/guide/index.html",
    200,
    "text/html; charset=utf-8",
    "<title>Как подать заявку на плавание через LENEX .lxf — Квилта</title>",
  ],
  ["/formats/formats.css", 200, "text/css; charset=utf-8"],
  ["/help.js", 200, "text/javascript; charset=utf-8"],
  ["/site.webmanifest", 200, "application/manifest+json; charset=utf-8"],
  ["/robots.txt", 200, "text/plain; charset=utf-8"],
  ["/sitemap.xml", 200, "application/xml; charset=utf-8"],
  ["/brand-mark.svg", 200, "image/svg+xml"],
  [assets.startup, 200, "text/javascript; charset=utf-8"],
  [assets.sheetStyle, 200, "text/css; charset=utf-8"],
  [assets.coreWasm, 200, "application/wasm"],
  [assets.fonts[0], 200, "font/woff2"],
  ["/__build/site/asset-manifest.json", 200, "application/json; charset=utf-8", '"startup"'],
  ["/__build/no-such-file", 404, "text/plain; charset=utf-8"],
  // Only navigations fall back to the start page; a missing asset is missing.
  ["/x.js", 404, "text/plain; charset=utf-8"],
  ["/assets/index-00000000.js", 404, "text/plain; charset=utf-8"],
  ["/guide/no-such.css", 404, "text/plain; charset=utf-8"],
  ["/__fixtures/lenex/mytishchi-invite.lxf", 200, "application/zip"],
  // The site's own tests never ship.
  ["/sw.test.ts", 404, "text/plain; charset=utf-8"],
];

test.describe("static server", () => {
  for (const [path, status, type, contains] of lookups) {
    test(`${path} → ${status} ${type}`, async ({ request }) => {
      const response = await request.get(path);
      expect(response.status()).toBe(status);
      expect(response.headers()["content-type"]).toBe(type);
      if (contains) expect(await response.text()).toContain(contains);
    });
  }

  // Sent byte for byte: a browser or fetch would resolve the dot segments first.
  const escapes = [
    "/../package.json",
    "/%2e%2e/package.json",
    "/assets/..%2f..%2fpackage.json",
    "/__build/../package.json",
    "/%E0",
  ];
  for (const path of escapes) {
    test(`${path} is refused`, async ({ baseURL }) => {
      const { port } = new URL(baseURL!);
      const status = await new Promise<number>((resolve, reject) => {
        httpRequest({ host: "127.0.0.1", port, path }, (response) => {
          response.resume();
          resolve(response.statusCode!);
        })
          .on("error", reject)
          .end();
      });
      expect(status).toBe(400);
    });
  }

  test("only GET and HEAD", async ({ request }) => {
    expect((await request.post("/")).status()).toBe(405);
    const head = await request.head(assets.coreWasm);
    expect([head.status(), head.headers()["content-type"]]).toEqual([200, "application/wasm"]);
  });

  test("sends the desktop host's security policy, with the hashes of the page's inline scripts", async ({
    request,
  }) => {
    const page = await request.get("/");
    const html = await page.text();
    const inline = [...html.matchAll(/<script\b(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map(
      (m) => `'sha256-${createHash("sha256").update(m[1]).digest("base64")}'`,
    );
    expect(inline).toHaveLength(1);
    const policy = page.headers()["content-security-policy"];
    expect(policy).toMatch(/^default-src 'self'; .*script-src 'self' 'wasm-unsafe-eval'/);
    expect(policy.endsWith(`script-src 'self' 'wasm-unsafe-eval' ${inline[0]}`)).toBe(true);
    const asset = await request.get(assets.startup);
    expect(asset.headers()["content-security-policy"]).toMatch(/script-src 'self' 'wasm-unsafe-eval'$/);
  });
});

test.describe("static server caching", () => {
  test("hashed assets are immutable", async ({ request }) => {
    for (const path of [assets.startup, assets.coreWasm, assets.sheetStyle]) {
      expect((await request.get(path)).headers()["cache-control"], path).toBe("public, max-age=31536000, immutable");
    }
  });

  for (const path of ["/", "/guide/", "/sw.js", "/site.webmanifest"]) {
    test(`${path} is revalidated: 304 on a matching validator`, async ({ request }) => {
      const first = await request.get(path);
      const { etag, "last-modified": lastModified, "cache-control": cache } = first.headers();
      expect([first.status(), cache]).toEqual([200, "no-cache"]);
      expect(etag).toMatch(/^"[\w-]{22}"$/);
      const validators: Record<string, string>[] = [
        { "if-none-match": etag },
        { "if-none-match": `"other", ${etag}` },
        { "if-modified-since": lastModified },
      ];
      for (const headers of validators) {
        const again = await request.get(path, { headers });
        expect([again.status(), await again.text()], JSON.stringify(headers)).toEqual([304, ""]);
        expect(again.headers().etag).toBe(etag);
      }
      const changed = await request.get(path, { headers: { "if-none-match": '"0"' } });
      expect(changed.status()).toBe(200);
    });
  }
});

/** Status, headers and raw body bytes of a GET sent with exactly these headers. */
function rawGet(
  baseURL: string,
  path: string,
  headers: Record<string, string>,
): Promise<{ status: number; headers: Record<string, string | string[] | undefined>; body: Buffer }> {
  const { port } = new URL(baseURL);
  return new Promise((resolve, reject) => {
    httpRequest({ host: "127.0.0.1", port, path, headers }, (response) => {
      const parts: Buffer[] = [];
      response.on("data", (part: Buffer) => parts.push(part));
      response.on("end", () =>
        resolve({ status: response.statusCode!, headers: response.headers, body: Buffer.concat(parts) }),
      );
    })
      .on("error", reject)
      .end();
  });
}

const unpack: Record<string, (body: Buffer) => Buffer> = {
  br: (body) => brotliDecompressSync(body),
  gzip: (body) => gunzipSync(body),
  none: (body) => body,
};

test.describe("static server compression", () => {
  // Accept-Encoding → the coding sent.
  const choices: [accepted: string | null, sent: string][] = [
    ["gzip, deflate, br", "br"],
    ["gzip", "gzip"],
    ["br;q=0.5, gzip", "gzip"],
    ["br;q=0, gzip;q=0", "none"],
    ["identity", "none"],
    ["*", "br"],
    [null, "none"],
  ];
  for (const [accepted, sent] of choices) {
    test(`Accept-Encoding ${accepted ?? "absent"} → ${sent}`, async ({ baseURL }) => {
      const plain = readFileSync(new URL(`../build/e2e/site${assets.coreWasm}`, import.meta.url));
      const answer = await rawGet(baseURL!, assets.coreWasm, accepted === null ? {} : { "accept-encoding": accepted });
      expect([answer.status, answer.headers["content-encoding"] ?? "none", answer.headers.vary]).toEqual([
        200,
        sent,
        "Accept-Encoding",
      ]);
      expect(Number(answer.headers["content-length"])).toBe(answer.body.length);
      expect(unpack[sent](answer.body).equals(plain)).toBe(true);
    });
  }

  test("keeps the caching rules: assets immutable, pages revalidated by the ETag of the copy sent", async ({
    baseURL,
  }) => {
    const asset = await rawGet(baseURL!, assets.startup, { "accept-encoding": "br" });
    expect([asset.headers["content-encoding"], asset.headers["cache-control"]]).toEqual([
      "br",
      "public, max-age=31536000, immutable",
    ]);
    const br = await rawGet(baseURL!, "/", { "accept-encoding": "br" });
    const plain = await rawGet(baseURL!, "/", {});
    expect(unpack.br(br.body).equals(plain.body)).toBe(true);
    expect(br.headers.etag).not.toBe(plain.headers.etag);
    // The page's policy holds the hashes of its inline scripts whichever copy is sent.
    expect(br.headers["content-security-policy"]).toBe(plain.headers["content-security-policy"]);
    const again = await rawGet(baseURL!, "/", { "accept-encoding": "br", "if-none-match": String(br.headers.etag) });
    expect([again.status, again.headers.vary]).toEqual([304, "Accept-Encoding"]);
  });

  test("a file without compressed copies is sent as it is, without Vary", async ({ baseURL }) => {
    const icon = await rawGet(baseURL!, "/favicon-32.png", { "accept-encoding": "br, gzip" });
    expect([icon.status, icon.headers["content-encoding"], icon.headers.vary]).toEqual([200, undefined, undefined]);
  });
});

/** A free loopback port, found by binding to port 0. */
function freePort(): Promise<number> {
  return new Promise((resolve) => {
    const probe = createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

function get(port: number, path: string): Promise<number> {
  return new Promise((resolve, reject) => {
    httpRequest({ host: "127.0.0.1", port, path, timeout: 5000 }, (response) => {
      response.resume();
      response.on("end", () => resolve(response.statusCode!));
    })
      .on("timeout", () => reject(new Error(`${path} hung`)))
      .on("error", reject)
      .end();
  });
}

test.describe("static server failures", () => {
  let dir: string;
  let server: ChildProcess | undefined;
  test.beforeEach(() => {
    dir = mkdtempSync(join(tmpdir(), "kvilta-serve-"));
    writeFileSync(join(dir, "index.html"), "<!doctype html><title>start</title>");
  });
  test.afterEach(() => {
    server?.kill();
    rmSync(dir, { recursive: true, force: true });
  });

  async function serve(): Promise<number> {
    const port = await freePort();
    server = spawn("node", ["scripts/serve.mjs", dir, String(port)], { stdio: ["ignore", "ignore", "pipe"] });
    for (let tries = 0; ; tries++) {
      try {
        await get(port, "/");
        return port;
      } catch (error) {
        if (tries > 50) throw error;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  }

  test("a port in use is one sentence, without a stack trace", async ({ baseURL }) => {
    const { port } = new URL(baseURL!);
    const run = spawnSync("node", ["scripts/serve.mjs", "build/site", port], { encoding: "utf8", timeout: 10_000 });
    expect(run.status).toBe(1);
    expect(run.stderr).toBe(`Порт ${port} на 127.0.0.1 уже занят.\n`);
  });

  test("a special file is not served and does not hang the server", async () => {
    const port = await serve();
    spawnSync("mkfifo", [join(dir, "pipe.js")]);
    expect(await get(port, "/pipe.js")).toBe(404);
    expect(await get(port, "/")).toBe(200);
  });

  test("files replaced while they are requested: every request answered, the server stays up", async () => {
    const port = await serve();
    // Another process keeps writing and removing the file, as a rebuild does: a request may find
    // it gone, or growing while it is read.
    const churn = spawn("sh", ["-c", `while :; do head -c 20000 /dev/zero > '${dir}/a.js'; rm -f '${dir}/a.js'; done`]);
    try {
      for (let round = 0; round < 40; round++) {
        const statuses = await Promise.all(Array.from({ length: 25 }, () => get(port, "/a.js")));
        for (const status of statuses) expect([200, 404]).toContain(status);
      }
    } finally {
      churn.kill();
    }
    expect(server!.exitCode).toBeNull();
    expect(await get(port, "/")).toBe(200);
  });
});
