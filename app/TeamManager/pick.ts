// Picking roster athletes into the entry: what the pick page offers, and the copies the draft gets.
import type { Athlete, Club, Meet } from "../core/index.ts";
import { bestSwims } from "../draft/bestTimes.ts";
import { newId } from "../draft/names.ts";
import { clubKey, isSamePerson, type TeamClub } from "./matching.ts";

/** The first draft club with the roster club's key. */
export function draftCounterpart(draft: Meet, club: Club | undefined): Club | undefined {
  if (!club) return undefined;
  const key = clubKey(club);
  return draft.clubs.find((each) => clubKey(each) === key);
}

/** Picked before (its card linked) or the same person as an athlete of the draft's club. */
export function alreadyInEntry(counterpart: Club | undefined, athlete: Athlete): boolean {
  return counterpart?.athletes.some((each) => each.teamId === athlete.id || isSamePerson(each, athlete)) ?? false;
}

/** The ticked athletes of the roster club not yet in the entry, in roster order. */
export function athletesToAdd(club: Club, counterpart: Club | undefined, selection: readonly string[]): Athlete[] {
  const ticked = new Set(selection);
  return club.athletes.filter((athlete) => ticked.has(athlete.id) && !alreadyInEntry(counterpart, athlete));
}

/**
 * `addFromRoster`'s draft side: the club to save (the draft's counterpart with the copies after its
 * own athletes, or the roster club under a new id) and the copies, each linked to its card and
 * carrying only its best swims.
 */
export function rosterIntoDraft(
  draft: Meet,
  club: Club,
  makeId: () => string = newId,
): { club: Club; added: Athlete[] } {
  const added = club.athletes.map((athlete) => ({
    ...athlete,
    id: makeId(),
    teamId: athlete.id,
    swims: bestSwims(athlete.swims ?? []),
    entries: [],
  }));
  const counterpart = draftCounterpart(draft, club);
  // The links of earlier imports belong to the team database, not to the entry.
  const { linked: _linked, ...fields } = club as TeamClub;
  const saved = counterpart
    ? { ...counterpart, athletes: [...counterpart.athletes, ...added] }
    : { ...fields, id: makeId(), athletes: added };
  return { club: saved, added };
}
