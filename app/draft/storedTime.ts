import { toDisplayTime } from "../core/index.ts";

const storedForm = /^(\d{2}:)?\d{2,}:\d{2}\.\d{2}$/;

/**
 * True when `text` is only the display form of a time stored in its long form ("41.50" for
 * "00:41.50"): what a time field hands on when it is left without an edit.
 */
export function sameStoredTime(stored: string | undefined, text: string): boolean {
  if (stored === undefined || stored === text || !storedForm.test(stored)) return stored === text;
  try {
    return toDisplayTime(stored) === text;
  } catch {
    return false;
  }
}
