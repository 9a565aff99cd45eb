// The printable entry list: the club, and each entered athlete's events in programme order.
import { toDisplayTime, type Club, type Meet, type TimeStandardList } from "../core/index.ts";
import { formatDate, fullName, personName } from "../draft/names.ts";
import { clubNotes, type TimeNote } from "../draft/standards.ts";
import { birthYear, strokeLabel } from "./programme.ts";
import { teamLineUp } from "./relays.ts";

export interface PrintLine {
  eventId: string;
  number: string;
  race: string;
  time: string;
  note: TimeNote | null;
}

export interface PrintAthlete {
  id: string;
  name: string;
  birthYear: string;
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
}

export interface PrintSheet {
  club: string;
  meet: string;
  facts: string;
  athletes: PrintAthlete[];
  relays: PrintRelay[];
}

export function printSheet(meet: Meet, club: Club | undefined, team?: readonly TimeStandardList[]): PrintSheet {
  const { noteOf } = clubNotes(meet, club, team);
  const order = new Map(meet.events.map((event, i) => [event.id, i]));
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
        time: toDisplayTime(entry.entryTime || "NT"),
        note: noteOf(athlete, entry),
      };
    });
    return [{ id: athlete.id, name: fullName(athlete), birthYear: birthYear(athlete), lines }];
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
            race: strokeLabel(event),
            team: `Команда ${team.number}${team.name ? ` «${team.name}»` : ""}`,
            swimmers,
            time: toDisplayTime(entry.entryTime || "NT"),
          };
        }),
    )
    .sort((a, b) => a.order - b.order)
    .map(({ order: _order, ...relay }) => relay);
  const facts = [meet.city, formatDate(meet.startDate)].filter(Boolean).join(" · ");
  return { club: club ? club.name : "Команда не выбрана", meet: meet.name, facts, athletes, relays };
}
