// The entry sheet under load: the whole sheet screen on a generated invitation of about 2 MB
// (120 events in 8 sessions) with a club of 100 athletes holding 400 entries, in Chromium.
//   one keystroke in an entry-time field of the busiest event, from the key's event to the end of
//   the work it causes (React's commit, the draft saved, style and layout of the new frame),
//   against the same keystroke in a bare EntryTimeInput on the same page;
//   switching the current event (next / previous) and switching the mode, from the click likewise;
//   storing the draft after each typed keystroke, from the start of its IndexedDB transaction
//   (the record put in the keystroke's own task) to the transaction's completion.
// The keystrokes and switches at full speed and again with Chromium's CPU slowed 4x (its own emulation), a coach's slow
// laptop, in the same run. Then the same invitation opened on the built site's start page
// (scripts/serve.mjs), from the file handed over until the sheet's programme is drawn, at both speeds.
// Real key presses and clicks through the browser's input pipeline. Needs `make build`.
import { spawn } from "node:child_process";
import { createReadStream, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildSheetPieces } from "../pages/sheet-pieces/build.mjs";

const top = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const folder = join(top, "build/e2e/sheet-pieces");
const keystrokes = 200;
const switches = 60;
const typedTimes = 100;
const bars = { keystrokeP95: 8, keystrokeRatio: 4, switchP95: 50, storeP95: 5 };
// With the CPU slowed 4x.
const slowBars = { keystrokeP95: 16, switchP95: 100, openMs: 1500 };
const slowdown = 4;

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };

function serve() {
  const server = createServer((request, response) => {
    const file = join(folder, normalize(new URL(request.url ?? "/", "http://localhost").pathname));
    if (!file.startsWith(folder) || !existsSync(file) || !statSync(file).isFile())
      return void response.writeHead(404).end();
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

// Each key press or click, from the first listener of its dispatch to the last one: by
// then the handlers, React's commit and its effects have run (a discrete event's update is
// committed in the microtask after React's listener); reading the layout adds the new frame's style
// and layout work.
function installProbe() {
  window.benchTimes = [];
  let start = 0;
  const begin = () => {
    start = performance.now();
  };
  const end = () => {
    void document.body.offsetHeight;
    window.benchTimes.push(performance.now() - start);
  };
  for (const type of ["keydown", "click"]) {
    window.addEventListener(type, begin, true);
    window.addEventListener(type, end);
  }
  // Storing: the work in the change's own task (the edits found, the record put), and the time
  // until its transaction has completed.
  window.storeWork = [];
  window.storeTimes = [];
  const changed = window.DraftSync.prototype.changed;
  window.DraftSync.prototype.changed = function (...args) {
    const started = performance.now();
    changed.apply(this, args);
    window.storeWork.push(performance.now() - started);
  };
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (...args) {
    const opened = performance.now();
    const tx = transaction.apply(this, args);
    if (args[1] === "readwrite" && this.name === "marlindesk")
      tx.addEventListener("complete", () => window.storeTimes.push(performance.now() - opened));
    return tx;
  };
}

const taken = (page) => page.evaluate(() => window.benchTimes.splice(0));

async function typeInto(page, field) {
  await field.click();
  await page.keyboard.press("End");
  await taken(page);
  for (let i = 0; i < keystrokes; i++) {
    await page.keyboard.press(i % 2 ? "Backspace" : String((i / 2) % 10));
  }
  await page.waitForTimeout(50);
  return taken(page);
}

// One typed time at a time: a digit typed, its record stored, the next digit only then.
async function storing(page, field) {
  await field.click();
  await page.keyboard.press("End");
  await page.evaluate(() => (window.storeWork.splice(0), window.storeTimes.splice(0)));
  for (let i = 0; i < typedTimes; i++) {
    await page.keyboard.press(i % 2 ? "Backspace" : String((i / 2) % 10));
    await page.waitForFunction((n) => window.storeTimes.length >= n, i + 1);
  }
  return page.evaluate(() => ({ work: window.storeWork.splice(0), done: window.storeTimes.splice(0) }));
}

async function clicks(page, buttons) {
  await taken(page);
  for (let i = 0; i < switches; i++) {
    await buttons[i % buttons.length].click();
  }
  await page.waitForTimeout(50);
  return taken(page);
}

function quantile(times, q) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

await buildSheetPieces();
const server = await serve();
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--disable-background-networking", "--disable-component-update", "--no-first-run"],
});
/** Keystrokes and switches on the harness page, as many as at full speed. */
async function measure(page) {
  const bare = await typeInto(page, page.getByRole("textbox", { name: "Время отдельно" }));
  const detail = page.getByRole("region", { name: "Заявки на выбранную дистанцию" });
  const sheet = await typeInto(page, detail.getByRole("textbox").first());
  const events = await clicks(page, [
    detail.getByRole("button", { name: "Следующая дистанция" }),
    detail.getByRole("button", { name: "Предыдущая дистанция" }),
  ]);
  const mode = page.getByRole("group", { name: "Режим работы" });
  const modes = await clicks(page, [
    mode.getByRole("button", { name: "По спортсмену" }),
    mode.getByRole("button", { name: "По дистанции" }),
  ]);
  return { bare, sheet, events, modes };
}

/** Milliseconds from the invitation handed to the start page's chooser until the programme is drawn. */
async function openOnStartPage(browser, origin, xml, rate) {
  const page = await browser.newPage({ viewport: { width: 1320, height: 860 } });
  try {
    const cdp = await page.context().newCDPSession(page);
    await page.addInitScript(() => {
      document.addEventListener("change", () => (window.benchHanded = performance.now()), true);
      new MutationObserver((_, observer) => {
        if (document.querySelector(".sg-programme-item")) {
          observer.disconnect();
          window.benchDrawn = performance.now();
        }
      }).observe(document, { childList: true, subtree: true });
    });
    await page.goto(`${origin}/`);
    const open = page.getByRole("button", { name: /Открыть приглашение|Выбрать файл/ }).first();
    await open.waitFor();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    const chooser = page.waitForEvent("filechooser");
    await open.click();
    await (await chooser).setFiles({ name: "bench.lef", mimeType: "application/xml", buffer: Buffer.from(xml) });
    await page.waitForFunction(() => window.benchDrawn !== undefined, null, { timeout: 60_000 });
    return await page.evaluate(() => window.benchDrawn - window.benchHanded);
  } finally {
    await page.close();
  }
}

async function waitForServer(url) {
  for (let tries = 0; tries < 100; tries++) {
    if (
      await fetch(url).then(
        (r) => r.ok,
        () => false,
      )
    )
      return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`no server at ${url}`);
}

let results;
const sitePort = await new Promise((done) => {
  const probe = createServer().listen(0, "127.0.0.1", () => {
    const { port } = probe.address();
    probe.close(() => done(port));
  });
});
const site = spawn("node", [join(top, "scripts/serve.mjs"), join(top, "build/site"), String(sitePort)], {
  stdio: ["ignore", "ignore", "inherit"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1320, height: 860 } });
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html?bench`);
  await page.waitForFunction(() => document.body.dataset.ready === "yes");
  const { busiest, day } = await page.evaluate(() => ({ ...document.body.dataset }));
  const xml = await page.evaluate(() => window.benchSource);

  // The busiest event of its day, with every athlete listed.
  const [year, month, date] = day.split("-");
  await page
    .getByRole("group", { name: "День соревнований" })
    .getByRole("button", { name: `${date}.${month}.${year}` })
    .click();
  const programme = page.getByRole("navigation", { name: "Выбор дистанции" });
  await programme
    .locator(".sg-programme-item")
    .filter({ has: page.locator(".sg-number", { hasText: new RegExp(`^${busiest}$`) }) })
    .click();
  const detail = page.getByRole("region", { name: "Заявки на выбранную дистанцию" });
  await detail.getByRole("button", { name: "Все", exact: true }).click();
  const rows = await detail.getByRole("listitem").count();
  const marks = await detail.locator(".kv-mark").count();
  await page.evaluate(installProbe);

  const full = await measure(page);
  const stores = await storing(page, detail.getByRole("textbox").first());
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: slowdown });
  const slow = await measure(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  if (failures.length > 0) throw new Error(failures.join("\n"));

  const origin = `http://127.0.0.1:${sitePort}`;
  await waitForServer(`${origin}/`);
  await openOnStartPage(browser, origin, xml, 1); // warms the server's and the browser's caches
  const opened = {
    full: await openOnStartPage(browser, origin, xml, 1),
    slow: await openOnStartPage(browser, origin, xml, slowdown),
  };
  results = { source: xml.length, rows, marks, full, slow, opened, stores };
} finally {
  await browser.close();
  server.close();
  site.kill();
}

const { source, rows, marks, full, slow, opened, stores } = results;
const ms = (value) => `${value.toFixed(2)} ms`;
const verdict = (ok) => (ok ? "ok" : "OVER THE BAR");
const line = (label, times) =>
  `${label} p50 ${ms(quantile(times, 0.5))}, p95 ${ms(quantile(times, 0.95))} (${times.length})`;
console.log(
  `invitation: ${(source / 1e6).toFixed(2)} M characters, 120 events, 100 athletes, 400 entries; ${rows} rows shown, ${marks} with standard marks`,
);
const { bare, sheet, events, modes } = full;
console.log(line("keystroke, bare EntryTimeInput:", bare));
console.log(line("keystroke, entry sheet:        ", sheet));
const p95 = quantile(sheet, 0.95);
const ratio = p95 / quantile(bare, 0.95);
console.log(`keystroke p95: ${ms(p95)} (bar <= ${bars.keystrokeP95} ms) ${verdict(p95 <= bars.keystrokeP95)}`);
console.log(
  `keystroke p95, sheet / bare: ${ratio.toFixed(2)} (bar <= ${bars.keystrokeRatio}) ${verdict(ratio <= bars.keystrokeRatio)}`,
);
for (const [label, times] of [
  ["switching the event:", events],
  ["switching the mode: ", modes],
]) {
  const value = quantile(times, 0.95);
  console.log(`${line(label, times)}; bar p95 <= ${bars.switchP95} ms ${verdict(value <= bars.switchP95)}`);
}
const storeP95 = quantile(stores.work, 0.95);
console.log(
  `${line("storing after a typed time, in its task:", stores.work)}; bar p95 <= ${bars.storeP95} ms ${verdict(storeP95 <= bars.storeP95)}`,
);
console.log(line("  until its transaction has completed:  ", stores.done));

console.log(`-- CPU slowed ${slowdown}x, against full speed above`);
const slowKey = quantile(slow.sheet, 0.95);
console.log(
  `keystroke p95, entry sheet: ${ms(slowKey)} (${(slowKey / p95).toFixed(2)}x full speed; bar <= ${slowBars.keystrokeP95} ms) ${verdict(slowKey <= slowBars.keystrokeP95)}`,
);
const slowSwitch = quantile(slow.events, 0.95);
console.log(
  `switching the event p95: ${ms(slowSwitch)} (${(slowSwitch / quantile(events, 0.95)).toFixed(2)}x full speed; bar <= ${slowBars.switchP95} ms) ${verdict(slowSwitch <= slowBars.switchP95)}`,
);
console.log(
  `2 MB invitation opened on the start page until the sheet is drawn: ${ms(opened.full)} at full speed, ${ms(opened.slow)} slowed (${(opened.slow / opened.full).toFixed(2)}x; bar <= ${slowBars.openMs} ms) ${verdict(opened.slow <= slowBars.openMs)}`,
);
