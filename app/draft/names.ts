// Display helpers shared by both editors and the team section.
import type { Athlete } from "../core/index.ts";

/** Milliseconds since 1970 in decimal, a hyphen, up to seven base-36 digits of a random fraction. */
export function newId(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2, 9)}`;
}

const joined = (...parts: (string | undefined)[]) => parts.filter((part) => part).join(" ");

/** Family and given name. */
export function personName(athlete: Pick<Athlete, "lastName" | "firstName">): string {
  return joined(athlete.lastName, athlete.firstName);
}

/** Family name, given name and patronymic. */
export function fullName(athlete: Pick<Athlete, "lastName" | "firstName" | "namePrefix">): string {
  return joined(athlete.lastName, athlete.firstName, athlete.namePrefix);
}

/** "2026-12-19" → "19.12.2026"; any other text comes back unchanged. */
export function formatDate(text: string): string {
  const [year, month, day] = text.slice(0, 10).split("-");
  return year && month && day ? `${day}.${month}.${year}` : text;
}

/** An athlete's gender in lists: "М", "Ж", "Н". */
export function genderLetter(gender: string): string {
  return gender === "F" ? "Ж" : gender === "M" ? "М" : "Н";
}

export type NounForms = readonly [one: string, few: string, many: string];

export const athleteNouns: NounForms = ["спортсмен", "спортсмена", "спортсменов"];
export const eventNouns: NounForms = ["дистанция", "дистанции", "дистанций"];
export const entryNouns: NounForms = ["заявка", "заявки", "заявок"];
export const yearNouns: NounForms = ["год", "года", "лет"];
export const sessionNouns: NounForms = ["часть", "части", "частей"];
export const startNouns: NounForms = ["старт", "старта", "стартов"];
export const relayTeamNouns: NounForms = ["эстафетная команда", "эстафетные команды", "эстафетных команд"];

/** The noun for a number by the Russian plural rule: дистанция (1), дистанции (3), дистанций (12). */
export function countNoun(n: number, [one, few, many]: NounForms): string {
  const r = n % 10;
  const h = n % 100;
  return h >= 11 && h <= 14 ? many : r === 1 ? one : r >= 2 && r <= 4 ? few : many;
}

/** The number and its noun by the Russian plural rule: 1 дистанция, 3 дистанции, 12 дистанций. */
export function countLabel(n: number, forms: NounForms): string {
  return `${n} ${countNoun(n, forms)}`;
}
