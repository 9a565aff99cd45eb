// The start page, warm: how long after navigation the main editor is mounted, against a blank page
// served the same way (scripts/serve.mjs, the same server, the same headers) in the same browser.
// Each side is loaded once to warm the cache, then the two take turns; the median of each side's
// runs, as single runs of a few tens of milliseconds scatter. The same again with Chromium's CPU
// slowed 4x (its own emulation), against full speed.
// Then cold first visits (a fresh context, nothing cached) over a network Chromium throttles to
// 1.6 Mbit/s with a 150 ms round trip: the bytes on the wire and the time until the editor is
// mounted, from the site with its compressed copies and from a copy of it without them.
// Needs `make build` (build/site).
import { spawn } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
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
// The site without its compressed copies, served the same way.
const plainSite = mkdtempSync(join(tmpdir(), "kvilta-plain-"));
cpSync(join(top, "build/site"), plainSite, { recursive: true, filter: (path) => !/\.(br|gz)$/.test(path) });
const plainPort = await freePort();
const plainServer = spawn("node", [join(top, "scripts/serve.mjs"), plainSite, String(plainPort)], {
  stdio: ["ignore", "ignore", "inherit"],
});
const slowdown = 4;
const network = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 };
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

  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
  await editor();
  const slowTimes = [];
  for (let run = 0; run < runs; run++) slowTimes.push(await editor());
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  const slowMounted = median(slowTimes);
  console.log(
    `editor mounted, warm, CPU slowed ${slowdown}x: ${slowMounted.toFixed(1)} ms (${(slowMounted / mounted).toFixed(2)}x full speed)`,
  );

  await waitForServer(`http://127.0.0.1:${plainPort}/`);
  const cold = async (siteOrigin) => {
    const context = await browser.newContext();
    const fresh = await context.newPage();
    const session = await context.newCDPSession(fresh);
    await session.send("Network.enable");
    await session.send("Network.emulateNetworkConditions", network);
    let wire = 0;
    let content = 0;
    session.on("Network.dataReceived", (event) => (content += event.dataLength));
    session.on("Network.loadingFinished", (event) => (wire += event.encodedDataLength));
    await fresh.addInitScript(() => {
      new MutationObserver((_, observer) => {
        if (document.getElementById("root")?.firstElementChild) {
          observer.disconnect();
          window.benchMounted = performance.now();
        }
      }).observe(document, { childList: true, subtree: true });
    });
    await fresh.goto(`${siteOrigin}/`, { waitUntil: "commit" });
    await fresh.waitForFunction(() => window.benchMounted !== undefined, null, { timeout: 120_000, polling: 100 });
    const time = await fresh.evaluate(() => window.benchMounted);
    await fresh.waitForLoadState("networkidle");
    await context.close();
    return { wire, content, time };
  };
  const packed = await cold(origin);
  const plain = await cold(`http://127.0.0.1:${plainPort}`);
  const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
  console.log(
    `cold first visit, 1.6 Mbit/s, 150 ms round trip: ${kb(packed.wire)} on the wire for ${kb(packed.content)} of content, editor mounted in ${packed.time.toFixed(0)} ms`,
  );
  console.log(
    `  without compressed copies: ${kb(plain.wire)} on the wire, mounted in ${plain.time.toFixed(0)} ms; bytes ${(packed.wire / plain.wire).toFixed(2)}x, time ${(packed.time / plain.time).toFixed(2)}x`,
  );
} finally {
  await browser.close();
  server.kill();
  plainServer.kill();
  rmSync(blank, { recursive: true, force: true });
  rmSync(plainSite, { recursive: true, force: true });
}
