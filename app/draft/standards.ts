// Time standards and entry limits beside entry times and best times. Which standards a time meets
// is the core's answer; here it becomes the text shown, and entries are counted against limits.
import {
  normalizeEntryTime,
  timeStandardsFor,
  type ApplicableStandard,
  type Athlete,
  type Club,
  type Entry,
  type Event,
  type Meet,
  type SwimRecord,
  type TimeStandardList,
  type TimeStandardRef,
} from "../core/index.ts";
import { unknownStroke } from "./bestTimes.ts";
import { eventTitle, personName } from "./names.ts";
import { fasterThanRecord, worldRecord } from "./worldRecords.ts";

/** What is shown beside one time; the same text always gives the same object. */
export interface TimeNote {
  /** The label of the fastest standard met, or "". */
  met: string;
  /** "до КМС −0.84": the next standard up and the time still missing, or "". */
  next: string;
  /** Qualifying times not met and limits gone over, one sentence fragment each. */
  warnings: readonly string[];
}

/** The time as hundredths of a second; null for "NT" or text that is not a time. */
export function timeHundredths(time: string): number | null {
  let normal: string;
  try {
    normal = normalizeEntryTime(time);
  } catch {
    return null;
  }
  const shape = /^(\d+):(\d+):(\d+)\.(\d+)$/.exec(normal);
  if (!shape) return null;
  const [, h, m, s, c] = shape.map(Number);
  return ((h * 60 + m) * 60 + s) * 100 + c;
}

/** Hundredths as the sheet writes a gap: "0.84", "12.05", "1:02.30". */
export function formatGap(hundredths: number): string {
  const minutes = Math.floor(hundredths / 6000);
  const seconds = Math.floor((hundredths % 6000) / 100);
  const rest = String(hundredths % 100).padStart(2, "0");
  return minutes > 0 ? `${minutes}:${String(seconds).padStart(2, "0")}.${rest}` : `${seconds}.${rest}`;
}

const notes = new Map<string, TimeNote>();

/** One object per distinct text, so rows whose note did not change are not drawn again. */
function note(met: string, next: string, warnings: readonly string[]): TimeNote | null {
  if (!met && !next && warnings.length === 0) return null;
  const key = [met, next, ...warnings].join("\n");
  let held = notes.get(key);
  if (!held) {
    held = Object.freeze({ met, next, warnings: Object.freeze([...warnings]) });
    notes.set(key, held);
  }
  return held;
}

/**
 * The note of a time from the standards that apply to it, fastest first: the fastest met, the
 * one just above it (or the slowest, when none is met) with the gap, and every qualifying time
 * (a MAXIMUM list) not met. `time` is null without a time: then only the qualifying warnings.
 */
export function timeNote(
  standards: readonly ApplicableStandard[],
  time: number | null,
  limits: readonly string[] = [],
): TimeNote | null {
  const failed = standards.filter((s) => s.type === "MAXIMUM" && (time === null || !s.met));
  const warnings = failed.length > 0 ? [`не выполнен норматив ${failed.map((s) => s.label).join(", ")}`] : [];
  warnings.push(...limits);
  if (time === null) return note("", "", warnings);
  const best = standards.findIndex((s) => s.met);
  const above = best === -1 ? standards[standards.length - 1] : standards[best - 1];
  const next = above && above.hundredths < time ? `до ${above.label} −${formatGap(time - above.hundredths)}` : "";
  return note(best === -1 ? "" : standards[best].label, next, warnings);
}

// The invitation's lists and the team's together, so the core holds one set for the whole sheet;
// the team's carry ids of their own ("team:" and their place), as LENEX ids are digits.
const joined = new WeakMap<object, WeakMap<readonly TimeStandardList[], StandardsInUse>>();
const noLists: readonly TimeStandardList[] = Object.freeze([]);
const flattened = new WeakMap<object, readonly TimeStandardList[]>();

/** Every list of the team's rank sets, in set order; the same array while the sets stay the same. */
export function teamStandardLists(
  database: { standards?: readonly { lists: readonly TimeStandardList[] }[] } | null | undefined,
): readonly TimeStandardList[] {
  const sets = database?.standards;
  if (!sets || sets.length === 0) return noLists;
  let lists = flattened.get(sets);
  if (!lists) flattened.set(sets, (lists = Object.freeze(sets.flatMap((set) => set.lists))));
  return lists;
}

interface StandardsInUse {
  lists: TimeStandardList[];
  /** References to every team list: for an event that refers to none of the invitation's. */
  teamRefs: TimeStandardRef[];
}

function standardsInUse(meet: Meet, team: readonly TimeStandardList[]): StandardsInUse {
  const own = meet.timeStandardLists ?? noLists;
  let byTeam = joined.get(own);
  if (!byTeam) joined.set(own, (byTeam = new WeakMap()));
  let held = byTeam.get(team);
  if (!held) {
    const teamLists = team.map((list, place) => ({ ...list, id: `team:${place}` }));
    held = { lists: [...own, ...teamLists], teamRefs: teamLists.map((list) => ({ listId: list.id })) };
    byTeam.set(team, held);
  }
  return held;
}

// Answers of the core per set of lists: typing a time asks again only for the changed entry.
const answers = new WeakMap<object, Map<string, readonly ApplicableStandard[]>>();

/**
 * The standards that apply to a time: the lists the event refers to, and where it refers to none
 * of the invitation's, the team's lists for the race (the meet's course, the athlete's gender and
 * age on the meet's reckoning date).
 */
function standardsOf(
  meet: Meet,
  athlete: Athlete,
  event: Event,
  time: string,
  team: readonly TimeStandardList[],
): readonly ApplicableStandard[] {
  const own = event.timeStandardRefs?.length && meet.timeStandardLists?.length;
  if (!own && team.length === 0) return [];
  const inUse = standardsInUse(meet, team);
  const refs = own ? event.timeStandardRefs! : inUse.teamRefs;
  let held = answers.get(inUse.lists);
  if (!held) answers.set(inUse.lists, (held = new Map()));
  const key = `${own ? "" : "team|"}${meet.course}|${meet.startDate}|${athlete.birthDate}|${athlete.gender}|${event.id}|${event.distance}|${event.stroke}|${event.relayCount ?? 1}|${time}`;
  let found = held.get(key);
  if (!found) {
    try {
      found = timeStandardsFor(
        { ...meet, timeStandardLists: inUse.lists },
        athlete,
        { ...event, timeStandardRefs: refs },
        time,
      );
    } catch {
      // Marks only inform: a meet the core cannot reckon ages for shows none, and the sheet goes on.
      found = [];
    }
    held.set(key, found);
  }
  return found;
}

/** The note beside a time of an athlete for an event; null when nothing is to be shown. */
export function standardNote(
  meet: Meet,
  athlete: Athlete,
  event: Event,
  time: string,
  limits: readonly string[] = [],
  team: readonly TimeStandardList[] = noLists,
): TimeNote | null {
  const hundredths = timeHundredths(time);
  const standards = standardsOf(meet, athlete, event, hundredths === null ? "NT" : time, team);
  const record =
    hundredths !== null && (event.relayCount ?? 1) === 1
      ? worldRecord(meet.course, athlete.gender === "F" ? "F" : "M", event.stroke, event.distance)
      : undefined;
  return timeNote(
    standards,
    hundredths,
    record !== undefined && hundredths! < record ? [fasterThanRecord, ...limits] : limits,
  );
}

// Limits ----------------------------------------------------------------------------------

/** Statuses of entries that will not swim; they take no place under a limit. */
const notSwimming = new Set(["WDR", "SICK", "RJC"]);

/** The entry will be swum: it is not withdrawn, sick or rejected. */
export const entrySwims = (entry: Pick<Entry, "status">) => !notSwimming.has(entry.status ?? "");
const counts = entrySwims;

/** The noun after "из N" or "больше N": "из 4 стартов", "из 21 старта". */
const afterNumber = (n: number, one: string, many: string) => (n % 10 === 1 && n % 100 !== 11 ? one : many);

export const startsOf = (n: number) => afterNumber(n, "старта", "стартов");
const entriesOf = (n: number) => afterNumber(n, "заявки", "заявок");

export interface LimitCount {
  count: number;
  max: number;
}

export interface AthleteLimits {
  /** Against the meet's maxEntriesAthlete, when it has one. */
  meet?: LimitCount;
  /** Against each session's maxEntriesAthlete, by session id. */
  sessions: ReadonlyMap<string, LimitCount>;
}

export interface ClubLimits {
  athletes: ReadonlyMap<string, AthleteLimits>;
  /** Entries of the club per event, against the event's maxEntries. */
  events: ReadonlyMap<string, LimitCount>;
  /** The warnings shown at one entry. */
  at(athleteId: string, eventId: string): readonly string[];
  /** One line per limit gone over, for the question before export. */
  summary: readonly string[];
}

const limitedPositive = (n: number | undefined): n is number => n !== undefined && n > 0;

/** The club's individual entries counted against the meet's, sessions' and events' limits. */
export function clubLimits(
  meet: Meet,
  club: Club | undefined,
  events: ReadonlyMap<string, Event> = new Map(meet.events.map((event) => [event.id, event])),
): ClubLimits {
  const sessions = new Map(meet.sessions.map((session) => [session.id, session]));
  const athletes = new Map<string, AthleteLimits>();
  const perEvent = new Map<string, LimitCount>();
  const summary: string[] = [];
  const meetMax = limitedPositive(meet.maxEntriesAthlete) ? meet.maxEntriesAthlete : undefined;
  for (const athlete of club?.athletes ?? []) {
    let total = 0;
    const bySession = new Map<string, LimitCount>();
    for (const entry of athlete.entries) {
      const event = events.get(entry.eventId);
      if (!event || (event.relayCount ?? 1) > 1 || !counts(entry)) continue;
      total++;
      const session = sessions.get(event.sessionId);
      if (session && limitedPositive(session.maxEntriesAthlete)) {
        const held = bySession.get(session.id) ?? { count: 0, max: session.maxEntriesAthlete };
        held.count++;
        bySession.set(session.id, held);
      }
      if (limitedPositive(event.maxEntries)) {
        const held = perEvent.get(event.id) ?? { count: 0, max: event.maxEntries };
        held.count++;
        perEvent.set(event.id, held);
      }
    }
    const limits: AthleteLimits = { sessions: bySession };
    if (meetMax !== undefined) limits.meet = { count: total, max: meetMax };
    athletes.set(athlete.id, limits);
    const name = personName(athlete);
    if (limits.meet && limits.meet.count > limits.meet.max) {
      summary.push(`${name}: ${limits.meet.count} из ${limits.meet.max} ${startsOf(limits.meet.max)} на соревнованиях`);
    }
    for (const [sessionId, held] of bySession) {
      if (held.count <= held.max) continue;
      const session = sessions.get(sessionId)!;
      summary.push(
        `${name}, ${session.name || "сессия " + session.number}: ${held.count} из ${held.max} ${startsOf(held.max)}`,
      );
    }
  }
  for (const [eventId, held] of perEvent) {
    if (held.count <= held.max) continue;
    const event = events.get(eventId)!;
    summary.push(`${eventTitle(event)}: ${held.count} из ${held.max} ${entriesOf(held.max)} команды`);
  }
  const at = (athleteId: string, eventId: string): readonly string[] => {
    const warnings: string[] = [];
    const limits = athletes.get(athleteId);
    const event = events.get(eventId);
    if (!limits || !event) return warnings;
    if (limits.meet && limits.meet.count > limits.meet.max) {
      warnings.push(`больше ${limits.meet.max} ${startsOf(limits.meet.max)} на соревнованиях`);
    }
    const session = limits.sessions.get(event.sessionId);
    if (session && session.count > session.max) {
      warnings.push(`больше ${session.max} ${startsOf(session.max)} в сессии`);
    }
    const club = perEvent.get(eventId);
    if (club && club.count > club.max) warnings.push(`больше ${club.max} ${entriesOf(club.max)} команды на дистанции`);
    return warnings;
  };
  return { athletes, events: perEvent, at, summary };
}

/** "3 из 4 стартов", or "" without a limit. */
export function limitLabel(limit: LimitCount | undefined): string {
  return limit ? `${limit.count} из ${limit.max} ${startsOf(limit.max)}` : "";
}

/** The entry deadline, unless absent or a placeholder date (real files write 1800-01-01 for none). */
export function entryDeadline(meet: Meet): string | undefined {
  const shape = /^(\d{4})-\d{2}-\d{2}/.exec(meet.deadline ?? "");
  return shape && Number(shape[1]) > 1900 ? meet.deadline!.slice(0, 10) : undefined;
}

export interface ClubNotes {
  limits: ClubLimits;
  /** The note beside an entry's time, its limit warnings included. */
  noteOf(athlete: Athlete, entry: Entry | undefined): TimeNote | null;
}

let lastNotes: { meet: Meet; club: Club | undefined; team: readonly TimeStandardList[]; value: ClubNotes } | undefined;

// The note of each entry record, while its event, athlete facts, warnings and lists stay the same:
// a change of one entry leaves every other entry's record, and so its note, as it was.
const entryNotes = new WeakMap<
  Entry,
  { event: Event; key: string; lists: Meet["timeStandardLists"]; team: object; note: TimeNote | null }
>();

/**
 * The club counted once per draft, club and team lists; every note of a screen comes from the
 * same count. `team` are the team's rank lists, used where an event refers to none of the meet's.
 */
export function clubNotes(meet: Meet, club: Club | undefined, team: readonly TimeStandardList[] = noLists): ClubNotes {
  if (lastNotes?.meet === meet && lastNotes.club === club && lastNotes.team === team) return lastNotes.value;
  const events = new Map(meet.events.map((event) => [event.id, event]));
  const limits = clubLimits(meet, club, events);
  const noteOf = (athlete: Athlete, entry: Entry | undefined): TimeNote | null => {
    const event = entry && events.get(entry.eventId);
    if (!entry || !event) return null;
    const warnings = limits.at(athlete.id, event.id);
    const key = `${athlete.birthDate}|${athlete.gender}|${warnings.join("|")}`;
    const held = entryNotes.get(entry);
    if (held?.event === event && held.key === key && held.lists === meet.timeStandardLists && held.team === team) {
      return held.note;
    }
    const note = standardNote(meet, athlete, event, entry.entryTime, warnings, team);
    entryNotes.set(entry, { event, key, lists: meet.timeStandardLists, team, note });
    return note;
  };
  lastNotes = { meet, club, team, value: { limits, noteOf } };
  return lastNotes.value;
}

/**
 * The meet's individual event a swim would enter: same pool, distance and stroke, the athlete's
 * gender. A swim of no known stroke cannot say which event's race it was, so it enters none.
 */
export function eventForSwim(meet: Meet, athlete: Athlete, swim: SwimRecord): Event | undefined {
  if (swim.course !== meet.course || swim.stroke === unknownStroke) return undefined;
  return meet.events.find(
    (event) =>
      event.distance === swim.distance &&
      event.stroke === swim.stroke &&
      (event.relayCount ?? 1) === 1 &&
      (event.gender === athlete.gender || event.gender === "X" || !event.gender),
  );
}

/** The note beside a past swim's time, measured against the meet's event of that race. */
export function swimNote(
  meet: Meet,
  athlete: Athlete,
  swim: SwimRecord,
  team: readonly TimeStandardList[] = noLists,
): TimeNote | null {
  const event = eventForSwim(meet, athlete, swim);
  return event && swim.time !== "NT" ? standardNote(meet, athlete, event, swim.time, [], team) : null;
}
