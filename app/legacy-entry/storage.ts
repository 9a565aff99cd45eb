// The classic editor's reading of the shared draft record.
import { demoMeet } from "../draft/demo.ts";
import { draftKey, type StoredDraft } from "../draft/store.ts";

/**
 * The stored record as it is when its `data` has `events` and `clubs`, an untouched demo
 * included; otherwise the demo meet.
 */
export function loadClassicDraft(storage: Pick<Storage, "getItem">): StoredDraft {
  try {
    const text = storage.getItem(draftKey);
    const record = text === null ? null : JSON.parse(text);
    const data = record?.data;
    if (typeof data === "object" && data !== null && "events" in data && "clubs" in data)
      return { data, isDemo: record.isDemo === true };
  } catch {
    // An unreadable record counts as none.
  }
  return { data: demoMeet(), isDemo: true };
}
