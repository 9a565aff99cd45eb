import { readFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { assets, installFakeHost, sharedImportsOf, waitForEditor } from "./fixtures/kvilta.ts";

const webTitle = "Квилта — онлайн-редактор заявок на соревнования по плаванию";
const desktopTitle = "Квилта — редактор заявок";

const editors: [address: string, editor: "classic" | "main"][] = [
  ["/?legacy=1", "classic"],
  ["/?legacy=true", "main"],
  ["/?legacy=0", "main"],
  ["/?legacy=", "main"],
  ["/", "main"],
  ["/?lesson=roster", "main"],
];

test.describe("edition switch", () => {
  for (const [address, editor] of editors) {
    test(`${address} shows the ${editor} editor`, async ({ page }) => {
      await page.goto(address);
      await waitForEditor(page);
      if (editor === "classic") {
        await expect(page.locator(".le-app").getByRole("navigation", { name: "Порядок работы" })).toBeVisible();
        await expect(page.locator(".sg-screen")).toHaveCount(0);
      } else {
        // A team lesson opens on a team page beside the section rail, without the sheet itself.
        const main = address.includes("lesson=roster") ? page.locator(".tm-rail") : page.locator(".sg-screen");
        await expect(main).toHaveCSS("font-family", /^"IBM Plex Sans"/);
        await expect(page.locator(".le-app")).toHaveCount(0);
      }
    });
  }
});

async function serviceWorkerState(page: Page) {
  return page.evaluate(async () => ({
    registrations: (await navigator.serviceWorker.getRegistrations()).length,
    title: document.title,
  }));
}

test.describe("where the interface runs", () => {
  test("in a browser over plain HTTP: web title, no offline worker", async ({ page }) => {
    const workerRequests: string[] = [];
    page.on("request", (r) => r.url().endsWith("/sw.js") && workerRequests.push(r.url()));
    await page.goto("/");
    await waitForEditor(page);
    expect(await serviceWorkerState(page)).toEqual({ registrations: 0, title: webTitle });
    expect(workerRequests).toEqual([]);
  });

  test("in the desktop host: desktop title, no offline worker, only the launch file asked for", async ({ page }) => {
    await installFakeHost(page, { resolve: null });
    await page.goto("/");
    await waitForEditor(page);
    expect(await serviceWorkerState(page)).toEqual({ registrations: 0, title: desktopTitle });
    expect((await page.evaluate(() => window.__hostCalls)).map((call) => call.command)).toEqual(["launch_file"]);
  });

  test("a presence flag other than true is no host", async ({ page }) => {
    await page.addInitScript(() => {
      window.__KVILTA_HOST__ = "true";
    });
    await page.goto("/");
    await waitForEditor(page);
    await expect(page).toHaveTitle(webTitle);
  });
});

test.describe("module loading", () => {
  /** Counts the requests of each built asset by role; a font or asset asked for twice fails. */
  function watchAssets(page: Page) {
    const counts = new Map<string, number>();
    page.on("request", (r) => {
      const path = new URL(r.url()).pathname;
      counts.set(path, (counts.get(path) ?? 0) + 1);
    });
    return () => {
      expect([...counts].filter(([path, n]) => path.startsWith("/assets/") && n > 1)).toEqual([]);
      // A list role (shared chunks, their style sheets) counts the requests of all its files.
      return Object.fromEntries(
        Object.entries(assets).flatMap(([role, paths]) => {
          const asked = (typeof paths === "string" ? [paths] : (paths as string[])).filter((path) => counts.has(path));
          return role === "fonts" || asked.length === 0
            ? []
            : [[role, asked.reduce((n, path) => n + counts.get(path)!, 0)]];
        }),
      );
    };
  }

  test("main editor, then the team section: every file requested once, the core not again", async ({ page }) => {
    const requested = watchAssets(page);
    await page.goto("/?e2e");
    await waitForEditor(page);
    // Both editors import the shared chunk (the entry-time field) and its style sheet.
    const atStart = {
      startup: 1,
      core: 1,
      coreWasm: 1,
      sheet: 1,
      sheetStyle: 1,
      shared: sharedImportsOf(assets.sheet).length,
      sharedStyles: 1,
    };
    expect(requested()).toEqual(atStart);

    await page.evaluate(async () => {
      await window.__kviltaTest!.loadModule("team");
      await window.__kviltaTest!.loadModule("team");
    });
    expect(requested()).toEqual({ ...atStart, team: 1, teamStyle: 1 });
    await expect(page.locator(`link[rel="stylesheet"][href$="${assets.teamStyle}"]`)).toHaveCount(1);
  });

  test("classic editor loads its own files and the core; of the main editor only the preloaded script", async ({
    page,
  }) => {
    const requested = watchAssets(page);
    await page.goto("/?legacy=1");
    await waitForEditor(page);
    // The start page is the same for both editions and preloads the main editor's script; it is
    // fetched, not run, and its style sheet is not loaded.
    expect(requested()).toEqual({
      startup: 1,
      core: 1,
      coreWasm: 1,
      legacy: 1,
      legacyStyle: 1,
      shared: new Set([...sharedImportsOf(assets.legacy), ...sharedImportsOf(assets.sheet)]).size,
      sharedStyles: 1,
      sheet: 1,
    });
    await expect(page.locator('link[rel="stylesheet"]')).toHaveCount(2);
    await expect(page.locator(".sg-screen")).toHaveCount(0);
  });

  test("the test hook is built only into the tests' site, not into the real one", async ({ page }) => {
    const scriptsOf = (site: string) => {
      const read = (path: string) => readFileSync(new URL(`../build/${site}${path}`, import.meta.url), "utf8");
      const manifest = JSON.parse(read("/asset-manifest.json"));
      const scripts = [
        manifest.startup,
        manifest.core,
        manifest.sheet,
        manifest.legacy,
        manifest.team,
        ...manifest.shared,
      ];
      return scripts.map(read).join("\n");
    };
    expect(scriptsOf("e2e/site")).toContain("__kviltaTest");
    expect(scriptsOf("site")).not.toContain("__kviltaTest");
    await page.goto("/?e2e");
    await waitForEditor(page);
    expect(await page.evaluate(() => Object.keys(window.__kviltaTest!).sort())).toEqual(["loadModule", "nativeSave"]);
  });

  const broken: [what: string, role: string][] = [
    ["the main editor's style sheet", "sheetStyle"],
    ["the main editor's script", "sheet"],
    ["the core script", "core"],
    ["the core's WebAssembly file", "coreWasm"],
  ];
  for (const [what, role] of broken) {
    test(`when ${what} fails to load, nothing is mounted and the console says why`, async ({ page }) => {
      await page.route(`**${assets[role]}`, (route) => route.fulfill({ status: 404, body: "" }));
      const errors: string[] = [];
      page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
      const failed = page.waitForEvent(
        "console",
        (m) => m.type() === "error" && !m.text().startsWith("Failed to load resource"),
      );
      await page.goto("/");
      await failed;
      expect(await page.locator("#root").innerHTML()).toBe("");
      expect(errors.length).toBeGreaterThan(0);
    });
  }
});
