// The printable entry list: the club, and each entered athlete's events in programme order.
import { toDisplayTime, type Club, type Meet } from "../core/index.ts";
import { formatDate, fullName } from "../draft/names.ts";
import { clubNotes, type TimeNote } from "../draft/standards.ts";
import { birthYear, strokeLabel } from "./programme.ts";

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

export interface PrintSheet {
  club: string;
  meet: string;
  facts: string;
  athletes: PrintAthlete[];
}

export function printSheet(meet: Meet, club: Club | undefined): PrintSheet {
  const { noteOf } = clubNotes(meet, club);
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
  const facts = [meet.city, formatDate(meet.startDate)].filter(Boolean).join(" · ");
  return { club: club ? club.name : "Команда не выбрана", meet: meet.name, facts, athletes };
}
