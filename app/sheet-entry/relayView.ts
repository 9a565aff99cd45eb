// What the relay controls show: the club's teams on a relay event with, for every place in a
// team, the roster and why each athlete does not fit there (the core answers); and the relay
// places of one athlete for the by-athlete mode.
import {
  LenexError,
  relayProblems,
  relaySwimmerReason,
  toDisplayTime,
  type Athlete,
  type Club,
  type Event,
  type Meet,
  type RelayProblem,
  type RelayTeam,
} from "../core/index.ts";
import { sessionLabel, type AthleteGroup } from "./programme.ts";
import { eventTeams, relayCount, reserveNumber, suggestedRelayTime, teamLineUp, type EventTeam } from "./relays.ts";

/** A roster athlete and why it cannot take a place; null when it fits. */
export interface Candidate {
  athlete: Athlete;
  reason: string | null;
}

/** One place of a team: a leg or a reserve, its swimmer (empty when none) and the roster for it. */
export interface RelaySlot {
  athleteId: string;
  candidates: readonly Candidate[];
}

export interface RelayTeamView extends EventTeam {
  legs: RelaySlot[];
  reserves: RelaySlot[];
  /** The empty place after the reserves, through which one more is added. */
  newReserve: RelaySlot;
  /** The sum of the legs' best times, when it differs from the entry time. */
  suggestion?: { time: string; label: string };
  /** Places taken, legs and reserves. */
  swimmers: number;
  /** What the export would refuse in the team and its entry on the event, in the export's words. */
  problems: readonly string[];
}

export interface RelayEventView {
  teams: RelayTeamView[];
}

const unchecked = "Не удалось проверить допуск";
const alreadyInTeam = "Уже в этой команде.";

interface ReasonMemo {
  events: readonly Event[];
  sourceXml: string | undefined;
  startDate: string;
  answers: Map<string, Candidate[]>;
}

// Kept per roster (the club's athletes), which typing a time or moving a swimmer leaves as it
// is: the core is asked again only when the teams on the event or the athletes change.
const reasonMemos = new WeakMap<readonly Athlete[], ReasonMemo>();

/** The roster for a place, asked of the core with the team as it would be without that place. */
function candidates(meet: Meet, club: Club, team: RelayTeam, teamIndex: number, event: Event): Candidate[] {
  let memo = reasonMemos.get(club.athletes);
  if (!memo || memo.events !== meet.events || memo.sourceXml !== meet.sourceXml || memo.startDate !== meet.startDate) {
    memo = { events: meet.events, sourceXml: meet.sourceXml, startDate: meet.startDate, answers: new Map() };
    reasonMemos.set(club.athletes, memo);
  }
  const relays = club.relays!.map((t, i) => (i === teamIndex ? team : t));
  // What the answers can rest on: the teams and their swimmers on this event, not their times.
  const key = JSON.stringify([
    event.id,
    teamIndex,
    relays.map(({ entries, ...bounds }) => [bounds, entries.find((e) => e.eventId === event.id)?.positions]),
  ]);
  let answer = memo.answers.get(key);
  if (!answer) {
    const asked = { ...club, relays };
    const inTeam = new Set(team.entries.find((e) => e.eventId === event.id)?.positions.map((p) => p.athleteId));
    answer = club.athletes.map((athlete) => {
      // The core answers for the team without this place; a place elsewhere in it stays taken.
      if (inTeam.has(athlete.id)) return { athlete, reason: alreadyInTeam };
      try {
        return { athlete, reason: relaySwimmerReason(meet, asked, team, event, athlete) };
      } catch {
        return { athlete, reason: unchecked };
      }
    });
    if (memo.answers.size > 500) memo.answers.clear();
    memo.answers.set(key, answer);
  }
  return answer;
}

// Kept per club's teams and roster: a change of the teams or the athletes asks again.
const problemMemos = new WeakMap<
  readonly RelayTeam[],
  {
    athletes: readonly Athlete[];
    events: readonly Event[];
    sourceXml?: string;
    startDate: string;
    problems: RelayProblem[];
  }
>();

/** What the export would refuse in the club's teams; the core's sentence for all of them when it cannot check. */
function clubProblems(meet: Meet, club: Club): RelayProblem[] {
  const relays = club.relays;
  if (!relays?.length) return [];
  const memo = problemMemos.get(relays);
  const same =
    memo?.athletes === club.athletes &&
    memo.events === meet.events &&
    memo.sourceXml === meet.sourceXml &&
    memo.startDate === meet.startDate;
  if (same) return memo!.problems;
  let problems: RelayProblem[];
  try {
    problems = relayProblems(meet, club);
  } catch (failure) {
    const sentence = failure instanceof LenexError ? failure.message : unchecked;
    problems = relays.map((_team, team) => ({ team, sentence }));
  }
  problemMemos.set(relays, {
    athletes: club.athletes,
    events: meet.events,
    sourceXml: meet.sourceXml,
    startDate: meet.startDate,
    problems,
  });
  return problems;
}

/** The team with its entry on the event holding other positions. */
function withPositions(team: RelayTeam, eventId: string, keep: (number: number, at: number) => boolean): RelayTeam {
  return {
    ...team,
    entries: team.entries.map((entry) => {
      if (entry.eventId !== eventId) return entry;
      let reserve = -1;
      const positions = entry.positions.filter((p) => keep(p.number, p.number === reserveNumber ? ++reserve : -1));
      return { ...entry, positions };
    }),
  };
}

function teamView(
  meet: Meet,
  club: Club,
  event: Event,
  { teamIndex, team, entry }: EventTeam,
  problems: readonly RelayProblem[],
): RelayTeamView {
  const { legs, reserves } = teamLineUp(entry, relayCount(event));
  const slot = (athleteId: string | undefined, keep: (number: number, at: number) => boolean): RelaySlot => ({
    athleteId: athleteId ?? "",
    candidates: candidates(meet, club, withPositions(team, event.id, keep), teamIndex, event),
  });
  const byId = new Map(club.athletes.map((a) => [a.id, a]));
  const time = suggestedRelayTime(
    meet,
    event,
    legs.map((id) => (id ? byId.get(id) : undefined)),
  );
  const shown = time === undefined ? undefined : toDisplayTime(time);
  return {
    teamIndex,
    team,
    entry,
    legs: legs.map((athleteId, i) => slot(athleteId, (number) => number !== i + 1)),
    reserves: reserves.map((athleteId, i) => slot(athleteId, (_number, at) => at !== i)),
    newReserve: slot(undefined, () => true),
    ...(shown !== undefined &&
      shown !== toDisplayTime(entry.entryTime || "NT") && {
        suggestion: { time: time!, label: shown },
      }),
    swimmers: entry.positions.length,
    problems: problems
      .filter((p) => p.team === teamIndex && (p.eventId === undefined || p.eventId === event.id))
      .map((p) => p.sentence),
  };
}

/** The teams of the current club on a relay event, with what each place offers. */
export function relayEventView(meet: Meet, club: Club | undefined, event: Event): RelayEventView {
  if (!club) return { teams: [] };
  const problems = clubProblems(meet, club);
  return { teams: eventTeams(club, event.id).map((team) => teamView(meet, club, event, team, problems)) };
}

// ---- the by-athlete mode ----

/** One place of the athlete in a team: leg 1…n, or -1 as a reserve. */
export interface AthleteRelayPlace {
  event: Event;
  teamNumber: number;
  leg: number;
  entryTime: string;
}

/** The athlete's places in the club's teams on the given events, by session id, in event order. */
export function athleteRelayPlaces(
  club: Club | undefined,
  athlete: Athlete | undefined,
  events: readonly Event[],
): Map<string, AthleteRelayPlace[]> {
  const places = new Map<string, AthleteRelayPlace[]>();
  if (!club?.relays?.length || !athlete) return places;
  for (const event of events) {
    for (const team of club.relays) {
      const entry = team.entries.find((e) => e.eventId === event.id);
      for (const position of entry?.positions ?? []) {
        if (position.athleteId !== athlete.id) continue;
        const list = places.get(event.sessionId) ?? [];
        list.push({ event, teamNumber: team.number, leg: position.number, entryTime: entry!.entryTime });
        places.set(event.sessionId, list);
      }
    }
  }
  return places;
}

/**
 * The athlete's session groups with a group for every session where it swims a relay but has no
 * card, in the order of the events' sessions.
 */
export function withRelaySessions(
  meet: Meet,
  events: readonly Event[],
  groups: readonly AthleteGroup[],
  places: ReadonlyMap<string, unknown>,
): readonly AthleteGroup[] {
  if ([...places.keys()].every((id) => groups.some((g) => g.sessionId === id))) return groups;
  const bySession = new Map(groups.map((g) => [g.sessionId, g]));
  const ordered: AthleteGroup[] = [];
  for (const sessionId of new Set(events.map((e) => e.sessionId))) {
    const group = bySession.get(sessionId);
    if (group) ordered.push(group);
    else if (places.has(sessionId)) {
      const session = meet.sessions.find((s) => s.id === sessionId);
      ordered.push({ session, sessionId, label: sessionLabel(session), cards: [], entered: 0 });
    }
  }
  return ordered;
}
