import { request as httpRequest } from "node:http";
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
  ["/guide/", 200, "text/html; charset=utf-8", "<h1>Руководство</h1>"],
  ["/guide", 200, "text/html; charset=utf-8", "<h1>Руководство</h1>"],
  ["/guide/index.html", 200, "text/html; charset=utf-8", "<h1>Руководство</h1>"],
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
  ["/__fixtures/lenex/mytishchi-invite.lxf", 200, "application/zip"],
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
  const escapes = ["/../package.json", "/%2e%2e/package.json", "/assets/..%2f..%2fpackage.json", "/__build/../package.json", "/%E0"];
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
});
