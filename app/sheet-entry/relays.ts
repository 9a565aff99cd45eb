// Relay teams of the current club: changing them in the draft, and the suggested entry time.
// A team is addressed by its place in the club's `relays`; an operation that finds nothing to
// change answers the draft it was given.
import type { Athlete, Club, Event, Meet, RelayEntry, RelayPosition, RelayTeam, ResultStatus } from "../core/index.ts";
import { bestEntryTime } from "../draft/bestTimes.ts";
export { withoutRelaySwimmer } from "../draft/relaySwimmers.ts";
import type { ConfirmPrompt } from "../ui/ConfirmDialog.tsx";
import { statusChoices, type StatusChoice } from "./entries.ts";

export const reserveNumber = -1;

/** Swimmers per team of the event; 1 for an individual event. */
export const relayCount = (event: Pick<Event, "relayCount">) => event.relayCount ?? 1;
export const isRelay = (event: Pick<Event, "relayCount">) => relayCount(event) > 1;

/** One team of the club with its entry on one event. */
export interface EventTeam {
  /** Place of the team in the club's `relays`. */
  teamIndex: number;
  team: RelayTeam;
  entry: RelayEntry;
}

/** The club's teams with an entry on the event, in stored order. */
export function eventTeams(club: Club | undefined, eventId: string): EventTeam[] {
  const teams: EventTeam[] = [];
  (club?.relays ?? []).forEach((team, teamIndex) => {
    const entry = team.entries.find((e) => e.eventId === eventId);
    if (entry) teams.push({ teamIndex, team, entry });
  });
  return teams;
}

/** Relay entries of the club, every team and event, whatever their status. */
export function relayEntryCount(club: Club | undefined): number {
  return (club?.relays ?? []).reduce((sum, team) => sum + team.entries.length, 0);
}

/** Teams entered, by event id. */
export function relayTeamCounts(club: Club | undefined): Map<string, number> {
  const counts = new Map<string, number>();
  for (const team of club?.relays ?? []) {
    for (const eventId of new Set(team.entries.map((entry) => entry.eventId))) {
      counts.set(eventId, (counts.get(eventId) ?? 0) + 1);
    }
  }
  return counts;
}

/** The swimmer of each leg 1…n (undefined where none is chosen), and the reserves in stored order. */
export function teamLineUp(entry: RelayEntry, count: number): { legs: (string | undefined)[]; reserves: string[] } {
  const legs = Array.from({ length: count }, (_, i) => entry.positions.find((p) => p.number === i + 1)?.athleteId);
  const reserves = entry.positions.filter((p) => p.number === reserveNumber).map((p) => p.athleteId);
  return { legs, reserves };
}

/** Positions in their written order: legs 1…n, then the reserves. */
function positionsOf(legs: readonly (string | undefined)[], reserves: readonly string[]): RelayPosition[] {
  const positions: RelayPosition[] = [];
  legs.forEach((athleteId, i) => athleteId && positions.push({ number: i + 1, athleteId }));
  for (const athleteId of reserves) positions.push({ number: reserveNumber, athleteId });
  return positions;
}

export type RelayStatusChoice = Exclude<StatusChoice, "H">;

/** The status drop-down of a team: an entry's, but for the mark H; "X" is the status EXH itself. */
export const relayStatusChoices = statusChoices.filter(
  (choice): choice is { value: RelayStatusChoice; label: string } => choice.value !== "H",
);

export function relayStatusOf(entry: Pick<RelayEntry, "status">): RelayStatusChoice | ResultStatus {
  return entry.status === "EXH" ? "X" : (entry.status ?? "normal");
}

/** What the relay controls ask for; `teamIndex` and `eventId` name the entry. */
export type RelayChange =
  | { kind: "add"; eventId: string }
  | { kind: "remove"; teamIndex: number; eventId: string }
  /** `athleteId` empty clears the leg. */
  | { kind: "leg"; teamIndex: number; eventId: string; leg: number; athleteId: string }
  /** Swaps the leg's swimmer with the one of the leg before (-1) or after (+1). */
  | { kind: "move"; teamIndex: number; eventId: string; leg: number; by: -1 | 1 }
  /** `reserve` equal to the number of reserves adds one; `athleteId` empty removes the reserve. */
  | { kind: "reserve"; teamIndex: number; eventId: string; reserve: number; athleteId: string }
  | { kind: "time"; teamIndex: number; eventId: string; entryTime: string }
  | { kind: "status"; teamIndex: number; eventId: string; value: RelayStatusChoice };

function withClub(meet: Meet, clubId: string, change: (club: Club) => Club): Meet {
  const club = meet.clubs.find((c) => c.id === clubId);
  if (!club) return meet;
  const changed = change(club);
  return changed === club ? meet : { ...meet, clubs: meet.clubs.map((c) => (c === club ? changed : c)) };
}

function withEntry(club: Club, teamIndex: number, eventId: string, change: (entry: RelayEntry) => RelayEntry): Club {
  const team = club.relays?.[teamIndex];
  const entry = team?.entries.find((e) => e.eventId === eventId);
  if (!team || !entry) return club;
  const changed = change(entry);
  if (changed === entry) return club;
  const entries = team.entries.map((e) => (e === entry ? changed : e));
  return { ...club, relays: club.relays!.map((t) => (t === team ? { ...team, entries } : t)) };
}

function withLineUp(
  entry: RelayEntry,
  count: number,
  change: (legs: (string | undefined)[], reserves: string[]) => void,
): RelayEntry {
  const { legs, reserves } = teamLineUp(entry, count);
  change(legs, reserves);
  const positions = positionsOf(legs, reserves);
  const same =
    positions.length === entry.positions.length &&
    positions.every((p, i) => p.number === entry.positions[i].number && p.athleteId === entry.positions[i].athleteId);
  return same ? entry : { ...entry, positions };
}

/**
 * A new team on the event: the number after the highest of the club's teams (numbers are the
 * club's, one per team), the event's gender (mixed unless it is for one), no age bounds, no
 * swimmers, no time.
 */
export function newTeam(club: Club, event: Event): RelayTeam {
  const number = Math.max(0, ...(club.relays ?? []).map((team) => team.number)) + 1;
  const gender = event.gender === "M" || event.gender === "F" ? event.gender : "X";
  return relayTeam(number, gender, [{ eventId: event.id, entryTime: "NT", positions: [] }]);
}

/** A team without age bounds. */
export function relayTeam(number: number, gender: string, entries: RelayEntry[]): RelayTeam {
  return { number, gender, ageMin: -1, ageMax: -1, ageTotalMin: -1, ageTotalMax: -1, entries };
}

/** The draft with the change made to the current club's relays. */
export function changeRelays(meet: Meet, clubId: string, change: RelayChange): Meet {
  const event = meet.events.find((e) => e.id === change.eventId);
  // A team a file entered on an individual event can only be removed.
  if (!event || (!isRelay(event) && change.kind !== "remove")) return meet;
  const count = relayCount(event);
  return withClub(meet, clubId, (club) => {
    switch (change.kind) {
      case "add":
        return { ...club, relays: [...(club.relays ?? []), newTeam(club, event)] };
      case "remove": {
        const team = club.relays?.[change.teamIndex];
        if (!team?.entries.some((e) => e.eventId === event.id)) return club;
        const entries = team.entries.filter((e) => e.eventId !== event.id);
        const relays =
          entries.length > 0
            ? club.relays!.map((t) => (t === team ? { ...team, entries } : t))
            : club.relays!.filter((t) => t !== team);
        return { ...club, relays };
      }
      case "leg":
        if (change.leg < 1 || change.leg > count) return club;
        return withEntry(club, change.teamIndex, event.id, (entry) =>
          withLineUp(entry, count, (legs) => {
            legs[change.leg - 1] = change.athleteId || undefined;
          }),
        );
      case "move": {
        const to = change.leg + change.by;
        if (change.leg < 1 || change.leg > count || to < 1 || to > count) return club;
        return withEntry(club, change.teamIndex, event.id, (entry) =>
          withLineUp(entry, count, (legs) => {
            [legs[change.leg - 1], legs[to - 1]] = [legs[to - 1], legs[change.leg - 1]];
          }),
        );
      }
      case "reserve":
        return withEntry(club, change.teamIndex, event.id, (entry) =>
          withLineUp(entry, count, (_legs, reserves) => {
            if (change.reserve < 0 || change.reserve > reserves.length) return;
            if (change.athleteId) reserves[change.reserve] = change.athleteId;
            else reserves.splice(change.reserve, 1);
          }),
        );
      case "time":
        return withEntry(club, change.teamIndex, event.id, (entry) =>
          entry.entryTime === change.entryTime ? entry : { ...entry, entryTime: change.entryTime },
        );
      case "status":
        return withEntry(club, change.teamIndex, event.id, (entry) => {
          const { status: _old, ...rest } = entry;
          if (change.value === "normal") return rest;
          return { ...rest, status: change.value === "X" ? "EXH" : change.value };
        });
    }
  });
}

/** Asked before a team with swimmers leaves the event. */
export function askRemoveRelayTeam(teamNumber: number, accept: () => void): ConfirmPrompt {
  return {
    title: `Убрать команду ${teamNumber}?`,
    body: "Эстафетная команда исчезнет из заявки вместе с выбранными пловцами и временем.",
    action: "Убрать",
    accept,
  };
}

// ---- the suggested entry time ----

/** Leg strokes in leg order: a medley relay swims backstroke, breaststroke, butterfly, freestyle. */
const medleyLegs = ["BACK", "BREAST", "FLY", "FREE"];

/**
 * The stroke of each leg. LENEX gives the relay's distance per swimmer, so every leg is over the
 * event's distance; a medley relay of four takes the strokes in their relay order, and an IM
 * relay (each swimmer an individual medley) takes the medley for every leg.
 */
export function legStrokes(event: Pick<Event, "stroke" | "relayCount">): string[] | undefined {
  const count = relayCount(event);
  if (event.stroke === "MEDLEY") return count === medleyLegs.length ? medleyLegs : undefined;
  const stroke = event.stroke === "IMRELAY" ? "MEDLEY" : event.stroke;
  return Array.from({ length: count }, () => stroke);
}

const minutesForm = /^(\d{2,}):(\d{2})\.(\d{2})$/;

/** Hundredths of a second of a minutes-form time (01:05.32). */
function hundredths(time: string): number | undefined {
  const parts = minutesForm.exec(time);
  return parts ? (Number(parts[1]) * 60 + Number(parts[2])) * 100 + Number(parts[3]) : undefined;
}

function minutesText(total: number): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.floor(total / 6000))}:${two(Math.floor(total / 100) % 60)}.${two(total % 100)}`;
}

/**
 * The sum of the leg swimmers' best times over the leg distance and stroke in the meet's pool, as
 * a minutes-form time; undefined unless every leg has a swimmer with such a time.
 */
export function suggestedRelayTime(
  meet: Pick<Meet, "course">,
  event: Pick<Event, "distance" | "stroke" | "relayCount">,
  legs: readonly (Pick<Athlete, "swims"> | undefined)[],
): string | undefined {
  const strokes = legStrokes(event);
  if (!strokes || legs.length !== strokes.length) return undefined;
  let total = 0;
  for (const [i, swimmer] of legs.entries()) {
    if (!swimmer) return undefined;
    const best = hundredths(bestEntryTime(swimmer, { distance: event.distance, stroke: strokes[i] }, meet.course));
    if (best === undefined) return undefined;
    total += best;
  }
  return minutesText(total);
}
