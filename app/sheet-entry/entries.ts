// Changing an athlete's entries in the draft: records are replaced whole, by id; an operation that
// finds nothing to change answers the draft it was given.
import { bestEntryTime } from "../draft/bestTimes.ts";
import type { Athlete, Entry, Event, Meet, ResultStatus } from "../core/index.ts";

/** Members written over an entry; a member given as undefined is removed. */
export type EntryMembers = { [K in keyof Entry]?: Entry[K] | undefined };

export type StatusChoice = "normal" | "X" | "H" | "WDR" | "SICK" | "RJC";

/** The status drop-down, in its order. */
export const statusChoices: readonly { value: StatusChoice; label: string }[] = [
  { value: "normal", label: "Обычная" },
  { value: "X", label: "X · вне конкурса" },
  { value: "H", label: "H · особая" },
  { value: "WDR", label: "WDR · снят" },
  { value: "SICK", label: "SICK · болен" },
  { value: "RJC", label: "RJC · отклонён" },
];

function withMembers(entry: Entry, members: EntryMembers): Entry {
  const next: Record<string, unknown> = { ...entry, ...members };
  for (const key of Object.keys(next)) if (next[key] === undefined) delete next[key];
  return next as unknown as Entry;
}

/** The draft with one athlete of one club replaced by `change` of it; the same draft when nothing changes. */
function changeAthlete(meet: Meet, clubId: string, athleteId: string, change: (athlete: Athlete) => Athlete): Meet {
  const club = meet.clubs.find((c) => c.id === clubId);
  const athlete = club?.athletes.find((a) => a.id === athleteId);
  if (!club || !athlete) return meet;
  const changed = change(athlete);
  if (changed === athlete) return meet;
  const athletes = club.athletes.map((a) => (a === athlete ? changed : a));
  return { ...meet, clubs: meet.clubs.map((c) => (c === club ? { ...club, athletes } : c)) };
}

/**
 * Writes the members over the athlete's entry for the event; without one, with `create`, appends
 * {eventId, entryTime: "NT", ...members}. `clubId` is the current club's; empty means none.
 */
export function updateEntry(
  meet: Meet,
  clubId: string,
  athleteId: string,
  eventId: string,
  members: EntryMembers,
  create = false,
): Meet {
  return changeAthlete(meet, clubId, athleteId, (athlete) => {
    if (athlete.entries.some((entry) => entry.eventId === eventId)) {
      const entries = athlete.entries.map((entry) => (entry.eventId === eventId ? withMembers(entry, members) : entry));
      return { ...athlete, entries };
    }
    if (!create) return athlete;
    return { ...athlete, entries: [...athlete.entries, withMembers({ eventId, entryTime: "NT" }, members)] };
  });
}

/** Removes every entry of the athlete for the event. */
export function removeEntry(meet: Meet, clubId: string, athleteId: string, eventId: string): Meet {
  return changeAthlete(meet, clubId, athleteId, (athlete) =>
    athlete.entries.some((entry) => entry.eventId === eventId)
      ? { ...athlete, entries: athlete.entries.filter((entry) => entry.eventId !== eventId) }
      : athlete,
  );
}

/** A new entry for the event, starting with the athlete's best time in the meet's pool. */
export function addEntry(meet: Meet, clubId: string, athlete: Athlete, event: Event): Meet {
  const entryTime = bestEntryTime(athlete, event, meet.course);
  return updateEntry(meet, clubId, athlete.id, event.id, { entryTime, special: undefined }, true);
}

/** The drop-down's value for an entry. */
export function statusOf(entry: Pick<Entry, "special" | "status">): StatusChoice | ResultStatus {
  if (entry.special) return entry.special;
  if (entry.status === "EXH") return "X";
  return entry.status ?? "normal";
}

export function setEntryStatus(
  meet: Meet,
  clubId: string,
  athleteId: string,
  eventId: string,
  value: StatusChoice,
): Meet {
  const members: EntryMembers =
    value === "X" || value === "H"
      ? { special: value, status: undefined }
      : { special: undefined, status: value === "normal" ? undefined : value };
  return updateEntry(meet, clubId, athleteId, eventId, members);
}
