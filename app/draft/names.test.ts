import { describe, expect, it } from "vitest";
import { athleteNouns, countLabel, entryNouns, eventNouns, formatDate, fullName, newId, personName } from "./names.ts";

describe("countLabel", () => {
  it.each([
    [1, eventNouns, "1 дистанция"],
    [3, eventNouns, "3 дистанции"],
    [12, eventNouns, "12 дистанций"],
    [21, eventNouns, "21 дистанция"],
    [111, eventNouns, "111 дистанций"],
    [0, athleteNouns, "0 спортсменов"],
    [4, athleteNouns, "4 спортсмена"],
    [14, athleteNouns, "14 спортсменов"],
    [22, entryNouns, "22 заявки"],
    [25, entryNouns, "25 заявок"],
    [1001, entryNouns, "1001 заявка"],
  ] as const)("%i → %s", (n, nouns, label) => {
    expect(countLabel(n, nouns)).toBe(label);
  });
});

describe("names and dates", () => {
  it.each([
    ["2026-12-19", "19.12.2026"],
    ["2014-07-12T00:00", "12.07.2014"],
    ["", ""],
    ["2026-12", "2026-12"],
    ["--", "--"],
  ])("formatDate(%j) = %j", (text, shown) => {
    expect(formatDate(text)).toBe(shown);
  });

  it("leaves empty parts out of names", () => {
    const athlete = { lastName: "Соколова", firstName: "", namePrefix: "Игоревна" };
    expect(personName(athlete)).toBe("Соколова");
    expect(fullName(athlete)).toBe("Соколова Игоревна");
    expect(fullName({ lastName: "Соколова", firstName: "Анна" })).toBe("Соколова Анна");
  });

  it("newId is the time, a hyphen and base-36 digits, never only digits", () => {
    const before = Date.now();
    const id = newId();
    const [time, random] = id.split("-");
    expect(Number(time)).toBeGreaterThanOrEqual(before);
    expect(random).toMatch(/^[0-9a-z]{1,7}$/);
    expect(id).not.toMatch(/^\d+$/);
  });
});
