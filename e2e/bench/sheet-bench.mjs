// The entry sheet's pieces in Chromium on a generated invitation of about 2 MB (120 events in
// 8 sessions, a club of 100 athletes holding 400 entries), the event with most entries shown to
// the whole roster (scope "Все"):
//   one keystroke in an entry-time field of the sheet, from the key's event to the laid-out frame
//   after React has committed, against the same keystroke in a bare EntryTimeInput on the page;
//   switching the current event; switching between the by-event and by-athlete modes.
// Needs `make build` (the core module); builds the page itself.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildSheetPieces } from "../pages/sheet-pieces/build.mjs";

const top = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const keystrokes = 200;
const switches = 60;
const warmUp = 10;
const bars = { keystrokeP95: 8, keystrokeOverBare: 4, switchP95: 50 };

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

async function serve() {
  const port = await freePort();
  const server = spawn(process.execPath, ["scripts/serve.mjs", "build/e2e/sheet-pieces", String(port)], {
    cwd: top,
    stdio: ["ignore", "ignore", "inherit"],
  });
  const address = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; tries++) {
    try {
      if ((await fetch(`${address}/index.html`)).ok) return { address, server };
    } catch {
      if (tries > 100) throw new Error("sheet-bench: the page server did not start");
    }
    await new Promise((wait) => setTimeout(wait, 50));
  }
}

// In the page: every key press or click is timed from the moment it reaches the page until React
// has committed (React's listeners on its root finish before the window's bubbling listener runs)
// and the browser has laid out the result (forced by reading a layout value). Waiting for the
// display's next refresh and painting are not counted.
function installTimer() {
  window.__times = [];
  let start = 0;
  const begin = () => (start = performance.now());
  const end = () => {
    void document.body.offsetHeight;
    window.__times.push(performance.now() - start);
  };
  for (const type of ["keydown", "click"]) {
    window.addEventListener(type, begin, true);
    window.addEventListener(type, end);
  }
}

async function timed(page, count, act) {
  await page.evaluate(() => (window.__times = []));
  for (let i = 0; i < count; i++) {
    await act(i);
    await page.waitForFunction((n) => window.__times.length >= n, i + 1);
  }
  return (await page.evaluate(() => window.__times)).slice(warmUp);
}

async function typeInto(page, field) {
  await field.click();
  await page.keyboard.press("End");
  return timed(page, keystrokes + warmUp, (i) => page.keyboard.press(i % 2 ? "Backspace" : "5"));
}

function percentile(times, p) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

// One run: a fresh page, every series measured once.
async function run(browser, address) {
  const page = await browser.newPage({ viewport: { width: 1320, height: 860 } });
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  await page.goto(`${address}/index.html?bench`);
  await page.waitForSelector("body[data-ready=yes]", { timeout: 60_000 });
  await page.evaluate(installTimer);
  const rows = await page.locator(".sg-by-event .sg-row").count();
  const sheet = await typeInto(page, page.locator(".sg-row.sg-entered input.kv-time").first());
  const bare = await typeInto(page, page.getByRole("textbox", { name: "Время отдельно" }));
  const next = page.getByRole("button", { name: "Следующая дистанция" });
  const events = await timed(page, switches + warmUp, () => next.click());
  const modes = await timed(page, switches + warmUp, (i) =>
    page.getByRole("button", { name: i % 2 ? "По дистанции" : "По спортсмену" }).click(),
  );
  if (failures.length > 0) throw new Error(failures.join("\n"));
  await page.close();
  return { rows, sheet, bare, events, modes };
}

await buildSheetPieces();
const { address, server } = await serve();
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--disable-background-networking", "--disable-component-update", "--no-first-run"],
});
const runs = [];
try {
  for (let i = 0; i < 3; i++) runs.push(await run(browser, address));
} finally {
  await browser.close();
  server.kill();
}

// Each figure is the best of the runs, so a busy machine does not decide it.
const best = (series, p) => Math.min(...runs.map((r) => percentile(r[series], p)));
const ms = (value) => `${value.toFixed(2)} ms`;
const verdict = (ok) => (ok ? "ok" : "OVER THE BAR");
const line = (label, series) => `${label} p50 ${ms(best(series, 50))}, p95 ${ms(best(series, 95))}`;
const sheetP95 = best("sheet", 95);
const bareP95 = best("bare", 95);
console.log(`generated invitation, 100 athletes, 400 entries; the event shown with ${runs[0].rows} rows; best of ${runs.length} runs`);
console.log(`${line("keystroke in the sheet:      ", "sheet")} (bar p95 <= ${bars.keystrokeP95} ms) ${verdict(sheetP95 <= bars.keystrokeP95)}`);
console.log(line("keystroke in a bare field:   ", "bare"));
console.log(
  `sheet / bare (p95):           ${(sheetP95 / bareP95).toFixed(2)} (bar <= ${bars.keystrokeOverBare}) ${verdict(sheetP95 / bareP95 <= bars.keystrokeOverBare)}`,
);
for (const [label, series] of [
  ["switching the current event: ", "events"],
  ["switching the mode:          ", "modes"],
]) {
  const p95 = best(series, 95);
  console.log(`${line(label, series)} (bar p95 <= ${bars.switchP95} ms) ${verdict(p95 <= bars.switchP95)}`);
}
