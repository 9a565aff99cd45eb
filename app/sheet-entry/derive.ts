// What the frame shows, computed from the state. Pure functions; a stale id falls back to the first.
import type { Athlete, Club, Meet } from "../core/index.ts";
import { athleteNouns, countLabel, eventNouns, formatDate, genderLetter } from "../draft/names.ts";
import { entryDeadline, teamStandardLists } from "../draft/standards.ts";
import { athleteNotes, rowNotes } from "./notes.ts";
import {
  athleteEvents,
  athleteGroups,
  clubEntryCount,
  currentEvent,
  dayEvents,
  days,
  distances,
  entryCounts,
  eventDate,
  eventEntryCount,
  eventRows,
  eventRowsEmpty,
  filteredEvents,
  foundAthletes,
  neighbourEvents,
  programmeGroups,
  athleteGroupLabel,
  rosterPosition,
  sheetEligibility,
  sortAthletes,
} from "./programme.ts";
import { isRelay, relayTeamCounts } from "./relays.ts";
import { athleteRelayPlaces, relayEventView, withRelaySessions } from "./relayView.ts";
import { currentClub } from "./selection.ts";
import type { SheetState } from "./state.ts";

export { currentClub };

type Selection = Pick<SheetState, "draft" | "currentClubId" | "currentAthleteId">;

/** The draft has a programme, or came from a document. */
export function hasMeet(draft: Meet): boolean {
  return draft.events.length > 0 || draft.sourceXml !== undefined;
}

/** The athletes of the current club, in stored order. */
export function roster(state: Pick<SheetState, "draft" | "currentClubId">): Athlete[] {
  return currentClub(state)?.athletes ?? [];
}

/** The athlete named by `currentAthleteId` in the roster, else the roster's first. */
export function currentAthlete(state: Selection): Athlete | undefined {
  const athletes = roster(state);
  return athletes.find((athlete) => athlete.id === state.currentAthleteId) ?? athletes[0];
}

/** The context bar's club button text. */
export function clubButtonLabel(draft: Meet, club: Club | undefined): string {
  if (club) return club.shortName || club.name || "Выбрать команду";
  return draft.clubs.length > 0 ? "Выбрать команду" : "Создать команду";
}

export function rosterLabel(athletes: Athlete[]): string {
  return countLabel(athletes.length, athleteNouns);
}

export function poolLength(course: string): string {
  if (course === "SCM") return "25 м";
  if (course === "LCM") return "50 м";
  return course || "Длина бассейна не указана";
}

/** Date, pool length and number of events, as the context bar shows them. */
export function meetFacts(draft: Meet): string[] {
  const deadline = entryDeadline(draft);
  return [
    formatDate(draft.startDate) || "Дата не указана",
    poolLength(draft.course),
    countLabel(draft.events.length, eventNouns),
    ...(deadline ? [`Заявки до ${formatDate(deadline)}`] : []),
  ];
}

/** Second line of a club row: place, then the number of athletes. */
export function clubRowDetail(club: Club): string {
  const place = [club.city, club.region].filter((part) => part).join(" · ") || "Регион не указан";
  return `${place} · ${countLabel(club.athletes.length, athleteNouns)}`;
}

/** Second line of an athlete row: birth date, gender, then the number of events entered. */
export function athleteRowDetail(athlete: Athlete): string {
  return `${formatDate(athlete.birthDate)} · ${genderLetter(athlete.gender)} · ${countLabel(athlete.entries.length, eventNouns)}`;
}

/** The state fields the entry sheet is computed from; any other change reuses it. */
export const entrySheetFields = [
  "draft",
  "currentClubId",
  "currentAthleteId",
  "sessionFilter",
  "distanceFilter",
  "eventQuery",
  "athleteQuery",
  "mode",
  "scope",
  "day",
  "currentEventId",
  "athleteSort",
  // Its rank lists mark times where an event refers to none of the meet's.
  "teamDb",
] as const satisfies readonly (keyof SheetState)[];

type SheetFields = Pick<SheetState, (typeof entrySheetFields)[number]>;

/**
 * Everything the toolbar and the work area show, in one pass over the draft and the filters.
 * Only the current mode's rows are built, so eligibility is asked for what is on screen.
 */
export function entrySheet(state: SheetFields) {
  const meet = state.draft;
  const club = currentClub(state);
  const athletes = roster(state);
  const found = foundAthletes(athletes, state.athleteQuery);
  const events = filteredEvents(meet, state);
  const base = {
    club,
    roster: athletes,
    found,
    sessions: meet.sessions,
    distances: distances(meet),
    eventCount: events.length,
    entryCount: clubEntryCount(club),
  };
  if (state.mode === "athlete") {
    const athlete = currentAthlete(state);
    const relayPlaces = athleteRelayPlaces(club, athlete, events);
    const groups = withRelaySessions(
      meet,
      events,
      athleteGroups(meet, athleteEvents(meet, events, athlete, state.scope)),
      relayPlaces,
    );
    const notes = athleteNotes(meet, club, athlete, groups, teamStandardLists(state.teamDb));
    return {
      ...base,
      // The roster column: the sort by time is an event's, the roster keeps its order then.
      found: sortAthletes(found, state.athleteSort === "time" ? "list" : state.athleteSort, (a) => a),
      mode: "athlete" as const,
      athlete,
      ...rosterPosition(athletes, athlete),
      groups,
      relayPlaces,
      ...notes,
    };
  }
  const event = currentEvent(meet, state);
  // A relay event counts the club's teams on it.
  const teams = relayTeamCounts(club);
  const rows = sortAthletes(
    eventRows(meet, found, event, state.scope),
    state.athleteSort,
    (row) => row.athlete,
    event?.id,
  );
  return {
    ...base,
    mode: "program" as const,
    days: days(meet),
    dayEventCount: dayEvents(meet, state).length,
    groups: programmeGroups(meet, state),
    entryCounts: teams.size > 0 ? new Map([...entryCounts(athletes), ...teams]) : entryCounts(athletes),
    event,
    session: meet.sessions.find((s) => s.id === event?.sessionId),
    date: event ? eventDate(meet, event) : "",
    eventEntryCount: event ? eventEntryCount(athletes, event.id) + (teams.get(event.id) ?? 0) : 0,
    ...neighbourEvents(meet, state),
    rows,
    notes: rowNotes(meet, club, rows, teamStandardLists(state.teamDb)),
    groupLabels: rows.map((row) =>
      athleteGroupLabel(row.event, row.eligibility ?? sheetEligibility(meet, row.athlete, row.event)),
    ),
    empty: eventRowsEmpty(club, athletes, found, state),
    // An individual event shows the teams a file entered on it, to be removed.
    relays: event && (isRelay(event) || teams.has(event.id)) ? relayEventView(meet, club, event) : undefined,
  };
}
