// A generated invitation of about 2 MB (120 events in 8 sessions, age groups, rank standards every
// event refers to, a record list) and a club of 100 athletes holding 400 entries, for the benchmark.
import { readLenex, type Athlete, type Club, type Meet } from "../../../app/core/index.ts";
import { sheetEligibility } from "../../../app/sheet-entry/programme.ts";

const strokes = ["FREE", "BACK", "BREAST", "FLY", "MEDLEY"];
const distances = [50, 100, 200, 400, 50, 100, 200, 800, 1500, 50, 100, 200, 400, 100, 200];
const ranks = ["мс", "кмс", "I", "II", "III", "Iюн", "IIюн", "IIIюн"];
const clock = (seconds: number) => {
  const whole = Math.floor(seconds);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `00:${pad(Math.floor(whole / 60))}:${pad(whole % 60)}.${pad(Math.round((seconds - whole) * 100))}`;
};

/** Eight rank lists a gender, as real invitations carry them: 100 m ranks from 52 s in steps of 5 s. */
function rankLists(): string {
  const lists: string[] = [];
  for (const gender of ["F", "M"]) {
    ranks.forEach((rank, k) => {
      const standards = distances.slice(0, strokes.length * 3).map((distance, e) => {
        const time = clock(((52 + 5 * k) * distance) / 100);
        return `<TIMESTANDARD swimtime="${time}"><SWIMSTYLE distance="${distance}" stroke="${strokes[e % 5]}"/></TIMESTANDARD>`;
      });
      lists.push(
        `<TIMESTANDARDLIST timestandardlistid="${gender}${k}" code="${rank}" course="SCM" gender="${gender}" name="Норматив ${rank}" type="MINIMUM"><AGEGROUP agemin="9" agemax="-1"/><TIMESTANDARDS>${standards.join("")}</TIMESTANDARDS></TIMESTANDARDLIST>`,
      );
    });
  }
  return `<TIMESTANDARDLISTS>${lists.join("\n")}</TIMESTANDARDLISTS>`;
}

const groups = [
  [9, 10],
  [11, 12],
  [13, 14],
  [15, 18],
  [19, -1],
];

export function generatedInvitation(): string {
  const sessions: string[] = [];
  const records: string[] = [];
  let id = 0;
  for (let s = 1; s <= 8; s++) {
    const events: string[] = [];
    for (let e = 0; e < 15; e++) {
      id += 1;
      const gender = id % 2 ? "F" : "M";
      const ageGroups = groups
        .map(([min, max], g) => `<AGEGROUP agegroupid="${id * 10 + g}" agemin="${min}" agemax="${max}"/>`)
        .join("");
      const refs = ranks
        .map((rank, k) => `<TIMESTANDARDREF timestandardlistid="${gender}${k}" marker="${rank}"/>`)
        .join("");
      events.push(
        `<EVENT eventid="${id}" number="${id}" gender="${gender}"><SWIMSTYLE distance="${distances[e]}" stroke="${strokes[e % 5]}"/><AGEGROUPS>${ageGroups}</AGEGROUPS><TIMESTANDARDREFS>${refs}</TIMESTANDARDREFS></EVENT>`,
      );
      for (let r = 0; r < 100; r++) {
        records.push(
          `<RECORD swimtime="00:0${r % 10}:1${r % 10}.${10 + (r % 89)}"><SWIMSTYLE distance="${distances[e]}" stroke="${strokes[e % 5]}"/><ATHLETE lastname="Рекордсменова${r}" firstname="Мария" gender="${gender}" birthdate="200${r % 10}-01-01"/></RECORD>`,
        );
      }
    }
    sessions.push(
      `<SESSION number="${s}" date="2026-12-${String(10 + Math.ceil(s / 2)).padStart(2, "0")}"><EVENTS>${events.join("\n")}</EVENTS></SESSION>`,
    );
  }
  return `<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0"><CONSTRUCTOR name="Генератор"/><MEETS><MEET name="Большой кубок" city="Мытищи" course="SCM">
<AGEDATE type="YEAR" value="2026-12-11"/>
<SESSIONS>${sessions.join("\n")}</SESSIONS></MEET></MEETS>
<RECORDLISTS><RECORDLIST course="SCM" gender="F" name="Рекорды"><RECORDS>${records.join("\n")}</RECORDS></RECORDLIST></RECORDLISTS>
${rankLists()}</LENEX>`;
}

/** The invitation with a club of 100 athletes, each entered on four events it may swim. */
export function generatedDraft(): Meet {
  const meet = readLenex(generatedInvitation(), "entries");
  const athletes: Athlete[] = [];
  for (let i = 0; i < 100; i++) {
    const athlete: Athlete = {
      id: `gen-${i}`,
      lastName: `Пловцов${i}`,
      firstName: i % 2 ? "Анна" : "Иван",
      birthDate: `${2008 + (i % 9)}-0${1 + (i % 9)}-15`,
      gender: i % 2 ? "F" : "M",
      entries: [],
    };
    const open = meet.events.filter((event) => sheetEligibility(meet, athlete, event).eligible);
    const step = Math.max(1, Math.floor(open.length / 4));
    athlete.entries = [0, 1, 2, 3].map((k) => ({
      eventId: open[(k * step + i) % open.length].id,
      entryTime: `1:0${k}.${10 + (i % 89)}`,
    }));
    athlete.entries = athlete.entries.filter(
      (entry, k) => athlete.entries.findIndex((e) => e.eventId === entry.eventId) === k,
    );
    athletes.push(athlete);
  }
  const club: Club = { id: "gen-club", name: "Сборная", shortName: "Сборная", athletes };
  return { ...meet, clubs: [club] };
}
