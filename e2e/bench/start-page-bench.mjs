// The start page, warm: how long after navigation the main editor is mounted, against a blank page
// served the same way (scripts/serve.mjs, the same server, the same headers) in the same browser.
// Each side is loaded once to warm the cache, then the two take turns; the median of each side's
// runs, as single runs of a few tens of milliseconds scatter.
// Needs `make build` (build/site).
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const top = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const runs = 25;
const bar = 2;
const barMs = 400;

if (!existsSync(join(top, "build/site/index.html"))) {
  console.error("start-page-bench: build/site is missing (make build)");
  process.exit(1);
}

function freePort() {
  return new Promise((resolvePort) => {
    const probe = createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolvePort(port));
    });
  });
}

async function waitForServer(url) {
  for (let tries = 0; tries < 100; tries++) {
    try {
      if ((await fetch(url)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no server at ${url}`);
}

const blank = mkdtempSync(join(tmpdir(), "kvilta-blank-"));
writeFileSync(
  join(blank, "index.html"),
  '<!doctype html><html lang="ru"><head><meta charset="UTF-8" /><title>Пусто</title></head><body></body></html>\n',
);
const port = await freePort();
const server = spawn(
  "node",
  [join(top, "scripts/serve.mjs"), join(top, "build/site"), String(port), "--mount", `/__blank/=${blank}`],
  {
    stdio: ["ignore", "ignore", "inherit"],
  },
);
const origin = `http://127.0.0.1:${port}`;
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--disable-background-networking", "--disable-component-update", "--no-first-run", "--disable-gpu"],
});
try {
  await waitForServer(`${origin}/`);
  const page = await browser.newPage();
  // Milliseconds after navigation: when #root first holds the editor, and the load event. The
  // page reports the mount itself: waiting for it from here would put the driver's own script
  // into the editor's page while it is still starting, and never into the blank page's measure.
  let reportMount;
  await page.exposeBinding("__reportMount", (_source, time) => reportMount?.(time));
  await page.addInitScript(() => {
    new MutationObserver((_, observer) => {
      if (document.getElementById("root")?.firstElementChild) {
        observer.disconnect();
        window.__reportMount(performance.now());
      }
    }).observe(document, { childList: true, subtree: true });
  });
  // Each page is left only once it has settled (no request in flight, then an idle moment), so
  // that what one page still does after its measure never falls into the next page's.
  let inFlight = 0;
  let drained;
  const finished = () => {
    if (--inFlight === 0) drained?.();
  };
  page.on("request", () => inFlight++);
  page.on("requestfinished", finished);
  page.on("requestfailed", finished);
  const settle = async () => {
    while (inFlight > 0) await new Promise((resolve) => (drained = resolve));
    await page.evaluate(() => new Promise((resolve) => requestIdleCallback(resolve)));
  };
  const editor = async () => {
    const mounted = new Promise((resolve) => (reportMount = resolve));
    await page.goto(`${origin}/`, { waitUntil: "commit" });
    const time = await mounted;
    await settle();
    return time;
  };
  const blankPage = async () => {
    await page.goto(`${origin}/__blank/`, { waitUntil: "load" });
    const time = await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventEnd);
    await settle();
    return time;
  };
  await editor();
  await blankPage();
  const times = { editor: [], blank: [] };
  for (let run = 0; run < runs; run++) {
    times.editor.push(await editor());
    times.blank.push(await blankPage());
  }
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const mounted = median(times.editor);
  const empty = median(times.blank);
  const ratio = mounted / empty;
  console.log(
    `editor mounted, warm:    ${mounted.toFixed(1)} ms (bar <= ${barMs} ms) ${mounted <= barMs ? "ok" : "OVER THE BAR"}`,
  );
  console.log(`blank page loaded, warm: ${empty.toFixed(1)} ms`);
  console.log(`start page / blank page: ${ratio.toFixed(2)} (bar <= ${bar}) ${ratio <= bar ? "ok" : "OVER THE BAR"}`);
} finally {
  await browser.close();
  server.kill();
  rmSync(blank, { recursive: true, force: true });
}
