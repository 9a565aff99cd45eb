// The team section on a generated results document just under 50 MiB (read_bench's), in Chromium:
// importing the swims of 300 chosen athletes into a database of 500 athletes with 100,000 swims
// (reading, matching, merging and the commit to IndexedDB) against readLenex of the same document
// alone, same page load; and the opening of a card with 1,000 swims, then its table of every start. Best of
// several runs each. Then readTeamDatabase and writeTeamDatabase of 500 athletes with 100,000 swims
// against a plain IndexedDB get and put of the same database, and matchImportRows of 1,000 against
// 5,000 file athletes; and the copy of that base saved and read back. Needs `make build`.
import { spawnSync } from "node:child_process";
import { createReadStream, existsSync, mkdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { chromium } from "playwright-core";
import { build } from "vite";

const top = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const runs = 3;
const bars = { importOverRead: 2.5, openCardMs: 100, storeMs: 300, matchingGrowth: 6 };
const readBench = join(top, "build/bin/read_bench");
if (!existsSync(readBench)) {
  console.error("team-bench: build/bin/read_bench is missing (make build)");
  process.exit(1);
}

function documentPath() {
  const path = join(top, "build/bench/results-50mib.lef");
  if (!existsSync(path) || statSync(path).mtimeMs < statSync(readBench).mtimeMs) {
    mkdirSync(dirname(path), { recursive: true });
    if (spawnSync(readBench, ["--generate", path], { stdio: "inherit" }).status !== 0) process.exit(1);
  }
  return path;
}

const outDir = join(top, "build/e2e/team-bench");
await build({
  configFile: false,
  root: join(top, "e2e/pages/team-pieces"),
  base: "./",
  logLevel: "warn",
  publicDir: false,
  plugins: [react()],
  build: { outDir, emptyOutDir: true, rolldownOptions: { input: [join(top, "e2e/pages/team-pieces/bench.html")] } },
});

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm" };

// Serves the bench page's folder at "/" and the document at "/document.lef", on loopback only.
function serve(folder, path) {
  const server = createServer((request, response) => {
    const address = new URL(request.url ?? "/", "http://localhost").pathname;
    const file = address === "/document.lef" ? path : join(folder, normalize(address));
    if (file !== path && !file.startsWith(folder)) return void response.writeHead(403).end();
    if (!existsSync(file) || !statSync(file).isFile()) return void response.writeHead(404).end();
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolveServer) => server.listen(0, "127.0.0.1", () => resolveServer(server)));
}

const best = (list) => Math.min(...list);
const ms = (value) => `${value.toFixed(0)} ms`;
const mib = (bytes) => `${(bytes / 1048576).toFixed(2)} MiB`;
/** The copy of the base: its size, exactness and times, printed as soon as they are measured. */
function printBackup(backup) {
  const saved = best(backup.save);
  const restored = best(backup.read);
  console.log(
    `copy of the base, 500 athletes, 100000 swims: ${mib(backup.bytes)} (JSON ${mib(backup.jsonBytes)}), round trip ${backup.exact ? "exact" : "NOT EXACT"}`,
  );
  console.log(
    `  saved (JSON + gzip): ${ms(saved)}; over JSON.stringify alone ${(saved / best(backup.stringify)).toFixed(2)}`,
  );
  console.log(
    `  read (gunzip + JSON + checks): ${ms(restored)}; over JSON.parse alone ${(restored / best(backup.parse)).toFixed(2)}`,
  );
  if (!backup.exact) process.exitCode = 1;
}

const path = documentPath();
const server = await serve(outDir, path);
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--disable-background-networking", "--disable-component-update", "--no-first-run"],
});
let times;
let store;
let matching;
try {
  const page = await browser.newPage();
  const failures = [];
  page.on("pageerror", (error) => failures.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/bench.html`);
  await page.waitForFunction(() => "measure" in window);
  printBackup(await page.evaluate((count) => window.measureBackup(count), runs));
  times = await page.evaluate(([address, count]) => window.measure(address, count), ["/document.lef", runs]);
  store = await page.evaluate((count) => window.measureStore(count), runs);
  matching = await page.evaluate((count) => window.measureMatching(count), runs);
  if (failures.length > 0) throw new Error(failures.join("\n"));
} finally {
  await browser.close();
  server.close();
}

const verdict = (ok) => (ok ? "ok" : "OVER THE BAR");
const read = best(times.readLenex);
const imported = best(times.importAll);
const card = best(times.openCard.open);
const allStarts = best(times.openCard.allStarts);
console.log(
  `document: ${path} (${(statSync(path).size / 1048576).toFixed(1)} MiB, ${times.fileAthletes} athletes, ${times.fileSwims} swims)`,
);
console.log(`database: 500 athletes, ${times.databaseSwims} swims; 300 chosen athletes imported`);
console.log(`readLenex alone:                          ${ms(read)}`);
console.log(`read + match + merge + commit:            ${ms(imported)}`);
console.log(
  `import / readLenex: ${(imported / read).toFixed(2)} (bar <= ${bars.importOverRead}) ${verdict(imported / read <= bars.importOverRead)}`,
);
console.log(
  `card with 1,000 swims opened: ${ms(card)} (bar <= ${bars.openCardMs} ms) ${verdict(card <= bars.openCardMs)}`,
);
console.log(`its "Все старты" shown (1,000 rows): ${ms(allStarts)}`);

const storeRead = best(store.read);
const storeWrite = best(store.write);
const get = best(store.plainGet);
const put = best(store.plainPut);
console.log(`store: 500 athletes, ${store.swims} swims`);
console.log(`plain get / put of the same value: ${ms(get)} / ${ms(put)}`);
console.log(
  `readTeamDatabase:  ${ms(storeRead)} (bar <= ${bars.storeMs} ms) ${verdict(storeRead <= bars.storeMs)}; over the plain get ${(storeRead / get).toFixed(2)}`,
);
console.log(
  `writeTeamDatabase: ${ms(storeWrite)} (bar <= ${bars.storeMs} ms) ${verdict(storeWrite <= bars.storeMs)}; over the plain put ${(storeWrite / put).toFixed(2)}`,
);
const small = best(matching.small);
const large = best(matching.large);
console.log(
  `matchImportRows against 500 cards: 1,000 file athletes ${small.toFixed(2)} ms, 5,000 ${large.toFixed(2)} ms`,
);
console.log(
  `5,000 / 1,000: ${(large / small).toFixed(2)} (bar <= ${bars.matchingGrowth}) ${verdict(large / small <= bars.matchingGrowth)}`,
);
