// The team database: one record under one key of IndexedDB, shared by every window of the user.
// Each read or write opens the database and closes it when its transaction ends; a write compares
// revisions and puts inside one read-write transaction, so two writers from the same revision can
// never both succeed.
//
// The record keeps the roster as it is and every athlete's swims apart from it, packed in columns:
// a hundred thousand swims clone as a few typed arrays and one list of distinct values instead of a
// hundred thousand objects. Version 1 held the database as it is; opening at version 2 packs such a
// record once, and a copy of the program that still opens at version 1 is refused by the store
// instead of reading a record it does not understand.
import type { Athlete, Club, SwimRecord } from "../core/index.ts";

export interface TeamDatabase {
  /** 0 while nothing has been stored; each successful write stores the writer's revision plus 1. */
  revision: number;
  clubs: Club[];
}

export const conflictText = "База изменилась в другом окне. Откройте раздел заново.";

const databaseName = "lenex-team";
const databaseVersion = 2;
const storeName = "team";
const recordKey = "current";

/** The swims of the roster's athletes, one after another, as columns. */
interface SwimColumns {
  /** Per athlete, clubs in order: how many swims are packed, or -1 when its record keeps its own. */
  counts: Int32Array;
  /** Per field: its name and, per swim, 1 + its value's place in `values`, 0 where the swim has none. */
  names: string[];
  codes: Uint32Array[];
  values: unknown[];
}

/** What is stored: the database with the swims of its athletes taken out into `swimColumns`. */
interface StoredTeam extends TeamDatabase {
  swimColumns?: SwimColumns;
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

function packTeam(database: TeamDatabase, revision: number): StoredTeam {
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
  const columns = new Map<string, Uint32Array>();
  const places = new Map<unknown, number>();
  const values: unknown[] = [];
  let row = 0;
  for (const swims of lists) {
    for (const swim of swims) {
      for (const name in swim) {
        let codes = columns.get(name);
        if (!codes) columns.set(name, (codes = new Uint32Array(total)));
        const value = swim[name];
        let code = places.get(value);
        if (code === undefined) places.set(value, (code = values.push(value)));
        codes[row] = code;
      }
      row++;
    }
  }
  const swimColumns = {
    counts: Int32Array.from(counts),
    names: [...columns.keys()],
    codes: [...columns.values()],
    values,
  };
  return { ...database, revision, clubs, swimColumns };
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
function swimReader({ names, codes, values }: SwimColumns): (row: number) => Fields {
  const whole =
    names.length === swimFields.length &&
    swimFields.every((field) => names.includes(field)) &&
    codes.every((column) => !column.includes(0));
  if (!whole)
    return (row) => {
      const swim: Fields = {};
      for (let column = 0; column < names.length; column++) {
        const code = codes[column][row];
        if (code !== 0) swim[names[column]] = values[code - 1];
      }
      return swim;
    };
  const [meet, city, start, date, course, event, distance, stroke, label, time, status] = swimFields.map(
    (field) => codes[names.indexOf(field)],
  );
  return (row) => ({
    meet: values[meet[row] - 1],
    city: values[city[row] - 1],
    start: values[start[row] - 1],
    date: values[date[row] - 1],
    course: values[course[row] - 1],
    event: values[event[row] - 1],
    distance: values[distance[row] - 1],
    stroke: values[stroke[row] - 1],
    label: values[label[row] - 1],
    time: values[time[row] - 1],
    status: values[status[row] - 1],
  });
}

/** The database a stored record holds; a record without `swimColumns` is one as version 1 stored it. */
function unpackTeam(stored: StoredTeam): TeamDatabase {
  const { swimColumns, ...database } = stored;
  if (!swimColumns) return stored;
  const { counts } = swimColumns;
  const swimAt = swimReader(swimColumns);
  let place = 0;
  let row = 0;
  for (const club of database.clubs) {
    for (const athlete of club.athletes) {
      const count = counts[place++];
      if (count < 0) continue;
      const swims = new Array<Fields>(count);
      for (let index = 0; index < count; index++) swims[index] = swimAt(row++);
      athlete.swims = swims as unknown as Athlete["swims"];
    }
  }
  return database;
}

/** Opens the database; from nothing it creates the store, from version 1 it packs the stored record. */
function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(databaseName, databaseVersion);
    request.onupgradeneeded = (event) => {
      if (event.oldVersion === 0) {
        request.result.createObjectStore(storeName);
        return;
      }
      const store = request.transaction!.objectStore(storeName);
      const reading = store.get(recordKey);
      reading.onsuccess = () => {
        const stored = reading.result as StoredTeam | undefined;
        if (stored && !stored.swimColumns) store.put(packTeam(stored, stored.revision), recordKey);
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
    const request = store.get(recordKey);
    return () => {
      const stored = request.result as StoredTeam | undefined;
      return stored ? unpackTeam(stored) : emptyTeamDatabase();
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
    const request = store.get(recordKey);
    request.onsuccess = () => {
      const current = (request.result as StoredTeam | undefined)?.revision ?? 0;
      if (current !== database.revision) {
        fail(new Error(conflictText));
        return;
      }
      try {
        store.put(packed, recordKey);
      } catch (error) {
        fail(error);
      }
    };
    return () => ({ ...database, revision });
  });
}
