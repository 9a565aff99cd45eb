// The classic editor's reading of the shared draft record.
import { demoMeet } from "../draft/demo.ts";
import { isDraftData, type DraftRecord } from "../draft/store.ts";

/**
 * The stored record as it is when its `data` has `events` and `clubs`, an untouched demo
 * included; otherwise the demo meet.
 */
export function loadClassicDraft(record: DraftRecord | null): Omit<DraftRecord, "revision"> {
  if (record && isDraftData(record.data)) return { ...record, isDemo: record.isDemo === true };
  return { data: demoMeet(), isDemo: true };
}
