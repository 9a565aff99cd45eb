// Times, in this page, on one results document: opening its bytes (decoding and reading until the
// Meet exists as JavaScript objects, the work native read_bench times in process), readLenex of
// its text, and DOMParser alone on the same text; and, on a real invitation with rank lists, the
// cost of one timeStandardsFor call against one checkEligibility call. e2e/bench/wasm-bench.mjs
// drives it.
import {
  checkEligibility,
  loadCore,
  openLenexFile,
  readLenex,
  timeStandardsFor,
  type Athlete,
} from "../../../app/core";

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

export interface StandardsTimes {
  /** Per call, in milliseconds, for each run: computed in the module, remembered, and checkEligibility. */
  computed: number[];
  remembered: number[];
  eligibility: number[];
  calls: number;
}

// A screen of entries: 100 athletes of both genders and several ages, 400 entries on events of
// their gender that refer to rank lists. Each run gives every entry a time not asked before, so
// each call is computed in the module, then asks the same again, as a screen does after another
// entry changed. The lists cross to the module once, before the timed runs, as once per meet.
async function measureStandards(address: string, runs: number): Promise<StandardsTimes> {
  await loadCore();
  const file = new File([await (await fetch(address)).arrayBuffer()], "invite.lxf");
  const meet = await openLenexFile(file, "entries");
  const athletes: Athlete[] = Array.from({ length: 100 }, (_, i) => ({
    id: String(i),
    firstName: "Имя",
    lastName: `Фамилия ${i}`,
    birthDate: `${2008 + (i % 11)}-0${1 + (i % 9)}-15`,
    gender: i % 2 === 0 ? "F" : "M",
    entries: [],
  }));
  const pairs = athletes.flatMap((athlete, i) =>
    meet.events
      .filter((event) => event.gender === athlete.gender && event.timeStandardRefs)
      .slice(i % 4, (i % 4) + 4)
      .map((event, k) => ({ athlete, event, seconds: 30 + ((i + k) % 50) })),
  );
  const timeOf = (seconds: number, run: number) => `00:${seconds}.${String(run).padStart(2, "0")}`;
  for (const { athlete, event, seconds } of pairs) {
    timeStandardsFor(meet, athlete, event, timeOf(seconds, 99));
    checkEligibility(meet, athlete, event);
  }
  const times: StandardsTimes = { computed: [], remembered: [], eligibility: [], calls: pairs.length };
  const perCall = (start: number) => (performance.now() - start) / pairs.length;
  for (let run = 0; run < runs; run++) {
    let start = performance.now();
    for (const { athlete, event, seconds } of pairs) timeStandardsFor(meet, athlete, event, timeOf(seconds, run));
    times.computed.push(perCall(start));
    start = performance.now();
    for (const { athlete, event, seconds } of pairs) timeStandardsFor(meet, athlete, event, timeOf(seconds, run));
    times.remembered.push(perCall(start));
    start = performance.now();
    for (const { athlete, event } of pairs) checkEligibility(meet, athlete, event);
    times.eligibility.push(perCall(start));
  }
  return times;
}

Object.assign(window, { measure, measureStandards });
