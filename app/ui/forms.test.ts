import { describe, expect, it } from "vitest";
import type { Athlete, Club } from "../core/index.ts";
import { athleteFormValues, athleteFromValues, missingAthleteFields, type AthleteValues } from "./AthleteForm.tsx";
import { clubFormValues, clubFromValues, nationInput } from "./ClubForm.tsx";

const makeId = () => "1766053200000-k3x9q2a";

describe("club form", () => {
  it.each([
    ["a new club", undefined, "RUS"],
    ["a club without the nation member", { id: "1", name: "Олимп", athletes: [] }, "RUS"],
    ["a club whose nation is empty text", { id: "1", name: "Олимп", nation: "", athletes: [] }, ""],
    ["a club with its nation", { id: "1", name: "Олимп", nation: "BLR", athletes: [] }, "BLR"],
  ])("starts %s with nation %j", (_, club, nation) => {
    expect(clubFormValues(club).nation).toBe(nation);
  });

  it.each([
    ["rus", "RUS"],
    ["russia", "RUS"],
    ["ру", "РУ"],
    ["", ""],
  ])("nation typed %j shows %j", (typed, shown) => {
    expect(nationInput(typed)).toBe(shown);
  });

  it("trims every text, keeps empty texts and passes every other member through", () => {
    const athletes = [
      { id: "a", lastName: "Соколова", firstName: "Анна", birthDate: "2014-07-12", gender: "F", entries: [] },
    ];
    const club = { id: "7", name: "Олимп", code: "OLY", athletes, extra: 1 } as Club;
    const saved = clubFromValues(
      club,
      { name: "  СШ Олимп ", shortName: " ", city: " Москва", region: "", nation: "RUS " },
      makeId,
    );
    expect(saved).toEqual({
      id: "7",
      name: "СШ Олимп",
      shortName: "",
      city: "Москва",
      region: "",
      nation: "RUS",
      code: "OLY",
      athletes,
      extra: 1,
    });
    expect(saved!.athletes).toBe(athletes);
  });

  it("a new club gets a fresh id and no athletes; a name of spaces saves nothing", () => {
    const values = { ...clubFormValues(undefined), name: "Волна" };
    expect(clubFromValues(undefined, values, makeId)).toEqual({ ...values, id: makeId(), athletes: [] });
    expect(clubFromValues(undefined, { ...values, name: "   " }, makeId)).toBeNull();
  });
});

describe("athlete form", () => {
  const athlete = {
    id: "5",
    lastName: "Соколова",
    firstName: "Анна",
    namePrefix: "Игоревна",
    birthDate: "2014-07-12",
    gender: "F",
    license: "RUS-1207",
    entries: [{ eventId: "1", entryTime: "34.21" }],
    teamId: "team-uuid",
    swims: [],
    code: "A5",
  } as Athlete;
  const values = (changes: Partial<AthleteValues>) => ({ ...athleteFormValues(athlete), ...changes });

  it("starts a new athlete as male with empty fields", () => {
    expect(athleteFormValues(undefined)).toEqual({
      lastName: "",
      firstName: "",
      namePrefix: "",
      birthDate: "",
      gender: "M",
      license: "",
      rank: "",
    });
  });

  it.each([
    ["keeps the rank chosen", { rank: "КМС" }, {}, "КМС"],
    ["takes a rank written in the license field", {}, { license: "IIю" }, "IIю"],
    ["leaves a license number as it is", {}, { license: "RUS-1207" }, undefined],
    ["drops the rank unchosen", { rank: "" }, { rank: "I" }, undefined],
  ])("%s", (_, changes, stored, rank) => {
    const values = { ...athleteFormValues({ ...athlete, ...stored }), ...changes };
    const saved = athleteFromValues({ ...athlete, ...stored }, values, makeId)!;
    expect(saved.rank).toBe(rank);
  });

  it("passes every member it does not edit through", () => {
    const saved = athleteFromValues(athlete, values({ firstName: " Ольга ", gender: "N" }), makeId)!;
    expect(saved).toEqual({ ...athlete, firstName: "Ольга", gender: "N" });
    expect(saved.entries).toBe(athlete.entries);
    expect(saved.swims).toBe(athlete.swims);
  });

  it.each([
    ["a patronymic of spaces is absent", { namePrefix: "   " }, { namePrefix: undefined }],
    ["a rank of spaces is empty text", { license: "  " }, { license: "" }],
    [
      "names are trimmed",
      { lastName: " Соколова ", namePrefix: " Игоревна " },
      { lastName: "Соколова", namePrefix: "Игоревна" },
    ],
  ])("%s", (_, changes, expected) => {
    const saved = athleteFromValues(athlete, values(changes), makeId)!;
    for (const [member, value] of Object.entries(expected)) {
      if (value === undefined) expect(saved).not.toHaveProperty(member);
      else expect(saved).toHaveProperty(member, value);
    }
  });

  it("a new athlete gets a fresh id and no entries", () => {
    const saved = athleteFromValues(
      undefined,
      { ...athleteFormValues(undefined), lastName: "Ким", firstName: "Ли", birthDate: "2013-01-02" },
      makeId,
    );
    expect(saved).toEqual({
      id: makeId(),
      lastName: "Ким",
      firstName: "Ли",
      birthDate: "2013-01-02",
      gender: "M",
      license: "",
      entries: [],
    });
  });

  it.each([
    [{ lastName: " " }, ["lastName"]],
    [{ firstName: "" }, ["firstName"]],
    [{ birthDate: "" }, ["birthDate"]],
    [{ lastName: "", firstName: "", birthDate: "" }, ["lastName", "firstName", "birthDate"]],
  ])("refuses to save without %j", (changes, missing) => {
    expect(missingAthleteFields(values(changes))).toEqual(missing);
    expect(athleteFromValues(athlete, values(changes), makeId)).toBeNull();
  });
});
