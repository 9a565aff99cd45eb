// The team database: one record under one key of IndexedDB, shared by every window of the user.
// Each read or write opens the database and closes it when its transaction ends; a write compares
// revisions and puts inside one read-write transaction, so two writers from the same revision can
// never both succeed.
import type { Club } from "../core/index.ts";

export interface TeamDatabase {
  /** 0 while nothing has been stored; each successful write stores the writer's revision plus 1. */
  revision: number;
  clubs: Club[];
}

export const conflictText = "База изменилась в другом окне. Откройте раздел заново.";

const databaseName = "lenex-team";
const storeName = "team";
const recordKey = "current";

export function emptyTeamDatabase(): TeamDatabase {
  return { revision: 0, clubs: [] };
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(databaseName, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(storeName);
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
    return () => (request.result as TeamDatabase | undefined) ?? emptyTeamDatabase();
  });
}

/**
 * Stores `database` when the stored revision equals its own and yields what was stored: a copy
 * with the revision raised by 1. A different stored revision fails with `conflictText`.
 */
export function writeTeamDatabase(database: TeamDatabase): Promise<TeamDatabase> {
  return inTransaction("readwrite", (store, fail) => {
    const stored: TeamDatabase = { ...database, revision: database.revision + 1 };
    const request = store.get(recordKey);
    request.onsuccess = () => {
      const current = (request.result as TeamDatabase | undefined)?.revision ?? 0;
      if (current !== database.revision) {
        fail(new Error(conflictText));
        return;
      }
      try {
        store.put(stored, recordKey);
      } catch (error) {
        fail(error);
      }
    };
    return () => stored;
  });
}
