// The team database in IndexedDB, shared by every window of the user. Each read or write opens the
// database and closes it when its transaction ends; a write compares revisions and puts inside one
// read-write transaction, so two writers from the same revision can never both succeed.
//
// Two records under two keys: "current" holds the roster and the revision, "swims" every athlete's
// swims packed in columns, so a hundred thousand swims clone as a few typed arrays and lists of
// values instead of a hundred thousand objects, and the compare of a write reads the roster alone.
// Version 1 held the whole database under "current"; opening at version 2 packs such a record
// once, and a copy of the program that still opens at version 1 is refused by the store instead of
// reading records it does not understand.
import type { Athlete, Club, SwimRecord, TimeStandardList } from "../core/index.ts";

export interface TeamDatabase {
  /** 0 while nothing has been stored; each successful write stores the writer's revision plus 1. */
  revision: number;
  clubs: Club[];
  /** The team's rank lists, by the file they came from; absent in records stored before them. */
  standards?: TeamStandardSet[];
  /** When the last copy of the database was saved (ISO date and time); absent while none was. */
  backupAt?: string;
}

/** The time-standard lists of one imported file. */
export interface TeamStandardSet {
  id: string;
  /** The file's name, as chosen or dropped. */
  file: string;
  /** ISO date and time of the import. */
  importedAt: string;
  lists: TimeStandardList[];
}

export const conflictText = "База изменилась в другом окне. Откройте раздел заново.";

const databaseName = "lenex-team";
const databaseVersion = 2;
const storeName = "team";
const rosterKey = "current";
const swimsKey = "swims";

/**
 * One field of every packed swim, one after another: per swim 0 where it lacks the field, else 1 +
 * the place of its value in `values`. A field of few distinct values lists each once; one of many
 * lists every swim's value at the swim's own place.
 */
interface SwimColumn {
  name: string;
  codes: Uint32Array;
  values: unknown[];
}

/** The swims of the roster's athletes, clubs in order. */
interface SwimColumns {
  /** Per athlete: how many swims are packed, or -1 when its record in the roster keeps its own. */
  counts: Int32Array;
  columns: SwimColumn[];
}

export function emptyTeamDatabase(): TeamDatabase {
  return { revision: 0, clubs: [] };
}

type Fields = Record<string, unknown>;

function isPlainObject(value: unknown): value is Fields {
  return typeof value === "object" && value !== null && Object.getPrototypeOf(value) === Object.prototype;
}

/** Swims are packed when they are a list of plain records; anything else stays where it is. */
function packableSwims(athlete: unknown): Fields[] | null {
  if (!isPlainObject(athlete) || !Array.isArray(athlete.swims)) return null;
  const swims = athlete.swims as unknown[];
  for (let index = 0; index < swims.length; index++) if (!isPlainObject(swims[index])) return null;
  return swims as Fields[];
}

/** Past this many distinct values a column stops listing each once when they are most of its values. */
const fewValues = 1024;

class ColumnPacker {
  readonly codes: Uint32Array;
  values: unknown[] = [];
  private places: Map<unknown, number> | null = new Map();
  private seen = 0;
  private last: unknown;
  private lastCode: number | undefined;

  constructor(
    readonly name: string,
    total: number,
  ) {
    this.codes = new Uint32Array(total);
  }

  add(row: number, value: unknown): void {
    this.seen++;
    if (this.places) {
      // Swims of one meet follow each other: the value of the swim before is worth a look first.
      let code = value === this.last ? this.lastCode : this.places.get(value);
      if (code === undefined) {
        code = this.values.push(value);
        this.places.set(value, code);
        if (code > fewValues && code * 2 > this.seen) return this.listEveryValue(row);
      }
      this.codes[row] = code;
      this.last = value;
      this.lastCode = code;
      return;
    }
    while (this.values.length < row) this.values.push(undefined);
    this.values.push(value);
    this.codes[row] = row + 1;
  }

  /** From `row` on every swim's value stands at its own place, and those before move there too. */
  private listEveryValue(row: number): void {
    const distinct = this.values;
    this.values = [];
    for (let before = 0; before < row; before++) {
      const code = this.codes[before];
      this.values.push(code === 0 ? undefined : distinct[code - 1]);
      if (code !== 0) this.codes[before] = before + 1;
    }
    this.places = null;
    this.values.push(distinct[distinct.length - 1]);
    this.codes[row] = row + 1;
  }
}

interface PackedTeam {
  roster: TeamDatabase;
  swims: SwimColumns;
}

/** The roster without the swims that can be packed, and those swims in columns. */
function packTeam(database: TeamDatabase, revision: number): PackedTeam {
  const counts: number[] = [];
  const lists: Fields[][] = [];
  let total = 0;
  const clubs = database.clubs.map((club) => ({
    ...club,
    athletes: club.athletes.map((athlete) => {
      const swims = packableSwims(athlete);
      counts.push(swims ? swims.length : -1);
      if (!swims) return athlete;
      lists.push(swims);
      total += swims.length;
      const { swims: _packed, ...rest } = athlete;
      return rest as Athlete;
    }),
  }));
  const columns = new Map<string, ColumnPacker>();
  let row = 0;
  for (const swims of lists) {
    for (const swim of swims) {
      for (const name in swim) {
        let column = columns.get(name);
        if (!column) columns.set(name, (column = new ColumnPacker(name, total)));
        column.add(row, swim[name]);
      }
      row++;
    }
  }
  const packed = [...columns.values()].map(({ name, codes, values }) => ({ name, codes, values }));
  return { roster: { ...database, revision, clubs }, swims: { counts: Int32Array.from(counts), columns: packed } };
}

const swimFields = [
  "meet",
  "city",
  "start",
  "date",
  "course",
  "event",
  "distance",
  "stroke",
  "label",
  "time",
  "status",
] as const satisfies readonly (keyof SwimRecord)[];

/**
 * The swim of each row. When every swim has just the fields of a SwimRecord, each is made whole
 * at once, which is several times faster than setting its fields one by one.
 */
function swimReader(columns: SwimColumn[]): (row: number) => Fields {
  const names = columns.map((column) => column.name);
  const whole =
    names.length === swimFields.length &&
    swimFields.every((field) => names.includes(field)) &&
    columns.every((column) => !column.codes.includes(0));
  if (!whole)
    return (row) => {
      const swim: Fields = {};
      for (const { name, codes, values } of columns) if (codes[row] !== 0) swim[name] = values[codes[row] - 1];
      return swim;
    };
  const [meet, city, start, date, course, event, distance, stroke, label, time, status] = swimFields.map(
    (field) => columns[names.indexOf(field)],
  );
  const value = (column: SwimColumn, row: number) => column.values[column.codes[row] - 1];
  return (row) => ({
    meet: value(meet, row),
    city: value(city, row),
    start: value(start, row),
    date: value(date, row),
    course: value(course, row),
    event: value(event, row),
    distance: value(distance, row),
    stroke: value(stroke, row),
    label: value(label, row),
    time: value(time, row),
    status: value(status, row),
  });
}

/** The database of the stored roster and swims; without packed swims the roster is the whole of it. */
function unpackTeam(roster: TeamDatabase, packed: SwimColumns | undefined): TeamDatabase {
  if (!packed) return roster;
  const swimAt = swimReader(packed.columns);
  let place = 0;
  let row = 0;
  for (const club of roster.clubs) {
    for (const athlete of club.athletes) {
      const count = packed.counts[place++];
      if (count < 0) continue;
      const swims = new Array<Fields>(count);
      for (let index = 0; index < count; index++) swims[index] = swimAt(row++);
      athlete.swims = swims as unknown as Athlete["swims"];
    }
  }
  return roster;
}

/** Puts both records; a put that throws aborts the transaction through `fail`. */
function putTeam(store: IDBObjectStore, { roster, swims }: PackedTeam, fail: (error: unknown) => void): void {
  try {
    store.put(roster, rosterKey);
    store.put(swims, swimsKey);
  } catch (error) {
    fail(error);
  }
}

/** Opens the database; from nothing it creates the store, from version 1 it packs the stored database. */
function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(databaseName, databaseVersion);
    request.onupgradeneeded = (event) => {
      if (event.oldVersion === 0) {
        request.result.createObjectStore(storeName);
        return;
      }
      const upgrade = request.transaction!;
      const store = upgrade.objectStore(storeName);
      const reading = store.get(rosterKey);
      reading.onsuccess = () => {
        const stored = reading.result as TeamDatabase | undefined;
        if (stored) putTeam(store, packTeam(stored, stored.revision), () => upgrade.abort());
      };
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/**
 * Runs `work` in one transaction on the store and settles when the transaction ends: with what
 * `work` returned when it completes, else with the failure `work` gave or the transaction's own
 * error. The connection is closed either way.
 */
async function inTransaction<T>(
  mode: IDBTransactionMode,
  work: (store: IDBObjectStore, fail: (error: unknown) => void) => () => T,
): Promise<T> {
  const database = await openDatabase();
  return new Promise<T>((resolve, reject) => {
    let failure: unknown;
    let transaction: IDBTransaction;
    try {
      transaction = database.transaction(storeName, mode);
    } catch (error) {
      database.close();
      reject(error);
      return;
    }
    const fail = (error: unknown) => {
      failure = error;
      transaction.abort();
    };
    const result = work(transaction.objectStore(storeName), fail);
    transaction.oncomplete = () => {
      database.close();
      resolve(result());
    };
    transaction.onabort = () => {
      database.close();
      reject(failure ?? transaction.error ?? new Error(""));
    };
  });
}

export function readTeamDatabase(): Promise<TeamDatabase> {
  return inTransaction("readonly", (store) => {
    const roster = store.get(rosterKey);
    const swims = store.get(swimsKey);
    return () => {
      const stored = roster.result as TeamDatabase | undefined;
      return stored ? unpackTeam(stored, swims.result as SwimColumns | undefined) : emptyTeamDatabase();
    };
  });
}

/**
 * Stores `database` when the stored revision equals its own and yields what was stored: a copy
 * with the revision raised by 1. A different stored revision fails with `conflictText`.
 */
export async function writeTeamDatabase(database: TeamDatabase): Promise<TeamDatabase> {
  const revision = database.revision + 1;
  const packed = packTeam(database, revision);
  return inTransaction("readwrite", (store, fail) => {
    const request = store.get(rosterKey);
    request.onsuccess = () => {
      const current = (request.result as TeamDatabase | undefined)?.revision ?? 0;
      if (current !== database.revision) fail(new Error(conflictText));
      else putTeam(store, packed, fail);
    };
    return () => ({ ...database, revision });
  });
}
