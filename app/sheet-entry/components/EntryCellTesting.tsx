// Small records for the component tests.
import { vi } from "vitest";
import type { Athlete, Entry, Event } from "../../core/index.ts";
import type { EntryCellActions } from "./EntryCell.tsx";

export function athlete(id: string, lastName: string, firstName: string, more: Partial<Athlete> = {}): Athlete {
  return { id, lastName, firstName, birthDate: "2012-03-04", gender: "F", entries: [], ...more };
}

export function event(id: string, number: string, distance: number, gender = "F", sessionId = "s1"): Event {
  return { id, number, name: `${distance} м — Вольный стиль`, distance, stroke: "FREE", gender, sessionId };
}

export const entry = (eventId: string, more: Partial<Entry> = {}): Entry => ({ eventId, entryTime: "NT", ...more });

export function actions(): { [K in keyof EntryCellActions]: ReturnType<typeof vi.fn> } & EntryCellActions {
  return { onAdd: vi.fn(), onRemove: vi.fn(), onTime: vi.fn(), onStatus: vi.fn() } as never;
}
