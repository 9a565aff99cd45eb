// A change of the draft as the records it replaces, by id: what undo and redo apply, and what a
// page applies again onto a newer draft stored by another page. Records are addressed by their ids
// (entries by event, relay teams by number), so an edit still finds its record after other
// records changed around it; one whose club, athlete or event is gone cannot be applied.
import type { Athlete, Club, Entry, Meet, RelayTeam } from "../core/index.ts";

/**
 * `at` is where an added record goes; -1 marks a change of a record that must still be there (its
 * members replaced, an entry's time, a team's line-up), which is not applied when it is gone.
 */
export type DraftEdit =
  /** The whole draft: an opened file, or a change the finer edits cannot say. */
  | { kind: "meet"; meet: Meet }
  /** A club's own members when it exists, the whole club when it is added; null removes it. */
  | { kind: "club"; clubId: string; club: Club | null; at: number }
  /** Likewise an athlete: its own members, or the whole athlete with its entries when added. */
  | { kind: "athlete"; clubId: string; athleteId: string; athlete: Athlete | null; at: number }
  | { kind: "entry"; clubId: string; athleteId: string; eventId: string; entry: Entry | null; at: number }
  /** `bare`: a club left without teams has no `relays` member, as before its first team. */
  | { kind: "relay"; clubId: string; number: number; team: RelayTeam | null; at: number; bare?: true };

export interface DraftDiff {
  /** Turns the draft before into the draft after. */
  forward: DraftEdit[];
  /** Turns the draft after back into the draft before. */
  inverse: DraftEdit[];
}

const atEnd = Number.MAX_SAFE_INTEGER;

type Keyed<T> = { key: string | number; item: T };

/**
 * The changes of one list, item by item; null when the items kept changed their order or a key is
 * not unique, which the finer edits cannot say.
 */
function diffList<T>(
  before: readonly T[],
  after: readonly T[],
  key: (item: T) => string | number,
  edit: (key: string | number, item: T | null, at: number) => DraftEdit,
  changed: (key: string | number, was: T, now: T, into: DraftDiff) => boolean,
  into: DraftDiff,
): boolean {
  if (before === after) return true;
  const old = new Map<string | number, number>();
  before.forEach((item, i) => old.set(key(item), i));
  const now = new Map<string | number, number>();
  after.forEach((item, i) => now.set(key(item), i));
  if (old.size !== before.length || now.size !== after.length) return false;
  const keptBefore: Keyed<T>[] = before.filter((item) => now.has(key(item))).map((item) => ({ key: key(item), item }));
  const keptAfter: Keyed<T>[] = after.filter((item) => old.has(key(item))).map((item) => ({ key: key(item), item }));
  if (keptBefore.some((kept, i) => kept.key !== keptAfter[i].key)) return false;
  before.forEach((item, i) => {
    if (now.has(key(item))) return;
    into.forward.push(edit(key(item), null, i));
  });
  // Records added after every kept one go to the end of the list they meet.
  const lastKept = after.findLastIndex((item) => old.has(key(item)));
  after.forEach((item, i) => {
    if (old.has(key(item))) return;
    into.forward.push(edit(key(item), item, i > lastKept ? atEnd : i));
    into.inverse.push(edit(key(item), null, i));
  });
  before.forEach((item, i) => {
    if (!now.has(key(item))) into.inverse.push(edit(key(item), item, i));
  });
  for (const [i, kept] of keptBefore.entries()) {
    const was = kept.item;
    const is = keptAfter[i].item;
    if (was !== is && !changed(kept.key, was, is, into)) return false;
  }
  return true;
}

/** True when the members other than `skip` differ. */
export function ownMembersDiffer(a: object, b: object, skip: readonly string[]): boolean {
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  for (const name of new Set([...Object.keys(x), ...Object.keys(y)])) {
    if (!skip.includes(name) && x[name] !== y[name]) return true;
  }
  return false;
}

const changedInPlace = -1;
const clubParts = ["athletes", "relays"];
const athleteParts = ["entries"];

/** The edits between two drafts; an unchanged draft gives none. */
export function diffDrafts(before: Meet, after: Meet): DraftDiff {
  if (before === after) return { forward: [], inverse: [] };
  const whole: DraftDiff = {
    forward: [{ kind: "meet", meet: after }],
    inverse: [{ kind: "meet", meet: before }],
  };
  if (ownMembersDiffer(before, after, ["clubs"])) return whole;
  const into: DraftDiff = { forward: [], inverse: [] };
  const fine = diffList(
    before.clubs,
    after.clubs,
    (club) => club.id,
    (clubId, club, at) => ({ kind: "club", clubId: String(clubId), club, at }),
    (clubId, was, now, into) => diffClub(String(clubId), was, now, into),
    into,
  );
  return fine ? into : whole;
}

function diffClub(clubId: string, was: Club, now: Club, into: DraftDiff): boolean {
  if (ownMembersDiffer(was, now, clubParts)) {
    into.forward.push({ kind: "club", clubId, club: now, at: changedInPlace });
    into.inverse.push({ kind: "club", clubId, club: was, at: changedInPlace });
  }
  const athletes = diffList(
    was.athletes,
    now.athletes,
    (athlete) => athlete.id,
    (athleteId, athlete, at) => ({ kind: "athlete", clubId, athleteId: String(athleteId), athlete, at }),
    (athleteId, a, b, into) => diffAthlete(clubId, String(athleteId), a, b, into),
    into,
  );
  if (!athletes) return false;
  const [forward, inverse] = [into.forward.length, into.inverse.length];
  const relays = diffList(
    was.relays ?? [],
    now.relays ?? [],
    (team) => team.number,
    (number, team, at) => ({ kind: "relay", clubId, number: Number(number), team, at }),
    (number, a, b, into) => {
      into.forward.push({ kind: "relay", clubId, number: Number(number), team: b, at: changedInPlace });
      into.inverse.push({ kind: "relay", clubId, number: Number(number), team: a, at: changedInPlace });
      return true;
    },
    into,
  );
  const bare = (edits: DraftEdit[], from: number) => {
    for (const edit of edits.slice(from)) if (edit.kind === "relay") edit.bare = true;
  };
  if (now.relays === undefined) bare(into.forward, forward);
  if (was.relays === undefined) bare(into.inverse, inverse);
  return relays;
}

function diffAthlete(clubId: string, athleteId: string, was: Athlete, now: Athlete, into: DraftDiff): boolean {
  if (ownMembersDiffer(was, now, athleteParts)) {
    into.forward.push({ kind: "athlete", clubId, athleteId, athlete: now, at: changedInPlace });
    into.inverse.push({ kind: "athlete", clubId, athleteId, athlete: was, at: changedInPlace });
  }
  return diffList(
    was.entries,
    now.entries,
    (entry) => entry.eventId,
    (eventId, entry, at) => ({ kind: "entry", clubId, athleteId, eventId: String(eventId), entry, at }),
    (eventId, a, b, into) => {
      into.forward.push({ kind: "entry", clubId, athleteId, eventId: String(eventId), entry: b, at: changedInPlace });
      into.inverse.push({ kind: "entry", clubId, athleteId, eventId: String(eventId), entry: a, at: changedInPlace });
      return true;
    },
    into,
  );
}

/**
 * The item put in place of the one with the key, or inserted at `at` when there is none; null
 * removes it. Null when the item was to be changed in place and is not there.
 */
function putItem<T>(list: readonly T[], key: (item: T) => unknown, wanted: unknown, item: T | null, at: number) {
  const index = list.findIndex((old) => key(old) === wanted);
  if (index >= 0) return item ? list.map((old, i) => (i === index ? item : old)) : list.filter((_, i) => i !== index);
  if (!item) return list as T[];
  if (at < 0) return null;
  const next = [...list];
  next.splice(at, 0, item);
  return next;
}

/** The source's own members with the target's parts (its athletes, its entries). */
function withOwnMembers<T extends object>(target: T, source: T, parts: readonly string[]): T {
  const next: Record<string, unknown> = { ...(source as Record<string, unknown>) };
  for (const part of parts) {
    const value = (target as Record<string, unknown>)[part];
    if (value === undefined) delete next[part];
    else next[part] = value;
  }
  return next as unknown as T;
}

const hasEvent = (meet: Meet, eventId: string) => meet.events.some((event) => event.id === eventId);

/** The draft with one edit made; null when what it changes is gone from the draft. */
export function applyEdit(meet: Meet, edit: DraftEdit): Meet | null {
  if (edit.kind === "meet") return edit.meet;
  const club = meet.clubs.find((c) => c.id === edit.clubId);
  if (edit.kind === "club") {
    const put = club && edit.club ? withOwnMembers(club, edit.club, clubParts) : edit.club;
    const clubs = putItem(meet.clubs, (c) => c.id, edit.clubId, put, Math.min(edit.at, meet.clubs.length));
    return clubs && { ...meet, clubs };
  }
  if (!club) {
    const removal = edit.kind === "relay" ? !edit.team : edit.kind === "athlete" ? !edit.athlete : !edit.entry;
    return removal ? meet : null;
  }
  const withClub = (changed: Club) => ({ ...meet, clubs: meet.clubs.map((c) => (c === club ? changed : c)) });
  if (edit.kind === "relay") {
    if (!edit.team) {
      const { relays: _old, ...rest } = club;
      const relays = putItem(club.relays ?? [], (t) => t.number, edit.number, null, 0)!;
      return withClub(relays.length === 0 && edit.bare ? rest : { ...club, relays });
    }
    if (edit.team.entries.some((e) => !hasEvent(meet, e.eventId))) return null;
    const relays = putItem(
      club.relays ?? [],
      (t) => t.number,
      edit.number,
      edit.team,
      Math.min(edit.at, club.relays?.length ?? 0),
    );
    return relays && withClub({ ...club, relays });
  }
  const athlete = club.athletes.find((a) => a.id === edit.athleteId);
  if (edit.kind === "athlete") {
    const put = athlete && edit.athlete ? withOwnMembers(athlete, edit.athlete, athleteParts) : edit.athlete;
    const athletes = putItem(club.athletes, (a) => a.id, edit.athleteId, put, Math.min(edit.at, club.athletes.length));
    return athletes && withClub({ ...club, athletes });
  }
  if (!athlete) return edit.entry ? null : meet;
  if (edit.entry && !hasEvent(meet, edit.eventId)) return null;
  const entries = putItem(
    athlete.entries,
    (e) => e.eventId,
    edit.eventId,
    edit.entry,
    Math.min(edit.at, athlete.entries.length),
  );
  return (
    entries && withClub({ ...club, athletes: club.athletes.map((a) => (a === athlete ? { ...athlete, entries } : a)) })
  );
}

/** The draft with the edits made in order, and the ones that could not be. */
export function applyEdits(meet: Meet, edits: readonly DraftEdit[]): { meet: Meet; dropped: DraftEdit[] } {
  const dropped: DraftEdit[] = [];
  let next = meet;
  for (const edit of edits) {
    const changed = applyEdit(next, edit);
    if (changed) next = changed;
    else dropped.push(edit);
  }
  return { meet: next, dropped };
}
