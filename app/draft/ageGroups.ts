// Age groups as both editors name them: juniors "Юноши 11–12", adults "Мужчины 40–44", an open
// upper bound "55 и старше".
import type { AgeGroup, Athlete, Eligibility, Event } from "../core/index.ts";
import { countLabel, yearNouns } from "./names.ts";

// Groups from this age up are adults.
const adultAge = 18;

const genderWord = (gender: string, adult: boolean) =>
  gender === "F" ? (adult ? "Женщины" : "Девушки") : gender === "M" ? (adult ? "Мужчины" : "Юноши") : "";

/** "Девушки", "Юноши", "Все"; "Женщины", "Мужчины" for an event of adult age groups only. */
export function eventGenderLabel(event: Pick<Event, "gender" | "ageGroups">): string {
  const groups = event.ageGroups ?? [];
  const adult = groups.length > 0 && groups.every((group) => (group.minAge ?? 0) >= adultAge);
  return genderWord(event.gender, adult) || "Все";
}

/** The ages of a group: "11", "13–14", "55 и старше", "12 и младше"; "" without bounds. */
export function groupAges({ minAge: min, maxAge: max }: AgeGroup): string {
  if (min !== undefined && max !== undefined) return min === max ? String(min) : `${min}–${max}`;
  if (min !== undefined) return `${min} и старше`;
  return max !== undefined ? `${max} и младше` : "";
}

function groupWord(group: AgeGroup, eventGender: string): string {
  const gender = group.gender === "M" || group.gender === "F" ? group.gender : eventGender;
  return genderWord(gender, (group.minAge ?? 0) >= adultAge);
}

/** One group by its gender and ages: "Юноши 11–12", "Девушки 9 лет", "Женщины 50 и старше". */
export function ageGroupLabel(group: AgeGroup, eventGender: string): string {
  const ages = groupAges(group);
  const shown = /^\d+$/.test(ages) ? countLabel(Number(ages), yearNouns) : ages || "все возрасты";
  const word = groupWord(group, eventGender);
  return word ? `${word} ${shown}` : shown[0].toUpperCase() + shown.slice(1);
}

/** The event's groups by gender: "Девушки: 8, 9, 14–15", "Мужчины: 40–49, 50 и старше"; "" without groups. */
export function eventAgeGroupsLabel(event: Pick<Event, "gender" | "ageGroups">): string {
  const byWord = new Map<string, string[]>();
  for (const group of event.ageGroups ?? []) {
    const word = groupWord(group, event.gender);
    byWord.set(word, [...(byWord.get(word) ?? []), groupAges(group) || "все возрасты"]);
  }
  return [...byWord].map(([word, ages]) => (word ? `${word}: ${ages.join(", ")}` : ages.join(", "))).join("; ");
}

/** The age group of the event the athlete swims in, as the eligibility check found it; "" for none. */
export function athleteGroupLabel(event: Event, eligibility: Eligibility | undefined): string {
  const groups = event.ageGroups ?? [];
  if (!eligibility?.eligible || groups.length === 0) return "";
  const group =
    groups.find((g) => eligibility.ageGroupId !== undefined && g.id === eligibility.ageGroupId) ??
    groups.find((g) => agesFit(g, eligibility.age));
  return group ? ageGroupLabel(group, event.gender) : "";
}

const agesFit = (group: AgeGroup, age: number | undefined) =>
  age !== undefined && (group.minAge ?? age) <= age && age <= (group.maxAge ?? age);

/** Why the athlete may not swim the event, naming age or gender: "Не подходит по возрасту: 13 лет". */
export function barredLabel(
  athlete: Pick<Athlete, "gender">,
  event: Event,
  eligibility: Eligibility | undefined,
): string {
  if (!eligibility?.reason) return "Дистанция недоступна";
  const groups = event.ageGroups ?? [];
  const { age } = eligibility;
  const genderFails =
    (event.gender !== "X" && event.gender !== athlete.gender) ||
    (age !== undefined && groups.some((g) => agesFit(g, age)));
  if (age !== undefined && groups.length > 0 && !genderFails)
    return `Не подходит по возрасту: ${countLabel(age, yearNouns)}`;
  if (genderFails && (event.relayCount ?? 1) === 1) return "Не подходит по полу";
  return eligibility.reason;
}
