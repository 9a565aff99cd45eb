// The working draft in the browser's IndexedDB, shared by both editors and every page of the
// origin. A completed IndexedDB transaction survives the browser being killed, where a local
// storage write may be lost for seconds, so each committed change is one small transaction:
// the record (revision, clubs, demo flag, current club and athlete) under one key; the rest of the
// meet (programme, sessions, standards) and the source document, each written only when it
// changes, under keys of their own.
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
const meetKey = "meet";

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
  /** Names the stored rest of the meet, likewise. */
  meetId?: string;
}

/** The meet without its clubs and source document, as stored apart. */
export interface StoredMeet {
  id: string;
  meet: Meet;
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

export interface KnownParts {
  source?: StoredSource | null;
  meet?: StoredMeet | null;
}

export interface WrittenParts {
  source?: StoredSource | null;
  meet?: StoredMeet;
}

export interface DraftStore {
  /** The stored record; what is `known` is not read again when it is the same. */
  read(known?: KnownParts): Promise<DraftRecord | null>;
  /**
   * Stores the record as revision `expected` + 1 if and only if the stored revision is `expected`.
   * A part is written when given; the source document is removed when null.
   */
  write(record: DraftRecord, expected: number, parts?: WrittenParts): Promise<WriteOutcome>;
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
  clubs: Meet["clubs"];
  isDemo: boolean;
  currentClubId?: string;
  currentAthleteId?: string;
  source?: string;
  meet: string;
}

/** The value put under the record key: absent members are left out. */
function recordValue(record: DraftRecord, revision: number): RecordValue {
  const value: RecordValue = { revision, clubs: record.data.clubs, isDemo: record.isDemo, meet: record.meetId ?? "" };
  if (record.currentClubId) value.currentClubId = record.currentClubId;
  if (record.currentAthleteId) value.currentAthleteId = record.currentAthleteId;
  if (record.sourceId) value.source = record.sourceId;
  return value;
}

/** The meet stored apart: its clubs left as an empty list, which keeps their place among its members. */
export function meetPart(draft: Meet, id: string): StoredMeet {
  const { sourceXml: _source, ...meet } = draft;
  return { id, meet: { ...meet, clubs: [] } };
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
        let value: RecordValue | undefined;
        let meet: StoredMeet | undefined;
        let source: StoredSource | undefined;
        const get = store.get(recordKey);
        get.onsuccess = () => {
          value = get.result as RecordValue | undefined;
          if (!value) return;
          if (known?.meet?.id === value.meet) meet = known.meet;
          else store.get(meetKey).onsuccess = (event) => (meet = (event.target as IDBRequest).result);
          if (value.source === undefined) return;
          if (known?.source?.id === value.source) source = known.source;
          else store.get(sourceKey).onsuccess = (event) => (source = (event.target as IDBRequest).result);
        };
        tx.oncomplete = () => {
          if (!value || meet?.id !== value.meet) return resolve(null);
          const { clubs, source: sourceId, meet: meetId, ...rest } = value;
          const data: Meet = { ...meet.meet, clubs };
          if (sourceId !== undefined && source?.id === sourceId) data.sourceXml = source.text;
          resolve({ ...rest, data, meetId, ...(sourceId !== undefined && { sourceId }) });
        };
        tx.onabort = () => reject(tx.error);
      });
    },
    write(record, expected, parts = {}) {
      return new Promise((resolve, reject) => {
        let conflict = false;
        let tx: IDBTransaction;
        try {
          tx = db.transaction(storeName, "readwrite", { durability: "relaxed" });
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
          if (parts.meet) store.put(parts.meet, meetKey);
          if (parts.source) store.put(parts.source, sourceKey);
          else if (parts.source === null) store.delete(sourceKey);
        } catch (failure) {
          tx.abort();
          reject(failure);
        }
      });
    },
    close: () => db.close(),
  };
}

/** A fresh id of a stored part. */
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
  const meet = meetPart(moved.data, newSourceId());
  const record: DraftRecord = { ...moved, revision: 0, meetId: meet.id, ...(source && { sourceId: source.id }) };
  try {
    if ((await store.write(record, 0, { source, meet })) !== "stored") return { store, record: await store.read() };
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
