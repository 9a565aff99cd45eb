// What the classic editor shows, computed from its state: display texts, lists and eligibility.
import {
  checkEligibility,
  type Athlete,
  type Club,
  type Entry,
  type Event,
  type Meet,
  type ResultStatus,
  type Session,
} from "../core/index.ts";
import { barredLabel, eventGenderLabel, groupAges } from "../draft/ageGroups.ts";
import { demoMeet } from "../draft/demo.ts";
import { athleteNouns, countNoun, distanceLabel, eventNouns, formatDate, fullName } from "../draft/names.ts";
import type { EntryChanges, LegacyState } from "./types.ts";

type Current = Pick<LegacyState, "draft" | "currentClubId" | "currentAthleteId">;

export function currentClub({ draft, currentClubId }: Pick<LegacyState, "draft" | "currentClubId">): Club | undefined {
  return draft.clubs.find((c) => c.id === currentClubId) ?? draft.clubs[0];
}

export function currentAthlete(state: Current): Athlete | undefined {
  const club = currentClub(state);
  return club?.athletes.find((a) => a.id === state.currentAthleteId) ?? club?.athletes[0];
}

export const athleteName = fullName;

export function initials(athlete: Pick<Athlete, "firstName" | "lastName">): string {
  return `${athlete.firstName.slice(0, 1)}${athlete.lastName.slice(0, 1)}`.toUpperCase();
}

export const birthYear = (athlete: Pick<Athlete, "birthDate">) => athlete.birthDate.slice(0, 4) || "—";

export const showDate = (text: string) => (text ? formatDate(text) : "—");

export function meetDates(meet: Meet): string {
  if (!meet.startDate) return "Дата не указана";
  if (!meet.endDate || meet.endDate === meet.startDate) return showDate(meet.startDate);
  return `${showDate(meet.startDate)} — ${showDate(meet.endDate)}`;
}

export const eventTitle = (event: Event) => event.name || `${event.distance} м · ${event.stroke}`;

export function strokeTitle(event: Event): string {
  const lead = new RegExp(`^(?:\\d+\\s*[×x]\\s*)?${event.distance}\\s*м\\s*[-–—·\\s]*`, "i");
  return eventTitle(event).replace(lead, "").trim() || event.stroke || "Дистанция";
}

const numberedName = /^(session[-\s]*\d+|сессия\s*\d+)$/i;

export function sessionTitle(meet: Meet, sessionId: string): string {
  const session = meet.sessions.find((s) => s.id === sessionId);
  if (!session) return `Часть ${sessionId.replace(/^session-/, "") || "—"}`;
  const name = session.name.trim();
  return !name || numberedName.test(name) ? `Часть ${session.number}` : name;
}

export function sessionTime(session: Session | undefined): string {
  if (!session) return "";
  return [session.date ? showDate(session.date) : "", (session.startTime ?? "").slice(0, 5)]
    .filter(Boolean)
    .join(" · ");
}

export const eventGender = (event: Pick<Event, "gender" | "ageGroups">) => eventGenderLabel(event);
export const athleteGender = (gender: string) => (gender === "F" ? "Женщины" : gender === "M" ? "Мужчины" : "Другой");

export function ageGroupsText(event: Event): string {
  return (event.ageGroups ?? []).map(groupAges).filter(Boolean).join(", ");
}

export function courseText(course: string): string {
  if (!course) return "Бассейн";
  return course === "SCM" ? "25 м" : course === "LCM" ? "50 м" : course;
}

export const distanceWord = (n: number) => countNoun(n, eventNouns);
export const athleteWord = (n: number) => countNoun(n, athleteNouns);

export function fileNameBase(text: string): string {
  return (
    text
      .replace(/[<>:"/\\|?*]/g, "")
      .trim()
      .slice(0, 60) || "zayavka"
  );
}

/** The name the exported document is offered under. */
export function exportFileName(club: Club): string {
  return `${fileNameBase(`${club.shortName || club.name || "team"}_заявка`)}.lef`;
}

/** The draft reduced to one club, as the export writes it. */
export function exportedMeet(draft: Meet, clubId: string): Meet {
  return { ...draft, clubs: draft.clubs.filter((c) => c.id === clubId) };
}

export const entryCount = (club: Club) => club.athletes.reduce((sum, a) => sum + a.entries.length, 0);
export const allAthletes = (meet: Meet) => meet.clubs.reduce((sum, c) => sum + c.athletes.length, 0);
export const allEntries = (meet: Meet) => meet.clubs.reduce((sum, c) => sum + entryCount(c), 0);

/** The meet is the demo nobody has changed. */
export const untouchedDemo = (draft: Meet, isDemo: boolean) =>
  isDemo && JSON.stringify(draft) === JSON.stringify(demoMeet());

/** Session ids the events use, in the order of first use. */
export function sessionIdsInUse(meet: Meet): string[] {
  return [...new Set(meet.events.map((e) => e.sessionId))];
}

export interface Verdict {
  eligible: boolean;
  /** The core's sentence; absent when it gave none. */
  reason?: string;
}

const verdicts = new WeakMap<Meet, WeakMap<Athlete, Map<string, Verdict>>>();

/** `checkEligibility` once per meet, athlete and event: both are replaced whole on every change. */
export function verdict(meet: Meet, athlete: Athlete, event: Event): Verdict {
  let byAthlete = verdicts.get(meet);
  if (!byAthlete) verdicts.set(meet, (byAthlete = new WeakMap()));
  let byEvent = byAthlete.get(athlete);
  if (!byEvent) byAthlete.set(athlete, (byEvent = new Map()));
  let found = byEvent.get(event.id);
  if (!found) {
    try {
      const answer = checkEligibility(meet, athlete, event);
      // A refusal names what fails, age or gender, as the sheet does.
      found = { eligible: answer.eligible, reason: answer.eligible ? undefined : barredLabel(athlete, event, answer) };
    } catch (error) {
      found = {
        eligible: false,
        reason: error instanceof Error && error.name === "LenexError" ? error.message : undefined,
      };
    }
    byEvent.set(event.id, found);
  }
  return found;
}

/** The shell's eligibility: a reason always comes with a refusal. */
export function eligibility(state: Current, event: Event): Required<Verdict> | { eligible: true; reason: "" } {
  const athlete = currentAthlete(state);
  if (!athlete) return { eligible: false, reason: "Сначала добавьте спортсмена." };
  const found = verdict(state.draft, athlete, event);
  return found.eligible
    ? { eligible: true, reason: "" }
    : { eligible: false, reason: found.reason ?? "Проверьте возраст и пол спортсмена." };
}

export const entryFor = (athlete: Athlete | undefined, eventId: string) =>
  athlete?.entries.find((e) => e.eventId === eventId);

/** The meet's events the athlete is entered on, in meet order. */
export function enteredEvents(meet: Meet, athlete: Athlete | undefined): Event[] {
  if (!athlete) return [];
  const ids = new Set(athlete.entries.map((e) => e.eventId));
  return meet.events.filter((e) => ids.has(e.id));
}

export function eventEntryCount(meet: Meet, eventId: string): number {
  let count = 0;
  for (const club of meet.clubs)
    for (const a of club.athletes) if (a.entries.some((e) => e.eventId === eventId)) count++;
  return count;
}

// Clubs and athletes.

export function listedClubs(meet: Meet, query: string): Club[] {
  const q = query.trim().toLocaleLowerCase("ru");
  if (!q) return meet.clubs;
  return meet.clubs.filter((c) =>
    [c.name, c.shortName, c.city, c.region].some((field) => field?.toLocaleLowerCase("ru").includes(q)),
  );
}

export const clubPlace = (club: Club) => [club.city, club.region].filter(Boolean).join(" · ");

const matchesName = (athlete: Athlete, query: string) =>
  athleteName(athlete).toLowerCase().includes(query.trim().toLowerCase());

export interface YearGroup {
  year: string;
  athletes: Athlete[];
}

const russian = new Intl.Collator("ru");

/** The club's athletes that pass the search and gender filter, youngest first, by birth year. */
export function athleteGroups(club: Club | undefined, query: string, gender: LegacyState["genderFilter"]): YearGroup[] {
  const listed = (club?.athletes ?? [])
    .filter((a) => matchesName(a, query) && (gender === "all" || a.gender === gender))
    .sort((a, b) =>
      a.birthDate === b.birthDate
        ? russian.compare(athleteName(a), athleteName(b))
        : a.birthDate < b.birthDate
          ? 1
          : -1,
    );
  const groups: YearGroup[] = [];
  for (const athlete of listed) {
    const year = birthYear(athlete);
    const last = groups.at(-1);
    if (last?.year === year) last.athletes.push(athlete);
    else groups.push({ year, athletes: [athlete] });
  }
  return groups;
}

export const listedAthletes = (club: Club | undefined, query: string) =>
  (club?.athletes ?? []).filter((a) => matchesName(a, query));

/** An entry's event as the athlete card names it. */
export function entryLabel(meet: Meet, entry: Entry): string {
  const event = meet.events.find((e) => e.id === entry.eventId);
  return event ? `${distanceLabel(event)} ${strokeTitle(event)}` : `№ ${entry.eventId}`;
}

// The programme ledger.

const matchesEvent = (event: Event, query: string) =>
  `${eventTitle(event)} ${event.number}`.toLowerCase().includes(query.toLowerCase());

export interface StrokeGroup {
  key: string;
  events: Event[];
}

export interface LedgerBlock {
  session: Session;
  position: string;
  count: number;
  groups: StrokeGroup[];
}

export function ledger(meet: Meet, sessionFilter: string, eventQuery: string): LedgerBlock[] {
  const listed = meet.events.filter(
    (e) => (sessionFilter === "all" || e.sessionId === sessionFilter) && matchesEvent(e, eventQuery),
  );
  const blocks: LedgerBlock[] = [];
  meet.sessions.forEach((session, index) => {
    if (sessionFilter !== "all" && session.id !== sessionFilter) return;
    const events = listed.filter((e) => e.sessionId === session.id);
    if (events.length === 0) return;
    const groups = new Map<string, Event[]>();
    for (const event of events) {
      const key = `${distanceLabel(event)}|${event.stroke}|${strokeTitle(event).toLowerCase()}`;
      groups.set(key, [...(groups.get(key) ?? []), event]);
    }
    blocks.push({
      session,
      position: String(index + 1).padStart(2, "0"),
      count: events.length,
      groups: [...groups].map(([key, events]) => ({ key, events })),
    });
  });
  return blocks;
}

export function ledgerAgeText(event: Event): string {
  if (!event.ageGroups?.length) return "Без ограничений";
  return ageGroupsText(event) || "Все";
}

// The entries section.

export interface EntryGroup {
  sessionId: string;
  title: string;
  time: string;
  events: Event[];
}

/** The entered events by session: the meet's sessions first, then any other session id. */
export function entryGroups(meet: Meet, athlete: Athlete | undefined): EntryGroup[] {
  const entered = enteredEvents(meet, athlete);
  const ids = [...meet.sessions.map((s) => s.id), ...entered.map((e) => e.sessionId)];
  return [...new Set(ids)]
    .map((sessionId) => {
      const session = meet.sessions.find((s) => s.id === sessionId);
      return {
        sessionId,
        title: session ? sessionTitle(meet, sessionId) : "Без сессии",
        time: session ? sessionTime(session) : "Проверьте программу",
        events: entered.filter((e) => e.sessionId === sessionId),
      };
    })
    .filter((group) => group.events.length > 0);
}

export type StatusChoice = "normal" | "X" | "H" | "WDR" | "SICK" | "RJC";

export const statusChoices: [StatusChoice, string][] = [
  ["normal", "Обычная"],
  ["X", "X · вне конкурса"],
  ["H", "H · особая"],
  ["WDR", "WDR · снят"],
  ["SICK", "SICK · болен"],
  ["RJC", "RJC · отклонён"],
];

export function statusOf(entry: Entry): StatusChoice | ResultStatus {
  if (entry.special) return entry.special;
  if (entry.status === "EXH") return "X";
  return entry.status ?? "normal";
}

export function statusChanges(choice: StatusChoice): EntryChanges {
  if (choice === "X" || choice === "H") return { special: choice, status: undefined };
  return { special: null, status: choice === "normal" ? undefined : choice };
}

// The distance picker.

export interface PickerFilters {
  length: number | "all";
  query: string;
  sessionId: string;
  showAll: boolean;
}

export interface PickerCard {
  event: Event;
  eligible: boolean;
  reason: string;
  entered: boolean;
}

export const pickerLengths = (meet: Meet) => [...new Set(meet.events.map((e) => e.distance))].sort((a, b) => a - b);

export function pickerCards(meet: Meet, athlete: Athlete, filters: PickerFilters): PickerCard[] {
  const cards: PickerCard[] = [];
  for (const event of meet.events) {
    if (filters.sessionId !== "all" && event.sessionId !== filters.sessionId) continue;
    if (filters.length !== "all" && event.distance !== filters.length) continue;
    const found = verdict(meet, athlete, event);
    if (!found.eligible && !filters.showAll) continue;
    if (!matchesEvent(event, filters.query)) continue;
    cards.push({
      event,
      eligible: found.eligible,
      reason: found.eligible ? "" : (found.reason ?? "Проверьте правила возрастных категорий."),
      entered: athlete.entries.some((e) => e.eventId === event.id),
    });
  }
  return cards;
}
