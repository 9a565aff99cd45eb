// Display helpers shared by both editors and the team section.
import type { Athlete, Event } from "../core/index.ts";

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

const strokeLabels = new WeakMap<object, string>();
const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The stroke part of an event's name: "50 м — Вольный стиль" and "4 × 50 м — Вольный стиль" give "Вольный стиль". */
export function strokeLabel(event: Pick<Event, "name" | "stroke" | "distance">): string {
  let label = strokeLabels.get(event);
  if (label === undefined) {
    const text = event.name || event.stroke;
    const distance = escapeRegExp(String(event.distance));
    const prefix = new RegExp(`^(?:\\d+\\s*[×x]\\s*)?${distance}\\s*м\\s*[-–·—]*\\s*`, "iu");
    label = text.replace(prefix, "").trim() || event.stroke;
    strokeLabels.set(event, label);
  }
  return label;
}

type Race = Pick<Event, "name" | "stroke" | "distance" | "relayCount">;

/** The distance as headings give it: "50 м", and for a relay "4 × 50 м". */
export function distanceLabel(event: Pick<Event, "distance" | "relayCount">): string {
  const count = event.relayCount ?? 1;
  return `${count > 1 ? `${count} × ` : ""}${event.distance} м`;
}

/** The race for headings: "4 × 50 м вольный стиль"; a stroke written as a code, such as IM, stays. */
export function raceLabel(event: Race): string {
  const stroke = strokeLabel(event);
  const lower = /^\p{Lu}\P{Lu}/u.test(stroke) ? stroke[0].toLocaleLowerCase("ru") + stroke.slice(1) : stroke;
  return `${distanceLabel(event)} ${lower}`;
}

/** An event as messages name it: "№ 3 · 50 м вольный стиль". */
export function eventTitle(event: Race & Pick<Event, "number">): string {
  return `№ ${event.number || "—"} · ${raceLabel(event)}`;
}
