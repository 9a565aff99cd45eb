// How both editors name age groups, as a table.
import { describe, expect, it } from "vitest";
import type { AgeGroup } from "../core/index.ts";
import { ageGroupLabel, eventAgeGroupsLabel, eventGenderLabel } from "./ageGroups.ts";

describe("age group names", () => {
  it.each([
    [{ minAge: 11, maxAge: 12 }, "M", "Юноши 11–12"],
    [{ minAge: 9, maxAge: 9 }, "F", "Девушки 9 лет"],
    [{ minAge: 21, maxAge: 21 }, "F", "Женщины 21 год"],
    [{ minAge: 40, maxAge: 44 }, "M", "Мужчины 40–44"],
    [{ minAge: 55 }, "M", "Мужчины 55 и старше"],
    [{ maxAge: 10 }, "F", "Девушки 10 и младше"],
    [{ minAge: 13, maxAge: 14, gender: "F" }, "X", "Девушки 13–14"],
    [{ minAge: 13, maxAge: 14 }, "X", "13–14"],
    [{}, "X", "Все возрасты"],
  ] as [AgeGroup, string, string][])("%j on an event for %s is %j", (group, gender, label) => {
    expect(ageGroupLabel(group, gender)).toBe(label);
  });

  it.each([
    [
      "juniors",
      "F",
      [
        { minAge: 8, maxAge: 8 },
        { minAge: 14, maxAge: 15 },
      ],
      "Девушки: 8, 14–15",
      "Девушки",
    ],
    ["adults", "M", [{ minAge: 19, maxAge: 29 }, { minAge: 50 }], "Мужчины: 19–29, 50 и старше", "Мужчины"],
    [
      "juniors and adults",
      "M",
      [
        { minAge: 16, maxAge: 18 },
        { minAge: 19, maxAge: 29 },
      ],
      "Юноши: 16–18; Мужчины: 19–29",
      "Юноши",
    ],
    ["no groups", "F", [], "", "Девушки"],
    ["mixed", "X", [{ minAge: 25 }], "25 и старше", "Все"],
  ] as [string, string, AgeGroup[], string, string][])("an event of %s", (_, gender, ageGroups, groups, word) => {
    expect(eventAgeGroupsLabel({ gender, ageGroups })).toBe(groups);
    expect(eventGenderLabel({ gender, ageGroups })).toBe(word);
  });
});
