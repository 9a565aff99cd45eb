// The printed forms: the entry list (each entered athlete's events in programme order, the relay
// teams, totals) and the named entry («Именная заявка») organisers ask for at registration.
import {
  toDisplayTime,
  type Club,
  type Entry,
  type Event,
  type Meet,
  type Session,
  type TimeStandardList,
} from "../core/index.ts";
import {
  athleteNouns,
  countLabel,
  formatDate,
  fullName,
  genderLetter,
  personName,
  relayTeamNouns,
  startNouns,
} from "../draft/names.ts";
import { clubNotes, entrySwims, type TimeNote } from "../draft/standards.ts";
import { rankOf } from "../ui/AthleteForm.tsx";
import { statusChoices, statusOf } from "./entries.ts";
import {
  athleteGroupLabel,
  birthYear,
  eventDate,
  eventGroupsLabel,
  raceLabel,
  sessionLabel,
  sheetEligibility,
  strokeLabel,
} from "./programme.ts";
import { teamLineUp } from "./relays.ts";

/** The forms the print action offers. */
export type PrintKind = "list" | "named";

export interface PrintLine {
  eventId: string;
  number: string;
  race: string;
  /** The athlete's age group on the event, else the event's gender or groups. */
  groups: string;
  /** "Сессия 1 · 17.01.2026". */
  session: string;
  time: string;
  /** "WDR · снят", "X · вне конкурса"; "" for an ordinary entry. */
  status: string;
  note: TimeNote | null;
}

export interface PrintAthlete {
  id: string;
  name: string;
  birthYear: string;
  /** "Ж", "М", "Н". */
  gender: string;
  /** The sports rank, "" when none is given. */
  rank: string;
  lines: PrintLine[];
}

/** One relay team on one event: its swimmers in leg order, then the reserves. */
export interface PrintRelay {
  key: string;
  number: string;
  race: string;
  team: string;
  swimmers: string;
  time: string;
  groups: string;
  session: string;
  status: string;
}

export interface PrintSheet {
  club: string;
  meet: string;
  facts: string;
  athletes: PrintAthlete[];
  relays: PrintRelay[];
  /** "Итого: 3 спортсмена · 5 стартов · 1 эстафетная команда". */
  totals: string;
}

/** The status of an entry as printed; nothing for an ordinary one. */
export function statusText(entry: Pick<Entry, "special" | "status">): string {
  const choice = statusOf(entry);
  return choice === "normal" ? "" : (statusChoices.find((c) => c.value === choice)?.label ?? choice);
}

/** "Сессия 1 · 17.01.2026", as far as the draft knows them. */
function sessionText(meet: Meet, sessions: ReadonlyMap<string, Session>, event: Event): string {
  return [sessionLabel(sessions.get(event.sessionId)), formatDate(eventDate(meet, event))].filter(Boolean).join(" · ");
}

export function printSheet(meet: Meet, club: Club | undefined, team?: readonly TimeStandardList[]): PrintSheet {
  const { noteOf } = clubNotes(meet, club, team);
  const order = new Map(meet.events.map((event, i) => [event.id, i]));
  const sessions = new Map(meet.sessions.map((session) => [session.id, session]));
  const athletes = (club?.athletes ?? []).flatMap((athlete) => {
    const entries = athlete.entries
      .filter((entry) => order.has(entry.eventId))
      .sort((a, b) => order.get(a.eventId)! - order.get(b.eventId)!);
    if (entries.length === 0) return [];
    const lines = entries.map((entry) => {
      const event = meet.events[order.get(entry.eventId)!];
      return {
        eventId: event.id,
        number: event.number,
        race: `${event.distance} м ${strokeLabel(event)}`,
        groups: athleteGroupLabel(event, sheetEligibility(meet, athlete, event)) || eventGroupsLabel(event),
        session: sessionText(meet, sessions, event),
        time: toDisplayTime(entry.entryTime || "NT"),
        status: statusText(entry),
        note: noteOf(athlete, entry),
      };
    });
    return [
      {
        id: athlete.id,
        name: fullName(athlete),
        birthYear: birthYear(athlete),
        gender: genderLetter(athlete.gender),
        rank: rankOf(athlete),
        lines,
      },
    ];
  });
  const names = new Map((club?.athletes ?? []).map((athlete) => [athlete.id, personName(athlete)]));
  const nameOf = (id: string | undefined) => (id === undefined ? "—" : (names.get(id) ?? "—"));
  const relays = (club?.relays ?? [])
    .flatMap((team) =>
      team.entries
        .filter((entry) => order.has(entry.eventId))
        .map((entry) => {
          const event = meet.events[order.get(entry.eventId)!];
          const { legs, reserves } = teamLineUp(entry, event.relayCount ?? 1);
          const swimmers = legs.map(nameOf).join(", ") + reserves.map((id) => `; запасной ${nameOf(id)}`).join("");
          return {
            key: `${team.number}-${event.id}`,
            order: order.get(event.id)!,
            number: event.number,
            race: raceLabel(event),
            team: `Команда ${team.number}${team.name ? ` «${team.name}»` : ""}`,
            swimmers,
            time: toDisplayTime(entry.entryTime || "NT"),
            groups: eventGroupsLabel(event),
            session: sessionText(meet, sessions, event),
            status: statusText(entry),
          };
        }),
    )
    .sort((a, b) => a.order - b.order)
    .map(({ order: _order, ...relay }) => relay);
  const facts = [meet.city, meetDates(meet)].filter(Boolean).join(" · ");
  const starts = athletes.reduce((sum, athlete) => sum + athlete.lines.length, 0);
  const totals = [
    countLabel(athletes.length, athleteNouns),
    countLabel(starts, startNouns),
    countLabel(relays.length, relayTeamNouns),
  ].join(" · ");
  return {
    club: club ? club.name : "Команда не выбрана",
    meet: meet.name,
    facts,
    athletes,
    relays,
    totals: `Итого: ${totals}`,
  };
}

/** "17.01.2026" or "17.01.2026 – 18.01.2026". */
function meetDates(meet: Meet): string {
  const start = formatDate(meet.startDate);
  const end = formatDate(meet.endDate);
  return end && end !== start ? `${start} – ${end}` : start;
}

export interface NamedRow {
  id: string;
  name: string;
  birthYear: string;
  rank: string;
  /** "50 м Баттерфляй — 31.20", one per entry; relays by their name. */
  races: string[];
}

/**
 * «Именная заявка»: the meet, the club and one row per athlete who swims, in roster order;
 * entries withdrawn, sick or rejected are left out.
 */
export interface NamedEntry {
  meet: string;
  dates: string;
  place: string;
  club: string;
  rows: NamedRow[];
}

export function namedEntry(meet: Meet, club: Club | undefined): NamedEntry {
  const events = new Map(meet.events.map((event) => [event.id, event]));
  const order = new Map(meet.events.map((event, i) => [event.id, i]));
  const relayRaces = new Map<string, string[]>();
  for (const team of club?.relays ?? []) {
    for (const entry of team.entries) {
      const event = events.get(entry.eventId);
      if (!event || !entrySwims(entry)) continue;
      for (const position of entry.positions ?? []) {
        const races = relayRaces.get(position.athleteId) ?? [];
        const reserve = position.number === -1 ? ", запасной" : "";
        races.push(`${strokeLabel(event)} (эстафета, команда ${team.number}${reserve})`);
        relayRaces.set(position.athleteId, races);
      }
    }
  }
  const rows = (club?.athletes ?? []).flatMap((athlete) => {
    const races = athlete.entries
      .filter((entry) => events.has(entry.eventId) && entrySwims(entry))
      .sort((a, b) => order.get(a.eventId)! - order.get(b.eventId)!)
      .map((entry) => {
        const event = events.get(entry.eventId)!;
        return `${event.distance} м ${strokeLabel(event)} — ${toDisplayTime(entry.entryTime || "NT")}`;
      });
    races.push(...(relayRaces.get(athlete.id) ?? []));
    if (races.length === 0) return [];
    return [{ id: athlete.id, name: personName(athlete), birthYear: birthYear(athlete), rank: rankOf(athlete), races }];
  });
  return {
    meet: meet.name || "Без названия",
    dates: meetDates(meet),
    place: meet.city,
    club: club ? club.name : "Команда не выбрана",
    rows,
  };
}
