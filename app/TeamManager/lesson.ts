// The team database of the team lessons, built afresh from the demo meet each time it is asked for.
import type { Meet, SwimRecord } from "../core/index.ts";
import type { TeamDatabase } from "./store.ts";

function lessonSwim(meet: string, date: string, time: string): SwimRecord {
  const race = { course: "SCM", event: "1", distance: 50, stroke: "FREE", label: "50 м — Вольный стиль" };
  return { meet, city: "Москва", start: date, date, ...race, time, status: "" };
}

/** Revision 0 and the demo meet's first club, each athlete with a spring and an autumn 50 m freestyle. */
export function lessonTeamDatabase(demo: Meet): TeamDatabase {
  const club = demo.clubs[0];
  const athletes = club.athletes.map((athlete, index) => ({
    ...athlete,
    entries: [],
    swims: [
      lessonSwim("Весенние старты", "2026-03-15", `00:${35 + index}.10`),
      lessonSwim("Кубок осени", "2026-10-10", `00:${34 + index}.21`),
    ],
  }));
  return { revision: 0, clubs: [{ ...club, athletes }] };
}
