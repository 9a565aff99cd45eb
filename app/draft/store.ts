// The working draft in the browser's IndexedDB, shared by both editors and every page of the
// origin. A completed IndexedDB transaction survives the browser being killed, where a local
// storage write may be lost for seconds, so each committed change is one small transaction:
// the record (revision, draft without its source document, demo flag, current club and athlete)
// under one key, and the source document, written only when it changes, under another.
// Records of the older shape (local storage "marlindesk:v1", the source inside the draft) are
// moved over on first load.
import type { Meet } from "../core/index.ts";
import { demoMeet } from "./demo.ts";

/** The older record: local storage, JSON {data, isDemo}. */
export const draftKey = "marlindesk:v1";

const databaseName = "marlindesk";
const storeName = "draft";
const recordKey = "record";
const sourceKey = "source";

export interface StoredDraft {
  data: Meet;
  isDemo: boolean;
}

/** The draft as stored, its source document attached to `data`. */
export interface DraftRecord extends StoredDraft {
  /** 0 while nothing is stored; each write stores the writer's revision plus 1. */
  revision: number;
  currentClubId?: string;
  currentAthleteId?: string;
  /** Names the stored source document; a new one gets a new id. */
  sourceId?: string;
}

/** The source document apart from the draft. */
export interface StoredSource {
  id: string;
  text: string;
}

export function emptyDraft(): Meet {
  return { name: "", city: "", startDate: "", endDate: "", course: "", sessions: [], events: [], clubs: [] };
}

/** A record's draft is usable when it has `events` and `clubs`. */
export function isDraftData(data: unknown): data is Meet {
  return typeof data === "object" && data !== null && "events" in data && "clubs" in data;
}

/**
 * What the entry sheet starts from: the stored record as it is when its draft is usable, except
 * a demo meet nobody has changed, which is thrown away; otherwise the empty draft.
 */
export function sheetDraft(record: DraftRecord | null): Omit<DraftRecord, "revision"> {
  const nothing = { data: emptyDraft(), isDemo: false };
  if (!record || !isDraftData(record.data)) return nothing;
  if (record.isDemo === true && JSON.stringify(record.data) === JSON.stringify(demoMeet())) return nothing;
  return record;
}

export type WriteOutcome = "stored" | "conflict";

export interface DraftStore {
  /** The stored record; `known` spares reading the source document again when it is the same. */
  read(known?: StoredSource): Promise<DraftRecord | null>;
  /**
   * Stores the record as revision `expected` + 1 if and only if the stored revision is `expected`.
   * `source` is written when given, removed when null, left as it is when undefined.
   */
  write(record: DraftRecord, expected: number, source?: StoredSource | null): Promise<WriteOutcome>;
  close(): void;
}

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

interface RecordValue {
  revision: number;
  data: Meet;
  isDemo: boolean;
  currentClubId?: string;
  currentAthleteId?: string;
  source?: string;
}

/** The value put under the record key: absent members are left out. */
function recordValue(record: DraftRecord, revision: number): RecordValue {
  const { sourceXml: _source, ...data } = record.data;
  const value: RecordValue = { revision, data: data as Meet, isDemo: record.isDemo };
  if (record.currentClubId) value.currentClubId = record.currentClubId;
  if (record.currentAthleteId) value.currentAthleteId = record.currentAthleteId;
  if (record.sourceId) value.source = record.sourceId;
  return value;
}

export async function openDraftStore(factory: IDBFactory = indexedDB): Promise<DraftStore> {
  const opening = factory.open(databaseName, 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore(storeName);
  const db = await request(opening);
  // A later version of the program upgrading the database: this page lets it.
  db.onversionchange = () => db.close();
  return {
    read(known) {
      return new Promise((resolve, reject) => {
        const tx = db.transaction(storeName, "readonly");
        const store = tx.objectStore(storeName);
        let result: DraftRecord | null = null;
        const get = store.get(recordKey);
        get.onsuccess = () => {
          const value = get.result as RecordValue | undefined;
          if (!value) return;
          const { source, data, ...rest } = value;
          result = { ...rest, data, ...(source !== undefined && { sourceId: source }) };
          if (source === undefined) return;
          if (known?.id === source) {
            result.data = { ...data, sourceXml: known.text };
            return;
          }
          const text = store.get(sourceKey);
          text.onsuccess = () => {
            const stored = text.result as StoredSource | undefined;
            if (result && stored?.id === source) result.data = { ...data, sourceXml: stored.text };
          };
        };
        tx.oncomplete = () => resolve(result);
        tx.onabort = () => reject(tx.error);
      });
    },
    write(record, expected, source) {
      return new Promise((resolve, reject) => {
        let conflict = false;
        let tx: IDBTransaction;
        try {
          tx = db.transaction(storeName, "readwrite");
        } catch (failure) {
          reject(failure);
          return;
        }
        tx.oncomplete = () => resolve("stored");
        tx.onabort = () => (conflict ? resolve("conflict") : reject(tx.error));
        try {
          const store = tx.objectStore(storeName);
          // The put is queued at once, in this task; the compare aborts it when another page wrote first.
          const get = store.get(recordKey);
          get.onsuccess = () => {
            if (((get.result as RecordValue | undefined)?.revision ?? 0) !== expected) {
              conflict = true;
              tx.abort();
            }
          };
          store.put(recordValue(record, expected + 1), recordKey);
          if (source) store.put(source, sourceKey);
          else if (source === null) store.delete(sourceKey);
        } catch (failure) {
          tx.abort();
          reject(failure);
        }
      });
    },
    close: () => db.close(),
  };
}

export function newSourceId(): string {
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 9)}`;
}

/** What an editor starts from: the open store (none when it cannot be opened) and its record. */
export interface PreparedDraft {
  store: DraftStore | null;
  record: DraftRecord | null;
}

export const nothingPrepared: PreparedDraft = { store: null, record: null };

/** The older record, when it parses and its draft is usable. */
function olderRecord(storage: Pick<Storage, "getItem">): StoredDraft | null {
  try {
    const text = storage.getItem(draftKey);
    const record = text === null ? null : JSON.parse(text);
    return isDraftData(record?.data) ? { data: record.data, isDemo: record.isDemo === true } : null;
  } catch {
    return null;
  }
}

/**
 * Opens the store and reads the record. Without one, an older record is moved over: written as
 * revision 1 and only then removed from local storage, so a move that fails leaves it as it was.
 */
export async function prepareDraft(
  factory: IDBFactory | undefined = globalThis.indexedDB,
  storage: Pick<Storage, "getItem" | "removeItem"> | null = globalThis.localStorage ?? null,
  open: (factory: IDBFactory) => Promise<DraftStore> = openDraftStore,
): Promise<PreparedDraft> {
  const older = () => (storage ? olderRecord(storage) : null);
  let store: DraftStore;
  try {
    if (!factory) throw new Error("no IndexedDB");
    store = await open(factory);
  } catch {
    const record = older();
    return { store: null, record: record && { ...record, revision: 0 } };
  }
  try {
    const stored = await store.read();
    if (stored) return { store, record: stored };
  } catch {
    return { store, record: null };
  }
  const moved = older();
  if (!moved || !storage) return { store, record: null };
  const source = moved.data.sourceXml === undefined ? undefined : { id: newSourceId(), text: moved.data.sourceXml };
  const record: DraftRecord = { ...moved, revision: 0, ...(source && { sourceId: source.id }) };
  try {
    if ((await store.write(record, 0, source)) !== "stored") return { store, record: await store.read() };
  } catch {
    return { store, record };
  }
  try {
    storage.removeItem(draftKey);
  } catch {
    // The moved record is the one read from now on.
  }
  return { store, record: { ...record, revision: 1 } };
}
