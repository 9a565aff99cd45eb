// The working draft in the browser's key-value store, shared by both editors.
import type { Meet } from "../core/index.ts";
import { demoMeet } from "./demo.ts";

export const draftKey = "marlindesk:v1";

export interface StoredDraft {
  data: Meet;
  isDemo: boolean;
}

export function emptyDraft(): Meet {
  return { name: "", city: "", startDate: "", endDate: "", course: "", sessions: [], events: [], clubs: [] };
}

const nothingUsable = (): StoredDraft => ({ data: emptyDraft(), isDemo: false });

/**
 * The stored draft, or the empty one when nothing usable is stored. A demo meet nobody has
 * changed is thrown away; any other record with `events` and `clubs` is taken as it is.
 */
export function loadDraft(storage: Pick<Storage, "getItem">): StoredDraft {
  try {
    const text = storage.getItem(draftKey);
    if (text === null) return nothingUsable();
    const record = JSON.parse(text);
    const data = record?.data;
    if (typeof data !== "object" || data === null || !("events" in data) || !("clubs" in data)) return nothingUsable();
    if (record.isDemo === true && JSON.stringify(data) === JSON.stringify(demoMeet())) return nothingUsable();
    return { data, isDemo: record.isDemo };
  } catch {
    return nothingUsable();
  }
}

/** Writes the record; false when the store refuses it (for instance when it is full). */
export function saveDraft(storage: Pick<Storage, "setItem">, data: Meet, isDemo: boolean): boolean {
  try {
    storage.setItem(draftKey, JSON.stringify({ data, isDemo }));
    return true;
  } catch {
    return false;
  }
}

/** The browser's local storage, reached only when used (its mere access can throw). */
export const browserStore: Pick<Storage, "getItem" | "setItem"> = {
  getItem: (key) => localStorage.getItem(key),
  setItem: (key, value) => localStorage.setItem(key, value),
};
