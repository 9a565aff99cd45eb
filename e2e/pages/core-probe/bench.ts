// Times, in this page, on one results document: opening its bytes (decoding and reading until the
// Meet exists as JavaScript objects, the work native read_bench times in process), readLenex of
// its text, and DOMParser alone on the same text. e2e/bench/wasm-bench.mjs drives it.
import { loadCore, openLenexFile, readLenex } from "../../../app/core";

export interface PageTimes {
  openBytes: number[];
  readLenex: number[];
  domParser: number[];
  swims: number;
}

async function measure(address: string, runs: number): Promise<PageTimes> {
  await loadCore();
  const bytes = await (await fetch(address)).arrayBuffer();
  const text = new TextDecoder().decode(bytes);
  // The bytes are in memory before the timed part, as they are for the native side.
  const file = { name: "document.lef", size: bytes.byteLength, arrayBuffer: async () => bytes } as unknown as File;
  const times: PageTimes = { openBytes: [], readLenex: [], domParser: [], swims: 0 };
  for (let run = 0; run < runs; run++) {
    let start = performance.now();
    const opened = await openLenexFile(file, "results");
    times.openBytes.push(performance.now() - start);
    times.swims = opened.clubs.reduce(
      (sum, club) => sum + club.athletes.reduce((n, athlete) => n + (athlete.swims?.length ?? 0), 0),
      0,
    );

    start = performance.now();
    readLenex(text, "results");
    times.readLenex.push(performance.now() - start);

    start = performance.now();
    const doc = new DOMParser().parseFromString(text, "application/xml");
    times.domParser.push(performance.now() - start);
    if (doc.getElementsByTagName("parsererror").length > 0) throw new Error("DOMParser refused the document");
  }
  return times;
}

(window as unknown as { measure: typeof measure }).measure = measure;
