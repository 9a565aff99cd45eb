// Small records for the team section's tests: each filled with plain values, changed by `fields`.
import type { Athlete, Club, SwimRecord } from "../core/index.ts";

export const testAthlete = (fields: Partial<Athlete> = {}): Athlete => ({
  id: "a",
  lastName: "Иванов",
  firstName: "Пётр",
  birthDate: "2012-04-01",
  gender: "M",
  entries: [],
  ...fields,
});

export const testClub = (fields: Partial<Club> = {}): Club => ({
  id: "c",
  name: "Дельфин",
  city: "Москва",
  athletes: [],
  ...fields,
});

export const testSwim = (fields: Partial<SwimRecord> = {}): SwimRecord => ({
  meet: "Кубок осени",
  city: "Москва",
  start: "2026-10-10",
  date: "2026-10-10",
  course: "SCM",
  event: "1",
  distance: 50,
  stroke: "FREE",
  label: "50 м — Вольный стиль",
  time: "00:34.21",
  status: "",
  ...fields,
});

/** jsdom has the dialog element but not its modal opening. */
export function stubModalDialogs(): void {
  HTMLDialogElement.prototype.showModal = function (this: HTMLDialogElement) {
    this.open = true;
  };
  HTMLDialogElement.prototype.close = function (this: HTMLDialogElement) {
    this.open = false;
  };
}
