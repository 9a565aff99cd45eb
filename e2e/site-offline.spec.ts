// The offline worker in Chromium and the web-app manifest. The start-up code registers the worker
// only over https, so these tests register "/sw.js" from the page themselves; 127.0.0.1 is a
// secure context for Chromium. Each test serves the built site from a server of its own, which
// it can stop (the network gone), make answer 500, or hand a new release.
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, test, type Browser, type Page } from "@playwright/test";
import { assets, waitForEditor } from "./fixtures/kvilta.ts";
import { loadCore } from "../build/wasm/lenex-core.mjs";
import { byEvent, chooseFile, club, download, inviteLoaded, invitePath, notice, typeTime } from "./fixtures/sheet.ts";

const builtSite = fileURLToPath(new URL("../build/e2e/site/", import.meta.url));
const startTitle = "Квилта — онлайн-редактор заявок на соревнования по плаванию";
const types: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

/** The site in `root` on a free port; `answer` may take over a path. */
async function serveSite(root: string) {
  const site = {
    answer: (_path: string): { status: number; body: string } | undefined => undefined,
    url: "",
    close: async () => {},
  };
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? "/", "http://site").pathname);
    const taken = site.answer(path);
    if (taken) {
      response.writeHead(taken.status, { "Content-Type": "text/html; charset=utf-8" });
      return response.end(taken.body);
    }
    const file = join(root, path.endsWith("/") ? `${path}index.html` : path);
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        "Content-Type": types[extname(file)] ?? "application/octet-stream",
        "Cache-Control": "no-cache",
      });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  site.url = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  site.close = () =>
    new Promise((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    });
  return site;
}

/** Registers the worker and waits until it controls the page. */
const registerWorker = (page: Page) =>
  page.evaluate(async () => {
    const controlled = new Promise((resolve) =>
      navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }),
    );
    await navigator.serviceWorker.register("/sw.js");
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) await controlled;
  });

/** A context on the site; the help pages' web font stays off the network. */
async function siteContext(browser: Browser, site: { url: string }) {
  const context = await browser.newContext({ baseURL: site.url });
  await context.route(/^https?:\/\/(?!127\.0\.0\.1[:/])/, (route) => route.abort());
  return context;
}

const cacheNames = (page: Page) => page.evaluate(() => caches.keys());

test.describe("offline cache worker", () => {
  test("after one visit the editor, a lesson and the guide open offline, and a real invitation opens and exports", async ({
    browser,
  }) => {
    const site = await serveSite(builtSite);
    const context = await siteContext(browser, site);
    const page = await context.newPage();
    await page.goto("/");
    await registerWorker(page);
    await context.setOffline(true);
    await site.close();

    for (const [path, title] of [
      ["/", startTitle],
      ["/?lesson=roster", startTitle],
      ["/guide/", "Как подать заявку на плавание через LENEX .lxf — Квилта"],
      ["/guide/index.html", "Как подать заявку на плавание через LENEX .lxf — Квилта"],
      ["/desktop/", "Квилта для Windows — состав команды и результаты пловцов"],
    ]) {
      const response = await page.goto(path);
      expect(response?.fromServiceWorker(), path).toBe(true);
      await expect(page).toHaveTitle(title);
    }
    await page.getByRole("link", { name: "Открыть редактор →" }).click();
    await waitForEditor(page);
    await chooseFile(page, invitePath);
    await expect(notice(page)).toHaveText(inviteLoaded);
    await club(page, "Дельфин", [
      { lastName: "Соколова", firstName: "Анна", birthDigits: "12072014", gender: "Женский" },
    ]);
    await byEvent(page).getByRole("button", { name: "Заявить Соколова Анна на 50 м Баттерфляй №1" }).click();
    await typeTime(page, "Время Соколова Анна 50 м Баттерфляй", "3421");
    const saved = await download(page);
    await expect(notice(page)).toHaveText("Файл заявки .lxf подготовлен");
    const meet = await (await loadCore()).openLenexFile(saved, "entries");
    expect(meet.clubs.map((c) => c.athletes.map((a) => [a.lastName, a.entries.map((e) => e.entryTime)]))).toEqual([
      [["Соколова", ["00:34.21"]]],
    ]);
    // The team section, first opened offline: its code from the cache, its database in the browser.
    await page.getByRole("navigation", { name: "Разделы" }).getByRole("button", { name: "Команда" }).click();
    await expect(page.getByRole("button", { name: "Загрузить состав" })).toBeVisible();
    await context.close();
  });

  test("a server error for the start page shows the cached copy", async ({ browser }) => {
    const site = await serveSite(builtSite);
    const context = await siteContext(browser, site);
    const page = await context.newPage();
    await page.goto("/");
    await registerWorker(page);
    site.answer = (path) => (path === "/" || path === "/index.html" ? { status: 500, body: "500" } : undefined);

    const response = await page.goto("/");
    expect(response?.status()).toBe(200);
    await expect(page).toHaveTitle(startTitle);
    await waitForEditor(page);
    // A path the worker does not keep gets the server's own answer.
    site.answer = () => ({ status: 500, body: "Ошибка сервера" });
    expect((await page.goto("/sitemap.xml"))?.status()).toBe(500);
    await context.close();
    await site.close();
  });

  test("a new release's worker takes over once the old pages are gone and removes the old cache", async ({
    browser,
  }) => {
    const root = mkdtempSync(join(tmpdir(), "kvilta-release-"));
    cpSync(builtSite, root, { recursive: true });
    const site = await serveSite(root);
    const context = await siteContext(browser, site);
    try {
      const page = await context.newPage();
      await page.goto("/");
      await registerWorker(page);
      const [first] = await cacheNames(page);
      expect(first).toMatch(/^kvilta-[0-9a-f]{16}$/);

      // What a new build changes: the release tag.
      const worker = join(root, "sw.js");
      const second = "kvilta-00000000000000ff";
      writeFileSync(
        worker,
        readFileSync(worker, "utf8").replace(first.slice("kvilta-".length), second.slice("kvilta-".length)),
      );
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration!.update();
        const waiting = registration!.installing ?? registration!.waiting;
        if (waiting && waiting.state !== "installed") {
          await new Promise((resolve) =>
            waiting.addEventListener("statechange", () => waiting.state === "installed" && resolve(null)),
          );
        }
      });
      // An open page keeps the old worker and its cache.
      expect((await cacheNames(page)).sort()).toEqual([first, second].sort());

      await page.close();
      const next = await context.newPage();
      await next.goto("/");
      await expect.poll(() => cacheNames(next)).toEqual([second]);
      expect(await next.evaluate(() => navigator.serviceWorker.controller?.scriptURL)).toBe(`${site.url}/sw.js`);
    } finally {
      await context.close();
      await site.close();
      rmSync(root, { recursive: true, force: true });
    }
  });
});

test("the built worker lists the site's files and every built asset, under a tag of its own build", () => {
  const tagOf = (text: string) => /const cacheName = "kvilta-" \+ "([0-9a-f]{16})";/.exec(text)?.[1];
  const listOf = (text: string) =>
    [.../const paths = \[([\s\S]*?)\];/.exec(text)![1].matchAll(/"([^"]+)"/g)].map((m) => m[1]);
  const e2eWorker = readFileSync(join(builtSite, "sw.js"), "utf8");
  const siteWorker = readFileSync(fileURLToPath(new URL("../build/site/sw.js", import.meta.url)), "utf8");
  const paths = listOf(e2eWorker);
  // The site's own files as the source lists them, then the built assets.
  const own = listOf(readFileSync(fileURLToPath(new URL("../site/sw.js", import.meta.url)), "utf8"));
  expect(own).toHaveLength(13);
  expect(paths.slice(0, 13)).toEqual(own);
  // The server's compressed copies (NAME.br, NAME.gz) are not assets of their own.
  const built = readdirSync(join(builtSite, "assets"))
    .filter((name) => !/\.(br|gz)$/.test(name))
    .map((name) => `/assets/${name}`);
  expect(paths.slice(13).sort()).toEqual(built.sort());
  expect(paths).toContain(assets.coreWasm);
  expect(paths.slice(13, 22)).toEqual(
    ["startup", "legacy", "legacyStyle", "core", "coreWasm", "sheet", "sheetStyle", "team", "teamStyle"].map(
      (role) => assets[role],
    ),
  );
  // Two builds, two releases.
  expect(tagOf(e2eWorker)).toBeDefined();
  expect(tagOf(siteWorker)).toBeDefined();
  expect(tagOf(e2eWorker)).not.toBe(tagOf(siteWorker));
});

test("the web-app manifest is valid: names, icons at their sizes, LENEX file handlers, start in scope", async ({
  page,
  request,
}) => {
  await page.goto("/");
  expect(await page.locator("link[rel=manifest]").getAttribute("href")).toBe("/site.webmanifest");
  // Chromium's own reading of the manifest: no errors, the names, the start inside the scope.
  const cdp = await page.context().newCDPSession(page);
  const { errors, manifest: read } = (await cdp.send("Page.getAppManifest")) as unknown as {
    errors: { message: string }[];
    manifest: { name: string; shortName?: string; startUrl: string; scope: string; icons: { url: string }[] };
  };
  expect(errors).toEqual([]);
  expect(read.name).toBe("Квилта — редактор заявок");
  expect(read.startUrl.startsWith(read.scope)).toBe(true);
  expect(read.icons.map((icon) => new URL(icon.url).pathname)).toEqual(["/icon-192.png", "/icon-512.png"]);

  // Fields this Chromium does not report back (file handlers), from the file itself.
  const manifest = await (await request.get("/site.webmanifest")).json();
  expect([manifest.name, manifest.short_name, manifest.description]).toEqual([
    "Квилта — редактор заявок",
    "Квилта",
    "Заявки на соревнования по плаванию",
  ]);
  expect([manifest.display, manifest.theme_color, manifest.background_color]).toEqual([
    "standalone",
    "#f7f6f2",
    "#f7f6f2",
  ]);
  expect(manifest.launch_handler).toEqual({ client_mode: "focus-existing" });
  const inScope = (address: string) => new URL(address, read.startUrl).href.startsWith(read.scope);
  expect(manifest.file_handlers).toHaveLength(1);
  const [handler] = manifest.file_handlers;
  expect(inScope(handler.action)).toBe(true);
  expect(handler.accept).toEqual({ "application/zip": [".lxf"], "application/xml": [".lef"] });

  expect(manifest.icons.map((icon: { sizes: string }) => icon.sizes)).toEqual(["192x192", "512x512"]);
  for (const icon of manifest.icons as { src: string; sizes: string; type: string }[]) {
    const answer = await request.get(icon.src);
    expect(answer.ok(), icon.src).toBe(true);
    expect(answer.headers()["content-type"]).toBe(icon.type);
    const png = await answer.body();
    // The PNG header's width and height.
    expect(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`).toBe(icon.sizes);
  }
});
