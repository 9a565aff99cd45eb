// The typed face of the WebAssembly core: every call is synchronous once the module is attached,
// except opening a file, which must first read its bytes.
import { LenexError } from "./error";
import type {
  Athlete,
  Club,
  Eligibility,
  ApplicableStandard,
  EntryTime,
  Event,
  Meet,
  ReadMode,
  ReckoningSettings,
  RelayTeam,
  StrokeName,
  SwimRecord,
  TimeStandardList,
  TimeStandardRef,
} from "./model";

/** A binding's answer: status 0 done (`text` is the result), 1 the core's sentence, 2 any other failure. */
interface Answer {
  status: number;
  text: string;
}

/** A byte buffer owned by the module; large texts cross through these instead of as strings. */
interface NativeBytes {
  data(): number;
  size(): number;
  resize(size: number): void;
  delete(): void;
}

/** What the bindings export. */
export interface LenexModule {
  HEAPU8: Uint8Array;
  Bytes: new (size: number) => NativeBytes;
  readLenex(text: NativeBytes, mode: string, json: NativeBytes, swims: NativeBytes): Answer;
  checkLenexFile(name: string, size: number): Answer;
  openLenexFile(
    name: string,
    size: number,
    content: NativeBytes,
    mode: string,
    json: NativeBytes,
    swims: NativeBytes,
    sourceXml: NativeBytes,
  ): Answer;
  decodeLenexBytes(bytes: NativeBytes, text: NativeBytes): Answer;
  openTimeStandardsFile(name: string, size: number, content: NativeBytes, json: NativeBytes): Answer;
  decodeTableBytes(bytes: NativeBytes, text: NativeBytes): Answer;
  reckoningSettings(hasSource: boolean, sourceXml: NativeBytes, startDate: string): Answer;
  ageOnReckoningDate(type: string, date: string, athlete: string): Answer;
  checkEligibility(type: string, date: string, athlete: string, event: string): Answer;
  relaySwimmerReason(type: string, date: string, club: string, team: string, event: string, athlete: string): Answer;
  relayProblems(type: string, date: string, club: string, events: string): Answer;
  setTimeStandards(lists: string, course: string, times: NativeBytes): Answer;
  timeStandardsFor(
    type: string,
    date: string,
    gender: string,
    birthDate: string,
    distance: number,
    stroke: string,
    relayCount: number,
    refs: string,
    time: string,
    out: NativeBytes,
  ): Answer;
  writeLenex(meet: NativeBytes, hasSource: boolean, sourceXml: NativeBytes, out: NativeBytes): Answer;
  buildLxfArchive(
    meet: NativeBytes,
    hasSource: boolean,
    sourceXml: NativeBytes,
    innerName: string,
    out: NativeBytes,
  ): Answer;
  normalizeEntryTime(text: string): Answer;
  toMinutesForm(text: string): Answer;
  toDisplayTime(text: string): Answer;
  formatTypedDigits(digits: string, distance: number): Answer;
  checkDate(text: string, label: string): Answer;
  eventLabel(distance: number, stroke: string, relayCount: number): string;
  strokeNames(): string;
  strokeName(code: string): string;
  allowanceSentence(report: string): Answer;
}

let attached: LenexModule | undefined;
let strokeTable: readonly StrokeName[] | undefined;

export function attachModule(module: LenexModule): void {
  attached = module;
  strokeTable = undefined;
  memo = undefined;
  standardsMemo = undefined;
}

function wasm(): LenexModule {
  if (!attached) throw new Error("The LENEX core is not loaded yet: await loadCore() first.");
  return attached;
}

function settle(answer: Answer): string {
  if (answer.status === 0) return answer.text;
  if (answer.status === 1) throw new LenexError(answer.text);
  throw new Error(answer.text);
}

const encoder = new TextEncoder();
// Keeps a leading byte-order mark: texts cross unchanged.
const decoder = new TextDecoder("utf-8", { ignoreBOM: true });

/** Buffers of one call, all released when it ends. */
class Transfer {
  private readonly held: NativeBytes[] = [];
  constructor(readonly module: LenexModule) {}

  bytes(content: Uint8Array): NativeBytes {
    const buffer = this.out(content.length);
    // Read HEAPU8 only now: allocating may have grown the memory.
    this.module.HEAPU8.set(content, buffer.data());
    return buffer;
  }

  text(content: string): NativeBytes {
    // Encoded straight into the module's memory. LENEX text takes little more than a byte per
    // UTF-16 unit; when the guess is short, the rest gets the worst case of three.
    const buffer = this.out(content.length + (content.length >> 3) + 16);
    let { read, written } = encoder.encodeInto(content, this.view(buffer));
    if (read < content.length) {
      buffer.resize(written + 3 * (content.length - read));
      const rest = encoder.encodeInto(content.slice(read), this.view(buffer).subarray(written));
      written += rest.written;
    }
    buffer.resize(written);
    return buffer;
  }

  out(size = 0): NativeBytes {
    const buffer = new this.module.Bytes(size);
    this.held.push(buffer);
    return buffer;
  }

  view(buffer: NativeBytes): Uint8Array {
    const start = buffer.data();
    return this.module.HEAPU8.subarray(start, start + buffer.size());
  }

  readText(buffer: NativeBytes): string {
    return decoder.decode(this.view(buffer));
  }

  release(): void {
    for (const buffer of this.held) buffer.delete();
  }
}

function transfer<T>(work: (t: Transfer, m: LenexModule) => T): T {
  const t = new Transfer(wasm());
  try {
    return work(t, t.module);
  } finally {
    t.release();
  }
}

/** What a read allowed in a file that strays from LENEX: each kind once, with its count and one example. */
export interface ReadAllowance {
  /** A stable code of the allowance, e.g. "dateWithTime". */
  kind: string;
  count: number;
  /** One place where it was allowed, as written in the file. */
  example: string;
}

const reports = new WeakMap<Meet, readonly ReadAllowance[]>();

/** The allowances of the read that made this meet object; empty for a meet read strictly or not read. */
export function readReport(meet: Meet): readonly ReadAllowance[] {
  return reports.get(meet) ?? [];
}

/** One Russian sentence naming the allowances ("Прочитано с поправками: …"), or "" when there are none. */
export function allowanceSentence(report: readonly ReadAllowance[]): string {
  if (report.length === 0) return "";
  return settle(wasm().allowanceSentence(JSON.stringify(report)));
}

/** A meet read from a document: its JSON text, its swims table, its source document, and the read's report. */
function readMeet(
  t: Transfer,
  json: NativeBytes,
  swims: NativeBytes,
  sourceXml: string | Uint8Array,
  report: string,
): Meet {
  const meet = JSON.parse(t.readText(json)) as Meet;
  const allowances = JSON.parse(report) as ReadAllowance[];
  if (allowances.length > 0) reports.set(meet, Object.freeze(allowances.map((a) => Object.freeze(a))));
  attachSwims(meet, t.view(swims).slice().buffer);
  if (typeof sourceXml === "string") meet.sourceXml = sourceXml;
  else decodedOnFirstUse(meet, sourceXml);
  return meet;
}

/**
 * Gives the meet its source document as UTF-8 bytes, decoded into a string the first time
 * `sourceXml` is read: a results import never reads it, and decoding tens of megabytes of
 * Cyrillic costs more than the rest of the crossing. Reading or assigning leaves a plain property.
 */
function decodedOnFirstUse(meet: Meet, bytes: Uint8Array): void {
  const keep = (value: string | undefined) => {
    Object.defineProperty(meet, "sourceXml", { value, writable: true, enumerable: true, configurable: true });
    return value;
  };
  Object.defineProperty(meet, "sourceXml", {
    enumerable: true,
    configurable: true,
    get: () => keep(decoder.decode(bytes)),
    set: keep,
  });
}

/** Puts back the swims that crossed as a table (SwimTable in core/wasm/bindings.cpp sets its columns). */
function attachSwims(meet: Meet, table: ArrayBuffer): void {
  const [athletes, swims, width] = new Uint32Array(table, 0, 3);
  const counts = new Uint32Array(table, 12, athletes);
  const cells = new Uint32Array(table, 12 + 4 * athletes, width * swims);
  const lists = new Uint8Array(table, 12 + 4 * (athletes + width * swims));
  const { columns, texts, numbers } = JSON.parse(decoder.decode(lists)) as {
    columns: string[];
    texts: string[];
    numbers: number[];
  };
  const column = (field: keyof SwimRecord) => {
    const at = columns.indexOf(field);
    if (at < 0) throw new Error(`The swims table has no column ${field}.`);
    return at;
  };
  // Each record is one object literal, so that every record has the same shape.
  const [meetAt, cityAt, startAt, dateAt, courseAt, eventAt, distanceAt, strokeAt, labelAt, timeAt, statusAt] = (
    ["meet", "city", "start", "date", "course", "event", "distance", "stroke", "label", "time", "status"] as const
  ).map(column);
  let athlete = 0;
  let cell = 0;
  for (const club of meet.clubs) {
    for (const swimmer of club.athletes) {
      if (!swimmer.swims) continue;
      const records: SwimRecord[] = [];
      for (let left = counts[athlete++]; left > 0; left--, cell += width) {
        records.push({
          meet: texts[cells[cell + meetAt]],
          city: texts[cells[cell + cityAt]],
          start: texts[cells[cell + startAt]],
          date: texts[cells[cell + dateAt]],
          course: texts[cells[cell + courseAt]],
          event: texts[cells[cell + eventAt]],
          distance: numbers[cells[cell + distanceAt]],
          stroke: texts[cells[cell + strokeAt]],
          label: texts[cells[cell + labelAt]],
          time: texts[cells[cell + timeAt]],
          status: texts[cells[cell + statusAt]],
        });
      }
      swimmer.swims = records;
    }
  }
}

/** The meet's JSON form and its source document, which crosses apart from it. */
function meetArguments(t: Transfer, meet: Meet): [NativeBytes, boolean, NativeBytes] {
  const { sourceXml, ...model } = meet;
  const source = sourceXml === undefined ? t.out() : t.text(sourceXml);
  return [t.text(JSON.stringify(model)), sourceXml !== undefined, source];
}

export function readLenex(text: string, mode: ReadMode): Meet {
  return transfer((t, m) => {
    const json = t.out();
    const swims = t.out();
    const report = settle(m.readLenex(t.text(text), mode, json, swims));
    return readMeet(t, json, swims, text, report);
  });
}

/** Opens a file given by name and size; `readBytes` runs only after the name and size pass. */
export async function openLenexBytes(
  name: string,
  size: number,
  readBytes: () => Promise<Uint8Array> | Uint8Array,
  mode: ReadMode,
): Promise<Meet> {
  settle(wasm().checkLenexFile(name, size));
  const content = await readBytes();
  return transfer((t, m) => {
    const json = t.out();
    const swims = t.out();
    const source = t.out();
    const report = settle(m.openLenexFile(name, size, t.bytes(content), mode, json, swims, source));
    return readMeet(t, json, swims, t.view(source).slice(), report);
  });
}

/** The time-standard lists of a file that may hold no meet; a file without a list that reads is refused. */
export async function openTimeStandardsBytes(
  name: string,
  size: number,
  readBytes: () => Promise<Uint8Array> | Uint8Array,
): Promise<TimeStandardList[]> {
  settle(wasm().checkLenexFile(name, size));
  const content = await readBytes();
  return transfer((t, m) => {
    const json = t.out();
    settle(m.openTimeStandardsFile(name, size, t.bytes(content), json));
    return JSON.parse(t.readText(json)) as TimeStandardList[];
  });
}

/** A table file's text (.csv): UTF-8 when the bytes are UTF-8, else windows-1251. */
export function decodeTableBytes(bytes: Uint8Array): string {
  return transfer((t, m) => {
    const text = t.out();
    settle(m.decodeTableBytes(t.bytes(bytes), text));
    return t.readText(text);
  });
}

export function decodeLenexBytes(bytes: Uint8Array): string {
  return transfer((t, m) => {
    const text = t.out();
    settle(m.decodeLenexBytes(t.bytes(bytes), text));
    return t.readText(text);
  });
}

// The reckoning settings of the last meet asked about, so that testing many athlete–event
// pairs parses its source document once. A failure is kept as well: it would only repeat.
let memo:
  { sourceXml: string | undefined; startDate: string; settings?: ReckoningSettings; failure?: unknown } | undefined;

export function reckoningSettings(meet: Meet): ReckoningSettings {
  const m = wasm();
  if (!memo || memo.sourceXml !== meet.sourceXml || memo.startDate !== meet.startDate) {
    memo = { sourceXml: meet.sourceXml, startDate: meet.startDate };
    try {
      const answer = transfer((t) => {
        const source = meet.sourceXml === undefined ? t.out() : t.text(meet.sourceXml);
        return m.reckoningSettings(meet.sourceXml !== undefined, source, meet.startDate);
      });
      memo.settings = Object.freeze(JSON.parse(settle(answer)) as ReckoningSettings);
    } catch (failure) {
      memo.failure = failure;
    }
  }
  if (memo.failure !== undefined) throw memo.failure;
  return memo.settings!;
}

// Stands in for the meet's settings until an age is needed. The core tests relay, gender and the
// birth date before it uses the settings, so a source document that fails to parse (a damaged
// stored draft) cannot hide those answers; any valid date serves, as only "an age came out" counts.
const beforeReckoning: ReckoningSettings = { type: "YEAR", date: "0001-01-01" };

/** The meet's settings when they are already known, without computing them. */
function knownSettings(meet: Meet): ReckoningSettings | undefined {
  const known = memo && memo.sourceXml === meet.sourceXml && memo.startDate === meet.startDate;
  return known ? memo!.settings : undefined;
}

function ageWith(settings: ReckoningSettings, athlete: string): number | null {
  return JSON.parse(settle(wasm().ageOnReckoningDate(settings.type, settings.date, athlete))) as number | null;
}

function eligibilityWith(settings: ReckoningSettings, athlete: string, event: string): Eligibility {
  return JSON.parse(settle(wasm().checkEligibility(settings.type, settings.date, athlete, event))) as Eligibility;
}

export function ageOnReckoningDate(meet: Meet, athlete: Athlete): number | null {
  const json = JSON.stringify(athlete);
  const known = knownSettings(meet);
  if (known) return ageWith(known, json);
  return ageWith(beforeReckoning, json) === null ? null : ageWith(reckoningSettings(meet), json);
}

export function checkEligibility(meet: Meet, athlete: Athlete, event: Event): Eligibility {
  const athleteJson = JSON.stringify(athlete);
  const eventJson = JSON.stringify(event);
  const known = knownSettings(meet);
  if (known) return eligibilityWith(known, athleteJson, eventJson);
  const early = eligibilityWith(beforeReckoning, athleteJson, eventJson);
  return early.age === undefined ? early : eligibilityWith(reckoningSettings(meet), athleteJson, eventJson);
}

/**
 * Why the athlete may not swim for the team on the relay event, as one sentence (gender, age,
 * already in another team of the event); null when they may. The rules are the export's.
 */
export function relaySwimmerReason(
  meet: Meet,
  club: Club,
  team: RelayTeam,
  event: Event,
  athlete: Athlete,
): string | null {
  const settings = reckoningSettings(meet);
  // Only the club's teams and the athlete's own fields count: roster and swims stay behind.
  const clubJson = JSON.stringify({ ...club, athletes: [] });
  const athleteJson = JSON.stringify({ ...athlete, entries: [], swims: undefined });
  const answer = wasm().relaySwimmerReason(
    settings.type,
    settings.date,
    clubJson,
    JSON.stringify(team),
    JSON.stringify(event),
    athleteJson,
  );
  return JSON.parse(settle(answer)) as string | null;
}

/** A problem the export would find in a club's relay teams. */
export interface RelayProblem {
  /** The team's place in the club's `relays`. */
  team: number;
  /** The event of the entry it is about; absent for the team itself. */
  eventId?: string;
  sentence: string;
}

/**
 * Every problem the export would find in the club's relay teams, in its order: per team, the
 * team's own (whole sentences), then each entry's (what the export says after naming the entry).
 */
export function relayProblems(meet: Meet, club: Club): RelayProblem[] {
  const settings = reckoningSettings(meet);
  const used = new Set((club.relays ?? []).flatMap((team) => team.entries.map((entry) => entry.eventId)));
  // Only the roster's own fields count, and only the events the teams are entered on.
  const athletes = club.athletes.map((athlete) => ({ ...athlete, entries: [], swims: undefined }));
  const answer = wasm().relayProblems(
    settings.type,
    settings.date,
    JSON.stringify({ ...club, athletes }),
    JSON.stringify(meet.events.filter((event) => used.has(event.id))),
  );
  return JSON.parse(settle(answer)) as RelayProblem[];
}

// The lists last handed to the module, with the meet's course: a meet's lists cross once, then
// every question carries only the athlete's gender and birth date, the event's style and
// references and the time, and the answer comes back in a buffer kept with them. Answers are
// remembered by all they depend on, so that a screen asking again after one entry changed crosses
// to the module for that entry only. A failure is kept as well: it would only repeat.
let standardsMemo:
  | {
      lists: TimeStandardList[];
      course: string;
      /** Each list's standards' times, as the module reads them, by the list's index. */
      times: string[][];
      out: NativeBytes;
      answers: Map<string, ApplicableStandard[]>;
      failure?: unknown;
    }
  | undefined;
const answersKept = 4096;

// The references of an event as the binding takes them, made once per references array.
const refsText = new WeakMap<readonly TimeStandardRef[], string>();

function refsArgument(refs: readonly TimeStandardRef[]): string {
  let text = refsText.get(refs);
  if (text === undefined) {
    text = refs.map((ref) => `${ref.listId}\u001f${ref.marker ?? ""}`).join("\u001e");
    refsText.set(refs, text);
  }
  return text;
}

/** The standards timeStandardsFor's binding gives by position (see core/wasm/bindings.cpp), frozen. */
function standardsFrom(
  heap: Uint8Array,
  out: NativeBytes,
  memo: { lists: readonly TimeStandardList[]; times: string[][] },
  refs: readonly TimeStandardRef[],
): ApplicableStandard[] {
  // The buffer is the module's allocation, aligned for its words.
  const words = new Uint32Array(heap.buffer, heap.byteOffset + out.data(), out.size() >> 2);
  const standards: ApplicableStandard[] = [];
  for (let at = 1; at < words.length; at += 6) {
    const list = memo.lists[words[at]];
    const labelFrom = words[at + 3];
    const label = labelFrom === 0 ? refs[words[at + 2]].marker! : labelFrom === 1 ? list.code! : list.name;
    const time = memo.times[words[at]][words[at + 1]];
    const hundredths = words[at + 4];
    standards.push(
      Object.freeze({ listId: list.id, label, type: list.type, time, hundredths, met: words[at + 5] === 1 }),
    );
  }
  // Frozen, as it is shared: changing it would change the answer of later calls.
  return Object.freeze(standards) as ApplicableStandard[];
}

/**
 * The referenced standards that apply to the athlete on this event, fastest first, each with
 * whether `time` meets it. The answer is frozen and may be shared by calls asking the same.
 */
export function timeStandardsFor(meet: Meet, athlete: Athlete, event: Event, time: EntryTime): ApplicableStandard[] {
  const refs = event.timeStandardRefs;
  const lists = meet.timeStandardLists;
  if (!refs || refs.length === 0 || !lists || lists.length === 0) return [];
  const m = wasm();
  if (!standardsMemo || standardsMemo.lists !== lists || standardsMemo.course !== meet.course) {
    standardsMemo?.out.delete();
    standardsMemo = { lists, course: meet.course, times: [], out: new m.Bytes(0), answers: new Map() };
    try {
      const times = transfer((t) => {
        const out = t.out();
        settle(m.setTimeStandards(JSON.stringify(lists), meet.course, out));
        return t.readText(out).split("\u001f");
      });
      let at = 0;
      standardsMemo.times = lists.map((list) => times.slice(at, (at += list.standards.length)));
    } catch (failure) {
      standardsMemo.failure = failure;
    }
  }
  if (standardsMemo.failure !== undefined) throw standardsMemo.failure;
  const settings = reckoningSettings(meet);
  const { gender, birthDate } = athlete;
  const { distance, stroke } = event;
  const args = [
    settings.type,
    settings.date,
    gender,
    birthDate,
    distance,
    stroke,
    event.relayCount ?? 1,
    refsArgument(refs),
    time,
  ] as const;
  const key = args.join("\u001d");
  const { answers, out } = standardsMemo;
  let answer = answers.get(key);
  if (answer === undefined) {
    settle(m.timeStandardsFor(...args, out));
    answer = standardsFrom(m.HEAPU8, out, standardsMemo, refs);
    if (answers.size >= answersKept) answers.clear();
    answers.set(key, answer);
  }
  return answer;
}

export function writeLenex(meet: Meet): string {
  return transfer((t, m) => {
    const out = t.out();
    settle(m.writeLenex(...meetArguments(t, meet), out));
    return t.readText(out);
  });
}

/** The bytes of an .lxf archive holding writeLenex(meet) as `innerName`. */
export function buildLxfArchive(meet: Meet, innerName = "entries.lef"): Uint8Array {
  return transfer((t, m) => {
    const out = t.out();
    settle(m.buildLxfArchive(...meetArguments(t, meet), innerName, out));
    return t.view(out).slice();
  });
}

export function normalizeEntryTime(text: string): string {
  return settle(wasm().normalizeEntryTime(text));
}

export function toMinutesForm(text: string): string {
  return settle(wasm().toMinutesForm(text));
}

export function toDisplayTime(text: string): string {
  return settle(wasm().toDisplayTime(text));
}

export function formatTypedDigits(digits: string, distance: number): string {
  return settle(wasm().formatTypedDigits(digits, distance));
}

export function checkDate(text: string, label: string): string {
  return settle(wasm().checkDate(text, label));
}

export function eventLabel(distance: number, stroke: string, relayCount = 1): string {
  return wasm().eventLabel(distance, stroke, relayCount);
}

export function strokeNames(): readonly StrokeName[] {
  strokeTable ??= Object.freeze((JSON.parse(wasm().strokeNames()) as StrokeName[]).map((row) => Object.freeze(row)));
  return strokeTable;
}

export function strokeName(code: string): string {
  return wasm().strokeName(code);
}

/** Every function of the face except opening a file, whose argument differs by host. */
export const coreFunctions = {
  readLenex,
  decodeLenexBytes,
  decodeTableBytes,
  reckoningSettings,
  ageOnReckoningDate,
  checkEligibility,
  relaySwimmerReason,
  relayProblems,
  timeStandardsFor,
  writeLenex,
  buildLxfArchive,
  normalizeEntryTime,
  toMinutesForm,
  toDisplayTime,
  formatTypedDigits,
  checkDate,
  eventLabel,
  strokeNames,
  strokeName,
  readReport,
  allowanceSentence,
};
