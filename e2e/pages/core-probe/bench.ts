// Times, in this page, readLenex in results mode (until the Meet exists as JavaScript objects)
// and DOMParser alone on the same text. e2e/bench/wasm-bench.mjs drives it.
import { loadCore, readLenex } from "../../../app/core";

export interface PageTimes {
  readLenex: number[];
  domParser: number[];
  swims: number;
}

async function measure(address: string, runs: number): Promise<PageTimes> {
  await loadCore();
  const text = await (await fetch(address)).text();
  const times: PageTimes = { readLenex: [], domParser: [], swims: 0 };
  for (let run = 0; run < runs; run++) {
    let start = performance.now();
    const meet = readLenex(text, "results");
    times.readLenex.push(performance.now() - start);
    times.swims = meet.clubs.reduce(
      (sum, club) => sum + club.athletes.reduce((n, athlete) => n + (athlete.swims?.length ?? 0), 0),
      0,
    );

    start = performance.now();
    const doc = new DOMParser().parseFromString(text, "application/xml");
    times.domParser.push(performance.now() - start);
    if (doc.getElementsByTagName("parsererror").length > 0) throw new Error("DOMParser refused the document");
  }
  return times;
}

(window as unknown as { measure: typeof measure }).measure = measure;
