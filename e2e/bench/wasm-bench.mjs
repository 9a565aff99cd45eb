// The core in WebAssembly against native code and against the browser's own XML parser, on
// read_bench's synthetic results document just under 50 MiB. Like with like against native:
//   in Chromium, the document's bytes (in memory) decoded and read in results mode until the Meet
//   exists as JavaScript objects, against read_bench's in-process decode + readLenex of the same
//   document in native code;
// and against the browser: readLenex of the text against DOMParser.parseFromString alone on the
// same text in the same page load. Best of several runs each. Then, on the real invitation with
// rank lists, one timeStandardsFor call against one checkEligibility call, over a screen of 400
// entries. Needs `make build`.
import { spawnSync } from "node:child_process";
import { createReadStream, existsSync, mkdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const top = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const runs = 3;
const bars = { wasmOverNative: 2, domParserOverWasm: 1.5, standardsOverEligibility: 0.5 };
const invitation =
  ["../../../shared/fixtures/lenex/", "../../../../shared/fixtures/lenex/"]
    .map((path) => fileURLToPath(new URL(`${path}mytishchi-invite.lxf`, import.meta.url)))
    .find((path) => existsSync(path)) ?? need("shared/fixtures/lenex/mytishchi-invite.lxf", "the shared fixtures");

function need(path, hint) {
  if (!existsSync(path)) {
    console.error(`wasm-bench: ${path} is missing (${hint})`);
    process.exit(1);
  }
  return path;
}

const pages = need(join(top, "build/e2e/core-probe/bench.html"), "make wasm");
const wasm = need(join(top, "build/wasm/lenex-core.wasm"), "make wasm");
const readBench = need(join(top, "build/bin/read_bench"), "make build");

function documentPath() {
  const generator = readBench;
  const path = join(top, "build/bench/results-50mib.lef");
  if (!existsSync(path) || statSync(path).mtimeMs < statSync(generator).mtimeMs) {
    mkdirSync(dirname(path), { recursive: true });
    const made = spawnSync(generator, ["--generate", path], { stdio: "inherit" });
    if (made.status !== 0) process.exit(1);
  }
  return path;
}

/** read_bench's own in-process figure: decode + readLenex of the document, best of its runs. */
function nativeRead() {
  const run = spawnSync(readBench, [], { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
  const figure = /^decode \+ readLenex results mode: ([\d.]+) ms/m.exec(run.stdout ?? "");
  if (run.status !== 0 || !figure) {
    console.error("wasm-bench: read_bench gave no figure");
    process.exit(1);
  }
  return Number(figure[1]);
}

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// Serves the bench page's folder at "/", the document at "/document.lef" and the invitation at
// "/invite.lxf", on loopback only.
function serve(folder, path) {
  const served = { "/document.lef": path, "/invite.lxf": invitation };
  const server = createServer((request, response) => {
    const address = new URL(request.url ?? "/", "http://localhost").pathname;
    const file = served[address] ?? join(folder, normalize(address));
    if (!Object.values(served).includes(file) && !file.startsWith(folder)) return void response.writeHead(403).end();
    if (!existsSync(file) || !statSync(file).isFile()) return void response.writeHead(404).end();
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolveServer) => server.listen(0, "127.0.0.1", () => resolveServer(server)));
}

async function browserRead(path) {
  const folder = dirname(pages);
  const server = await serve(folder, path);
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--disable-background-networking", "--disable-component-update", "--no-first-run"],
  });
  try {
    const page = await browser.newPage();
    const failures = [];
    page.on("pageerror", (error) => failures.push(error.message));
    await page.goto(`http://127.0.0.1:${server.address().port}/bench.html`);
    await page.waitForFunction(() => "measure" in window);
    const times = await page.evaluate(([address, count]) => window.measure(address, count), ["/document.lef", runs]);
    const standards = await page.evaluate(
      ([address, count]) => window.measureStandards(address, count),
      ["/invite.lxf", runs],
    );
    if (failures.length > 0) throw new Error(failures.join("\n"));
    return { ...times, standards };
  } finally {
    await browser.close();
    server.close();
  }
}

const path = documentPath();
const best = (times) => Math.min(...times);
const native = nativeRead();
const page = await browserRead(path);
const inWasm = best(page.openBytes);
const readText = best(page.readLenex);
const domParser = best(page.domParser);

const mib = (bytes) => (bytes / 1048576).toFixed(1);
const ms = (value) => `${value.toFixed(0)} ms`;
const verdict = (ok) => (ok ? "ok" : "OVER THE BAR");
console.log(`document: ${path} (${mib(statSync(path).size)} MiB, ${page.swims} swims)`);
console.log(`lenex-core.wasm: ${statSync(wasm).size} bytes`);
console.log(`decode + read, WebAssembly in Chromium: ${ms(inWasm)}`);
console.log(`decode + read, native in process:      ${ms(native)}`);
console.log(`readLenex of the text, WebAssembly:    ${ms(readText)}`);
console.log(`DOMParser.parseFromString:             ${ms(domParser)}`);
const wasmOverNative = inWasm / native;
const domParserOverWasm = domParser / readText;
console.log(
  `WebAssembly / native:    ${wasmOverNative.toFixed(2)} (bar <= ${bars.wasmOverNative}) ${verdict(wasmOverNative <= bars.wasmOverNative)}`,
);
console.log(
  `DOMParser / WebAssembly: ${domParserOverWasm.toFixed(2)} (bar >= ${bars.domParserOverWasm}) ${verdict(domParserOverWasm >= bars.domParserOverWasm)}`,
);
const { standards } = page;
const computed = best(standards.computed);
const remembered = best(standards.remembered);
const eligibility = best(standards.eligibility);
const standardsOverEligibility = computed / eligibility;
const us = (value) => `${(value * 1000).toFixed(1)} µs`;
const screen = (value) => `${(value * standards.calls).toFixed(2)} ms for ${standards.calls} entries`;
console.log(`timeStandardsFor per call, computed:   ${us(computed)} (${screen(computed)})`);
console.log(`timeStandardsFor per call, remembered: ${us(remembered)} (${screen(remembered)})`);
console.log(`checkEligibility per call:             ${us(eligibility)}`);
console.log(
  `timeStandardsFor / checkEligibility: ${standardsOverEligibility.toFixed(2)} (bar <= ${bars.standardsOverEligibility}) ${verdict(standardsOverEligibility <= bars.standardsOverEligibility)}`,
);
