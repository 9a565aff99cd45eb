// What the entry sheet shows, derived from the draft and the filter fields: labels, the programme
// in order, the filters, the rows of both modes and eligibility through the core.
import { fullName, raceLabel, strokeLabel } from "../draft/names.ts";
import { eventAgeGroupsLabel } from "../draft/ageGroups.ts";
import { timeHundredths } from "../draft/standards.ts";
import {
  checkEligibility,
  type Athlete,
  type Club,
  type Eligibility,
  type Entry,
  type Event,
  type Meet,
  type Session,
} from "../core/index.ts";

export type Scope = "available" | "entered" | "all";
/** The order of the roster and of an event's rows: as listed, by name, birth year or entry time. */
export type AthleteSort = "list" | "name" | "birth" | "time";
export type Mode = "program" | "athlete";

/** The toolbar's filter fields. */
export interface ProgrammeFilters {
  sessionFilter: string;
  distanceFilter: string;
  eventQuery: string;
}

/** The filters plus the day and the chosen event of the by-event mode. */
export interface ProgrammeView extends ProgrammeFilters {
  day: string;
  currentEventId: string;
}

/** The view fields the sheet's pieces read and change; a change names only the fields it sets. */
export interface SheetView extends ProgrammeView {
  athleteQuery: string;
  mode: Mode;
  scope: Scope;
  collapsedSessions: string[];
  currentAthleteId: string;
  athleteSort: AthleteSort;
}
export type ViewChange = Partial<SheetView>;

export interface ProgrammeGroup {
  sessionId: string;
  label: string;
  /** `eventDate` of the group's first event. */
  date: string;
  events: Event[];
}

/** One athlete–event pair of either mode; eligibility is asked only when there is no entry. */
export interface SheetCell {
  athlete: Athlete;
  event: Event;
  entry?: Entry;
  eligibility?: Eligibility;
}

export interface AthleteGroup {
  session: Session | undefined;
  sessionId: string;
  label: string;
  cards: SheetCell[];
  /** Events of the group the athlete is entered for. */
  entered: number;
}

const lower = (text: string) => text.toLocaleLowerCase("ru");
const collator = new Intl.Collator("ru");

// ---- labels ----

export { raceLabel, strokeLabel };

export function genderLabel(gender: string): string {
  return gender === "F" ? "Девушки" : gender === "M" ? "Юноши" : "Все";
}

/** A session in the programme and in section headers; "Сессия —" also for a missing one. */
export function sessionLabel(session: Session | undefined): string {
  return session?.name || `Сессия ${session?.number || "—"}`;
}

/** A session in the toolbar's drop-down. */
export function sessionOptionLabel(session: Session): string {
  return session.name || `Часть ${session.number}`;
}

export { ageGroupLabel, athleteGroupLabel, barredLabel, eventGenderLabel } from "../draft/ageGroups.ts";

/** The event's age groups when it has any ("Юноши: 11, 12, 13–14"), else its gender. */
export function eventGroupsLabel(event: Pick<Event, "gender" | "ageGroups">): string {
  return eventAgeGroupsLabel(event) || genderLabel(event.gender);
}

export {
  countLabel,
  entryNouns as entryForms,
  eventNouns as eventForms,
  formatDate,
  fullName,
  personName,
} from "../draft/names.ts";

export function birthYear(athlete: Pick<Athlete, "birthDate">): string {
  return athlete.birthDate.slice(0, 4);
}

// ---- the programme ----

function sessionsById(meet: Meet): Map<string, Session> {
  return new Map(meet.sessions.map((session) => [session.id, session]));
}

export function eventDate(meet: Meet, event: Event): string {
  return meet.sessions.find((session) => session.id === event.sessionId)?.date || meet.startDate || "";
}

/**
 * Remembers the last answer per programme: the draft's events, sessions and start date, which a
 * change of clubs, athletes or entries leaves as they are. So typing a time recomputes none of
 * the programme's lists, and they keep their identity for the components that show them.
 */
function lastPerProgramme<Key extends unknown[], Value>(compute: (meet: Meet, ...key: Key) => Value) {
  const memo = new WeakMap<readonly Event[], { key: unknown[]; value: Value }>();
  return (meet: Meet, ...key: Key): Value => {
    const parts = [meet.sessions, meet.startDate, ...key];
    const held = memo.get(meet.events);
    if (held && held.key.length === parts.length && held.key.every((part, i) => part === parts[i])) return held.value;
    const value = compute(meet, ...key);
    memo.set(meet.events, { key: parts, value });
    return value;
  };
}

const numberValue = (number: string) => (number.trim() === "" ? 0 : Number(number));

/** Every event: by its session's position, then by number as a number, then by id. */
export const orderedEvents = lastPerProgramme((meet: Meet): Event[] => {
  const position = new Map(meet.sessions.map((session, i) => [session.id, i]));
  return [...meet.events].sort((a, b) => {
    const bySession = (position.get(a.sessionId) ?? 999) - (position.get(b.sessionId) ?? 999);
    if (bySession !== 0) return bySession;
    const byNumber = numberValue(a.number) - numberValue(b.number);
    if (byNumber) return byNumber;
    return collator.compare(a.id, b.id);
  });
});

/** The distinct distances of the programme, shortest first. */
export const distances = lastPerProgramme((meet: Meet): number[] =>
  [...new Set(meet.events.map((event) => event.distance))].sort((a, b) => a - b),
);

const filteredEventsOf = lastPerProgramme(
  (meet: Meet, sessionFilter: string, distanceFilter: string, eventQuery: string): Event[] => {
    const query = lower(eventQuery).trim();
    return orderedEvents(meet).filter(
      (event) =>
        (sessionFilter === "all" || event.sessionId === sessionFilter) &&
        (distanceFilter === "all" || String(event.distance) === distanceFilter) &&
        (query === "" ||
          lower([strokeLabel(event), event.number, event.distance, genderLabel(event.gender)].join(" ")).includes(
            query,
          )),
    );
  },
);

/** The programme through the toolbar's filters (all days). */
export function filteredEvents(meet: Meet, filters: ProgrammeFilters): Event[] {
  return filteredEventsOf(meet, filters.sessionFilter, filters.distanceFilter, filters.eventQuery);
}

/** The competition days in programme order (not calendar order), before any filter. */
export const days = lastPerProgramme((meet: Meet): string[] => {
  const found = new Set<string>();
  for (const event of orderedEvents(meet)) {
    const date = eventDate(meet, event);
    if (date) found.add(date);
  }
  return [...found];
});

export function dayEvents(meet: Meet, view: ProgrammeFilters & Pick<ProgrammeView, "day">): Event[] {
  return dayEventsOf(meet, view.sessionFilter, view.distanceFilter, view.eventQuery, view.day);
}

const dayEventsOf = lastPerProgramme(
  (meet: Meet, sessionFilter: string, distanceFilter: string, eventQuery: string, day: string): Event[] => {
    const events = filteredEventsOf(meet, sessionFilter, distanceFilter, eventQuery);
    return day === "all" ? events : events.filter((event) => eventDate(meet, event) === day);
  },
);

/** The chosen event when the filters show it, else the first shown; undefined when none is. */
export function currentEvent(meet: Meet, view: ProgrammeView): Event | undefined {
  const events = dayEvents(meet, view);
  return events.find((event) => event.id === view.currentEventId) ?? events[0];
}

/** The events before and after the current one among those of the day. */
export function neighbourEvents(meet: Meet, view: ProgrammeView): { previous?: Event; next?: Event } {
  const events = dayEvents(meet, view);
  const current = currentEvent(meet, view);
  const at = current ? events.indexOf(current) : -1;
  return at < 0 ? {} : { previous: events[at - 1], next: events[at + 1] };
}

/** The day's events split by session, in order of first appearance. */
export function programmeGroups(meet: Meet, view: ProgrammeFilters & Pick<ProgrammeView, "day">): ProgrammeGroup[] {
  return groupsOf(meet, dayEvents(meet, view));
}

const groupsOf = lastPerProgramme((meet: Meet, events: Event[]): ProgrammeGroup[] => {
  const sessions = sessionsById(meet);
  const groups = new Map<string, ProgrammeGroup>();
  for (const event of events) {
    let group = groups.get(event.sessionId);
    if (!group) {
      const label = sessionLabel(sessions.get(event.sessionId));
      group = { sessionId: event.sessionId, label, date: eventDate(meet, event), events: [] };
      groups.set(event.sessionId, group);
    }
    group.events.push(event);
  }
  return [...groups.values()];
});

// ---- athletes and entries ----

export function hasEntry(athlete: Athlete, eventId: string): boolean {
  return athlete.entries.some((entry) => entry.eventId === eventId);
}

export function foundAthletes(roster: readonly Athlete[], athleteQuery: string): Athlete[] {
  const query = lower(athleteQuery).trim();
  return query === "" ? [...roster] : roster.filter((athlete) => lower(fullName(athlete)).includes(query));
}

export function clubEntryCount(club: Club | undefined): number {
  return club?.athletes.reduce((sum, athlete) => sum + athlete.entries.length, 0) ?? 0;
}

/** Roster athletes with an entry, by event id (an athlete counts once per event). */
export function entryCounts(roster: readonly Athlete[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const athlete of roster) {
    for (const eventId of new Set(athlete.entries.map((entry) => entry.eventId))) {
      counts.set(eventId, (counts.get(eventId) ?? 0) + 1);
    }
  }
  return counts;
}

/** Athletes of the roster with an entry for the event. */
export function eventEntryCount(roster: readonly Athlete[], eventId: string): number {
  return roster.filter((athlete) => hasEntry(athlete, eventId)).length;
}

function cell(meet: Meet, athlete: Athlete, event: Event): SheetCell {
  const entry = athlete.entries.find((e) => e.eventId === event.id);
  return entry ? { athlete, event, entry } : { athlete, event, eligibility: sheetEligibility(meet, athlete, event) };
}

function passesScope(cell: SheetCell, scope: Scope): boolean {
  return scope === "all" || cell.entry !== undefined || (scope === "available" && cell.eligibility!.eligible);
}

/** Entry time in hundredths for sorting; no entry or "NT" after every time. */
function entrySortKey(athlete: Athlete, eventId: string | undefined): number {
  const entry = athlete.entries.find((e) => e.eventId === eventId);
  return (entry && timeHundredths(entry.entryTime)) || Infinity;
}

/**
 * The athletes in the chosen order, ties kept as listed: by `personName` in Russian collation, by
 * birth date (oldest first), or by the entry time for `eventId` (fastest first, without a time last).
 */
export function sortAthletes<T>(
  items: readonly T[],
  sort: AthleteSort,
  athleteOf: (item: T) => Athlete,
  eventId?: string,
): T[] {
  if (sort === "list") return items as T[];
  const key: (athlete: Athlete) => string | number =
    sort === "name"
      ? (a) => `${a.lastName} ${a.firstName}`
      : sort === "birth"
        ? (a) => a.birthDate || "9999"
        : (a) => entrySortKey(a, eventId);
  const keyed = items.map((item) => ({ item, key: key(athleteOf(item)) }));
  keyed.sort((a, b) =>
    typeof a.key === "number" ? a.key - (b.key as number) || 0 : collator.compare(a.key, b.key as string),
  );
  return keyed.map(({ item }) => item);
}

/** The by-event rows: found athletes that pass the scope for the event. */
export function eventRows(meet: Meet, found: readonly Athlete[], event: Event | undefined, scope: Scope): SheetCell[] {
  if (!event) return [];
  return found.map((athlete) => cell(meet, athlete, event)).filter((row) => passesScope(row, scope));
}

const athleteEventsMemo = new WeakMap<Athlete, { key: unknown[]; value: SheetCell[] }>();

/**
 * The by-athlete events: filtered events (over all days) that pass the scope for the athlete.
 * Remembered per athlete record, so a change of another athlete keeps the answer and its identity.
 */
export function athleteEvents(
  meet: Meet,
  events: readonly Event[],
  athlete: Athlete | undefined,
  scope: Scope,
): SheetCell[] {
  if (!athlete) return [];
  const key = [events, scope, meet.events, meet.sourceXml, meet.startDate];
  const held = athleteEventsMemo.get(athlete);
  if (held && held.key.every((part, i) => part === key[i])) return held.value;
  const value = events.map((event) => cell(meet, athlete, event)).filter((card) => passesScope(card, scope));
  athleteEventsMemo.set(athlete, { key, value });
  return value;
}

const athleteGroupsMemo = new WeakMap<readonly SheetCell[], { sessions: readonly Session[]; value: AthleteGroup[] }>();

/** The athlete's events split by session, in order of first appearance, with entered counts. */
export function athleteGroups(meet: Meet, cards: readonly SheetCell[]): AthleteGroup[] {
  const held = athleteGroupsMemo.get(cards);
  if (held && held.sessions === meet.sessions) return held.value;
  const value = groupCards(meet, cards);
  athleteGroupsMemo.set(cards, { sessions: meet.sessions, value });
  return value;
}

function groupCards(meet: Meet, cards: readonly SheetCell[]): AthleteGroup[] {
  const sessions = sessionsById(meet);
  const groups = new Map<string, AthleteGroup>();
  for (const card of cards) {
    const { sessionId } = card.event;
    let group = groups.get(sessionId);
    if (!group) {
      const session = sessions.get(sessionId);
      group = { session, sessionId, label: sessionLabel(session), cards: [], entered: 0 };
      groups.set(sessionId, group);
    }
    group.cards.push(card);
    if (card.entry) group.entered += 1;
  }
  return [...groups.values()];
}

// ---- eligibility ----

const unchecked: Eligibility = Object.freeze({ eligible: false, reason: "Не удалось проверить допуск" });

interface EligibilityMemo {
  sourceXml: string | undefined;
  startDate: string;
  /** Per event, per athlete as the core sees it (without entries and swims). */
  answers: WeakMap<Event, Map<string, Eligibility>>;
}

// Kept on the programme (the events list), which a change of clubs, athletes or entries leaves as
// it is: typing a time or adding an entry asks the core only about what it has not seen.
const eligibilityMemos = new WeakMap<readonly Event[], EligibilityMemo>();
const athleteKeys = new WeakMap<Athlete, string>();

function athleteKey(athlete: Athlete): string {
  let key = athleteKeys.get(athlete);
  if (key === undefined) {
    const { swims: _swims, ...person } = athlete;
    key = JSON.stringify({ ...person, entries: [] });
    athleteKeys.set(athlete, key);
  }
  return key;
}

/** Whether the athlete may be entered for the event; a failing test means not eligible. */
export function sheetEligibility(meet: Meet, athlete: Athlete, event: Event): Eligibility {
  let memo = eligibilityMemos.get(meet.events);
  if (!memo || memo.sourceXml !== meet.sourceXml || memo.startDate !== meet.startDate) {
    memo = { sourceXml: meet.sourceXml, startDate: meet.startDate, answers: new WeakMap() };
    eligibilityMemos.set(meet.events, memo);
  }
  let byAthlete = memo.answers.get(event);
  if (!byAthlete) {
    byAthlete = new Map();
    memo.answers.set(event, byAthlete);
  }
  const key = athleteKey(athlete);
  let answer = byAthlete.get(key);
  if (!answer) {
    try {
      answer = checkEligibility(meet, JSON.parse(key) as Athlete, event);
    } catch {
      answer = unchecked;
    }
    byAthlete.set(key, answer);
  }
  return answer;
}

// ---- filter interplay: each gives the state fields it changes ----

/** A day button, or "Все дни" with "all". */
export function chooseDay(day: string): Pick<ProgrammeView, "day" | "sessionFilter" | "currentEventId"> {
  return { day, sessionFilter: "all", currentEventId: "" };
}

/** The session drop-down: a session with a date moves the day; "all" leaves it. */
export function chooseSession(
  sessions: readonly Session[],
  sessionFilter: string,
): Pick<ProgrammeView, "sessionFilter" | "currentEventId"> & Partial<Pick<ProgrammeView, "day">> {
  const date = sessionFilter === "all" ? "" : sessions.find((session) => session.id === sessionFilter)?.date;
  return date ? { sessionFilter, currentEventId: "", day: date } : { sessionFilter, currentEventId: "" };
}

/** "Сбросить фильтры" and "Показать всю программу". */
export function resetProgrammeFilters(): Pick<
  ProgrammeView,
  "sessionFilter" | "distanceFilter" | "day" | "eventQuery"
> {
  return { sessionFilter: "all", distanceFilter: "all", day: "all", eventQuery: "" };
}

/** The by-athlete empty states' buttons: a scope and the toolbar filters cleared. */
export function showAthleteEvents(scope: Scope): ProgrammeFilters & { scope: Scope } {
  return { scope, sessionFilter: "all", distanceFilter: "all", eventQuery: "" };
}

/** Either mode button, also the current one, empties the shared athlete search. */
export function chooseMode(mode: Mode): { mode: Mode; athleteQuery: string } {
  return { mode, athleteQuery: "" };
}

export function toggleCollapsed(collapsedSessions: readonly string[], sessionId: string): string[] {
  return collapsedSessions.includes(sessionId)
    ? collapsedSessions.filter((id) => id !== sessionId)
    : [...collapsedSessions, sessionId];
}

// ---- empty states ----

export type EventRowsEmpty = "noClub" | "noAthletes" | "notFound" | "noneEntered" | "noneAvailable";

/** Why the by-event list has no rows: the first case that applies. */
export function eventRowsEmpty(
  club: Club | undefined,
  roster: readonly Athlete[],
  found: readonly Athlete[],
  view: { athleteQuery: string; scope: Scope },
): EventRowsEmpty | undefined {
  if (!club) return "noClub";
  if (roster.length === 0) return "noAthletes";
  if (view.athleteQuery.trim() !== "" && found.length === 0) return "notFound";
  if (view.scope === "entered") return "noneEntered";
  if (view.scope === "available") return "noneAvailable";
  return undefined;
}

/** The athlete and its neighbours in the whole roster (position 0 when it is not there). */
export function rosterPosition(
  roster: readonly Athlete[],
  athlete: Athlete | undefined,
): { position: number; previous?: Athlete; next?: Athlete } {
  const at = athlete ? roster.indexOf(athlete) : -1;
  return at < 0 ? { position: 0 } : { position: at + 1, previous: roster[at - 1], next: roster[at + 1] };
}
