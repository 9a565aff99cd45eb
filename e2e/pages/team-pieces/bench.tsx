// Times, in this page, on one generated results document: readLenex alone against the whole import
// of 300 chosen athletes into a database of 500 (read, match, merge, commit to IndexedDB); and the
// opening of a card with 1,000 swims. Then the store alone against a plain put and get of the same
// database, and matching of 1,000 and 5,000 file athletes. e2e/bench/team-bench.mjs drives it.
import { createRoot } from "react-dom/client";
import type { Athlete, Club, SwimRecord } from "../../../app/core/index.ts";
import { loadCore, readLenex } from "../../../app/core/index.ts";
import { backupBytes, readBackup } from "../../../app/TeamManager/backup.ts";
import { importRows, mergeImportIntoTeam } from "../../../app/TeamManager/importing.ts";
import { matchImportRows } from "../../../app/TeamManager/matching.ts";
import { TeamSection } from "../../../app/TeamManager/index.tsx";
import { readTeamDatabase, writeTeamDatabase, type TeamDatabase } from "../../../app/TeamManager/store.ts";
import "../../../app/theme/tokens.css";
import "../../../app/ui/ui.css";

export interface TeamTimes {
  readLenex: number[];
  importAll: number[];
  openCard: { open: number[]; allStarts: number[] };
  fileAthletes: number;
  fileSwims: number;
  databaseSwims: number;
}

const oldSwim = (index: number): SwimRecord => ({
  meet: `Кубок ${index % 40}`,
  city: "Тула",
  start: `2025-0${1 + (index % 9)}-10`,
  date: `2025-0${1 + (index % 9)}-10`,
  course: index % 2 ? "SCM" : "LCM",
  event: String(index % 30),
  distance: [50, 100, 200, 400][index % 4],
  stroke: ["FREE", "BACK", "BREAST", "FLY"][index % 4],
  label: "100 м — Вольный стиль",
  time: `0${index % 10}:${String(10 + (index % 50)).padStart(2, "0")}.${String(index % 100).padStart(2, "0")}`,
  status: index % 17 === 0 ? "DSQ" : "",
});
const swimsOf = (count: number) => Array.from({ length: count }, (_, index) => oldSwim(index));

/** 300 cards of the file's first athletes in clubs of the same keys, and 200 others; 200 swims each. */
function databaseFor(chosen: Club[]): TeamDatabase {
  let left = 300;
  const known: Club[] = chosen.map((club) => {
    const athletes = club.athletes
      .slice(0, left)
      .map((athlete): Athlete => ({ ...athlete, id: `card-${athlete.id}`, entries: [], swims: swimsOf(200) }));
    left -= athletes.length;
    return { ...club, id: `club-${club.id}`, athletes };
  });
  const others = Array.from({ length: 200 }, (_, index): Athlete => ({
    id: `other-${index}`,
    lastName: `Другой${index}`,
    firstName: "Пловец",
    birthDate: "2011-01-01",
    gender: "M",
    entries: [],
    swims: swimsOf(200),
  }));
  return { revision: 0, clubs: [...known, { id: "others", name: "Прочие", city: "Тула", athletes: others }] };
}

async function measure(address: string, runs: number): Promise<TeamTimes> {
  await loadCore();
  const text = await (await fetch(address)).text();
  const first = readLenex(text, "results");
  const chosen: Club[] = [];
  for (let count = 0; count < 300; count += chosen[chosen.length - 1].athletes.length)
    chosen.push(first.clubs[chosen.length]);
  const database = databaseFor(chosen);
  const times: TeamTimes = {
    readLenex: [],
    importAll: [],
    openCard: { open: [], allStarts: [] },
    fileAthletes: first.clubs.reduce((n, club) => n + club.athletes.length, 0),
    fileSwims: first.clubs.reduce((n, club) => n + club.athletes.reduce((m, a) => m + (a.swims?.length ?? 0), 0), 0),
    databaseSwims: 500 * 200,
  };
  const chosenIds = chosen.map((club) => club.id);
  for (let run = 0; run < runs; run++) {
    let start = performance.now();
    readLenex(text, "results");
    times.readLenex.push(performance.now() - start);

    const held = { ...database, revision: (await readTeamDatabase()).revision };
    start = performance.now();
    const meet = readLenex(text, "results");
    const rows = importRows(meet, chosenIds, held).slice(0, 300);
    if (rows.some((row) => !row.exact)) throw new Error("a chosen athlete has no card");
    await writeTeamDatabase(mergeImportIntoTeam(held, rows, new Map()));
    times.importAll.push(performance.now() - start);
  }
  times.openCard = await openCards(runs);
  return times;
}

const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));

/**
 * From the click on the athlete's link until the card (in best times, as every opening starts) has
 * been laid out and painted; then the switch to "Все старты" until its 1,000 rows are painted.
 */
async function openCards(runs: number): Promise<{ open: number[]; allStarts: number[] }> {
  const athlete: Athlete = {
    id: "long",
    lastName: "Долгова",
    firstName: "Анна",
    birthDate: "2010-05-05",
    gender: "F",
    entries: [],
    swims: swimsOf(1000),
  };
  const db: TeamDatabase = { revision: 1, clubs: [{ id: "c", name: "Дельфин", city: "Тула", athletes: [athlete] }] };
  const root = document.getElementById("root")!;
  const navigation = { current: null };
  const times = { open: [] as number[], allStarts: [] as number[] };
  for (let run = 0; run < runs; run++) {
    const mount = createRoot(root);
    mount.render(
      <TeamSection
        initial="Команда"
        db={db}
        setDb={() => {}}
        busy={false}
        setBusy={() => {}}
        navigation={navigation}
        onPage={() => {}}
        sheet={{ name: "", city: "", startDate: "", endDate: "", course: "", sessions: [], events: [], clubs: [] }}
        close={() => {}}
        add={() => {}}
        example="roster"
      />,
    );
    await frame();
    const link = [...root.querySelectorAll("button")].find((button) => button.textContent === "Долгова Анна")!;
    const start = performance.now();
    link.click();
    await new Promise<void>((resolve) => {
      const check = () =>
        root.querySelector("[data-page=athleteCard] table") ? resolve() : requestAnimationFrame(check);
      check();
    });
    await frame();
    times.open.push(performance.now() - start);
    // Then the switch to every start: a table of all 1,000.
    const switched = performance.now();
    (root.querySelector("[aria-label='Результаты спортсмена'] button:last-child") as HTMLButtonElement).click();
    await new Promise<void>((resolve) => {
      const check = () =>
        // The first table is the times; the chart's points have a table of their own.
        root.querySelector("[data-page=athleteCard] table")?.querySelectorAll("tbody tr").length === 1000
          ? resolve()
          : requestAnimationFrame(check);
      check();
    });
    await frame();
    times.allStarts.push(performance.now() - switched);
    mount.unmount();
  }
  return times;
}

/** 500 athletes of 200 swims in 10 clubs; every swim's time differs, as in a long history. */
function bigDatabase(): TeamDatabase {
  const clubs: Club[] = Array.from({ length: 10 }, (_, club) => ({
    id: `club-${club}`,
    name: `Клуб ${club}`,
    city: "Тула",
    athletes: Array.from({ length: 50 }, (_, index): Athlete => {
      const number = club * 50 + index;
      return {
        id: `card-${number}`,
        lastName: `Фамилия${number}`,
        firstName: ["Анна", "Пётр", "Мария", "Иван"][number % 4],
        birthDate: `20${10 + (number % 6)}-0${1 + (number % 9)}-1${number % 10}`,
        gender: number % 2 ? "M" : "F",
        entries: [],
        swims: Array.from({ length: 200 }, (_, swim) => {
          const record = oldSwim(swim + number);
          const hundredths = 3000 + (((number * 200 + swim) * 7919) % 100000);
          const seconds = Math.floor(hundredths / 100);
          record.time = `${String(Math.floor(seconds / 60)).padStart(2, "0")}:${String(seconds % 60).padStart(2, "0")}.${String(hundredths % 100).padStart(2, "0")}`;
          return record;
        }),
      };
    }),
  }));
  return { revision: 0, clubs };
}

function onePlainRecord(mode: IDBTransactionMode, work: (store: IDBObjectStore) => IDBRequest): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open("team-bench-reference", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("team");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const request = work(open.result.transaction("team", mode).objectStore("team"));
      request.transaction!.oncomplete = () => {
        open.result.close();
        resolve(request.result);
      };
      request.transaction!.onabort = () => reject(request.transaction!.error);
    };
  });
}

export interface StoreTimes {
  read: number[];
  write: number[];
  plainGet: number[];
  plainPut: number[];
  swims: number;
}

/** writeTeamDatabase and readTeamDatabase against a put and a get of the same database as one plain value. */
async function measureStore(runs: number): Promise<StoreTimes> {
  const database = bigDatabase();
  const times: StoreTimes = { read: [], write: [], plainGet: [], plainPut: [], swims: 500 * 200 };
  let revision = (await readTeamDatabase()).revision;
  for (let run = 0; run < runs; run++) {
    let start = performance.now();
    revision = (await writeTeamDatabase({ ...database, revision })).revision;
    times.write.push(performance.now() - start);
    start = performance.now();
    const read = await readTeamDatabase();
    times.read.push(performance.now() - start);
    if (read.clubs.reduce((n, club) => n + club.athletes.reduce((m, a) => m + a.swims!.length, 0), 0) !== times.swims)
      throw new Error("the store lost swims");
    start = performance.now();
    await onePlainRecord("readwrite", (store) => store.put(database, "current"));
    times.plainPut.push(performance.now() - start);
    start = performance.now();
    await onePlainRecord("readonly", (store) => store.get("current"));
    times.plainGet.push(performance.now() - start);
  }
  return times;
}

/** A file of `count` athletes in clubs of 50; every tenth has a card among the 500. */
function fileClubs(count: number, cards: Athlete[]): Club[] {
  return Array.from({ length: count / 50 }, (_, club) => ({
    id: `file-${club}`,
    name: `Клуб файла ${club}`,
    athletes: Array.from({ length: 50 }, (_, index): Athlete => {
      const number = club * 50 + index;
      const card = cards[number % cards.length];
      return number % 10 === 0
        ? { ...card, id: `file-athlete-${number}`, swims: [] }
        : { ...card, id: `file-athlete-${number}`, lastName: `Новый${number}`, swims: [] };
    }),
  }));
}

/** matchImportRows of 1,000 and of 5,000 file athletes against the 500 cards, each repeated 20 times. */
function measureMatching(runs: number): { small: number[]; large: number[] } {
  const cards = bigDatabase().clubs.flatMap((club) => club.athletes);
  const small = fileClubs(1000, cards);
  const large = fileClubs(5000, cards);
  const times = { small: [] as number[], large: [] as number[] };
  const time = (clubs: Club[]) => {
    const start = performance.now();
    for (let repeat = 0; repeat < 20; repeat++) matchImportRows(clubs, cards);
    return (performance.now() - start) / 20;
  };
  for (let run = 0; run < runs; run++) {
    times.small.push(time(small));
    times.large.push(time(large));
  }
  return times;
}

export interface BackupTimes {
  save: number[];
  read: number[];
  stringify: number[];
  parse: number[];
  bytes: number;
  jsonBytes: number;
  exact: boolean;
}

/**
 * The copy of a base of 500 athletes with 100,000 swims and rank lists: made (JSON and gzip) and
 * read back (gunzip, JSON and the checks) against JSON.stringify and JSON.parse of the same alone.
 */
async function measureBackup(runs: number): Promise<BackupTimes> {
  const database: TeamDatabase = {
    ...bigDatabase(),
    backupAt: "2026-11-01T08:00:00.000Z",
    standards: [
      {
        id: "s",
        file: "нормативы.lxf",
        importedAt: "2026-09-01T00:00:00.000Z",
        lists: [
          {
            id: "1",
            name: "Норматив I разряд",
            code: "I",
            course: "SCM",
            gender: "F",
            type: "MINIMUM",
            minAge: 9,
            standards: [{ distance: 50, stroke: "FLY", relayCount: 1, time: "00:00:30.95" }],
          },
        ],
      },
    ],
  };
  const times: BackupTimes = { save: [], read: [], stringify: [], parse: [], bytes: 0, jsonBytes: 0, exact: true };
  const expected = JSON.stringify(database);
  times.jsonBytes = new TextEncoder().encode(expected).length;
  for (let run = 0; run < runs; run++) {
    let start = performance.now();
    const bytes = await backupBytes(database, "2026-12-18T10:00:00.000Z");
    times.save.push(performance.now() - start);
    times.bytes = bytes.length;
    start = performance.now();
    const copy = await readBackup(bytes);
    times.read.push(performance.now() - start);
    times.exact &&= JSON.stringify(copy.database) === expected && sameValue(copy.database, database);
    start = performance.now();
    const text = JSON.stringify(database);
    times.stringify.push(performance.now() - start);
    start = performance.now();
    JSON.parse(text);
    times.parse.push(performance.now() - start);
  }
  return times;
}

/** Equal values: the same keys with equal values, lists item by item. */
function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => sameValue((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

Object.assign(window, { measure, measureStore, measureMatching, measureBackup });
