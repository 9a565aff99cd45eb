// How the team section writes athletes and dates.
import type { Athlete } from "../core/index.ts";

/** Last name, first name and patronymic, the empty ones left out. */
export function fullName(athlete: Pick<Athlete, "lastName" | "firstName" | "namePrefix">): string {
  return [athlete.lastName, athlete.firstName, athlete.namePrefix].filter((part) => part).join(" ");
}

/** 2026-12-19 → 19.12.2026; a text without three parts comes back unchanged. */
export function formatDate(text: string): string {
  const [year, month, day] = text.slice(0, 10).split("-");
  return year && month && day ? `${day}.${month}.${year}` : text;
}
