import { describe, expect, it } from "vitest";
import type { Athlete, Club } from "../core/index.ts";
import {
  clubKey,
  clubLinkKey,
  clubMatch,
  filterCandidates,
  isSamePerson,
  matchCandidates,
  matchImportRows,
  meetKey,
  normalizeName,
  personKey,
  swimEventKey,
} from "./matching.ts";
import { testAthlete, testClub, testSwim } from "./testRecords.ts";

const athlete = testAthlete;
const club = testClub;
const swim = testSwim;

describe("normalizeName", () => {
  it.each([
    ["Ёлкин", "елкин"],
    ["СЕМЁНОВА", "семенова"],
    ["  Анна   Мария \t", "анна мария"],
    ["Римский-Корсаков", "римский-корсаков"],
    ["Анна\u00a0Мария", "анна мария"],
    ["", ""],
    [undefined, ""],
  ])("%j → %j", (text, normal) => {
    expect(normalizeName(text)).toBe(normal);
  });
});

describe("keys", () => {
  it.each([
    ["ё in the file, е on the card", { lastName: "Семёнов" }, { lastName: "Семенов" }, true],
    ["letter case", { lastName: "ИВАНОВ", firstName: "пётр" }, {}, true],
    ["doubled inner spaces", { lastName: "Иванов  Старший" }, { lastName: "Иванов Старший" }, true],
    ["hyphen kept", { lastName: "Иванов-Петров" }, { lastName: "Иванов Петров" }, false],
    ["other first name", { firstName: "Павел" }, {}, false],
  ])("personKey: %s", (_case, a, b, equal) => {
    expect(personKey(athlete(a)) === personKey(athlete(b))).toBe(equal);
  });

  it.each([
    ["no nation and RUS", { nation: undefined }, { nation: "RUS" }, true],
    ["empty nation and rus", { nation: "" }, { nation: "rus" }, true],
    ["case and spaces of the name", { name: "ДЕЛЬФИН " }, { name: "дельфин" }, true],
    ["another city", { city: "Казань" }, {}, false],
    ["another nation", { nation: "BLR" }, {}, false],
    ["parts do not run together", { name: "Дельфин Москва", city: "" }, { name: "Дельфин", city: "Москва" }, false],
  ])("clubKey: %s", (_case, a, b, equal) => {
    expect(clubKey(club(a)) === clubKey(club(b))).toBe(equal);
  });

  it.each([
    ["name case and ё", { meet: "КУБОК  ОСЕНИ" }, {}, true],
    ["another start", { start: "2026-10-11" }, {}, false],
    ["another city", { city: "Казань" }, {}, false],
  ])("meetKey: %s", (_case, a, b, equal) => {
    expect(meetKey(swim(a)) === meetKey(swim(b))).toBe(equal);
  });

  it.each([
    ["another event number", { event: "7" }, {}, true],
    ["another course", { course: "LCM" }, {}, false],
    ["no course", { course: "" }, {}, false],
    ["another stroke", { stroke: "BACK" }, {}, false],
  ])("swimEventKey: %s", (_case, a, b, equal) => {
    expect(swimEventKey(swim(a)) === swimEventKey(swim(b))).toBe(equal);
  });
});

describe("clubMatch: which file club is pre-chosen", () => {
  const moscow = club({ id: "f", name: "Москва", city: "", code: "МОСКВА", nation: "RUS" });
  const linkedTo = (file: Club, fields: Partial<Club>) => ({ ...club(fields), linked: [clubLinkKey(file)] });
  it.each<[string, Club, Club & { linked?: string[] }, Club[], ReturnType<typeof clubMatch>]>([
    ["the same code", moscow, club({ name: "СШОР №1", code: "москва" }), [moscow], "code"],
    [
      "the same code in another nation",
      moscow,
      club({ name: "Москва", code: "МОСКВА", nation: "KAZ" }),
      [moscow],
      "name",
    ],
    [
      "a code the file gives two clubs identifies neither",
      moscow,
      club({ name: "Косино", code: "МОСКВА" }),
      [moscow, club({ id: "g", name: "Косино", code: "МОСКВА" })],
      null,
    ],
    [
      "the same name, nation and region",
      club({ id: "f", name: "Бронницы", region: "МО", nation: "RUS" }),
      club({ name: "бронницы", region: "мо" }),
      [],
      "place",
    ],
    [
      "the same name in another region is a suggestion",
      club({ id: "f", name: "Бронницы", region: "МО" }),
      club({ name: "Бронницы", region: "ТВЕ" }),
      [],
      "name",
    ],
    [
      "a bare name match, no region on either side, is a suggestion",
      moscow,
      club({ name: "Москва" }),
      [moscow],
      "name",
    ],
    ["linked by an earlier import", moscow, linkedTo(moscow, { name: "Наша школа" }), [moscow], "linked"],
    [
      "a link made for another club of that name does not count",
      club({ id: "f", name: "Москва", code: "МОСКВА-2" }),
      linkedTo(moscow, { name: "Наша школа" }),
      [],
      null,
    ],
    ["another name, no code", club({ id: "f", name: "Волна" }), club({ name: "Дельфин" }), [], null],
  ])("%s", (_case, file, team, fileClubs, expected) => {
    expect(clubMatch(file, team, fileClubs)).toBe(expected);
  });
});

describe("isSamePerson", () => {
  it.each([
    ["names normalised", { lastName: "ИВАНОВ", firstName: "Петр" }, true],
    ["patronymic on one side only", { namePrefix: "Сергеевич" }, true],
    ["other rank", { license: "КМС" }, true],
    ["other birth date", { birthDate: "2012-04-02" }, false],
    ["birth date written otherwise", { birthDate: "2012-4-1" }, false],
    ["other gender", { gender: "F" }, false],
  ])("%s → %s", (_case, fields, same) => {
    expect(isSamePerson(athlete({}), athlete(fields))).toBe(same);
  });
});

describe("matchImportRows", () => {
  const person = athlete({ id: "file-1" });

  it.each<[string, Partial<Athlete>[], Partial<Athlete>, number, number | null]>([
    ["one card with ё written as е", [{ firstName: "Петр" }], {}, 1, 0],
    ["two identical cards: ambiguous", [{}, {}], {}, 2, null],
    ["card of gender N", [{ gender: "N" }], { gender: "N" }, 1, null],
    ["patronymic in the file only", [{}], { namePrefix: "Сергеевич" }, 1, 0],
    ["patronymic on the card only", [{ namePrefix: "Сергеевич" }], {}, 1, 0],
    ["patronymics equal after normalising", [{ namePrefix: "СЕМЁНОВИЧ" }], { namePrefix: "Семенович" }, 1, 0],
    ["patronymics differ", [{ namePrefix: "Сергеевич" }], { namePrefix: "Павлович" }, 1, null],
    ["same name, other birth date", [{ birthDate: "2011-01-01" }], {}, 1, null],
    ["one exact among same names", [{ birthDate: "2011-01-01" }, {}], {}, 2, 1],
    ["other name", [{ firstName: "Павел" }], {}, 0, null],
  ])("%s", (_case, cards, file, matchCount, exactIndex) => {
    const team = cards.map((fields, index) => athlete({ ...fields, id: `card-${index}` }));
    const [row] = matchImportRows([club({ athletes: [athlete({ ...file, id: "file-1" })] })], team);
    expect(row.matches.map((card) => card.id)).toEqual(team.slice(0, matchCount).map((card) => card.id));
    expect(row.exact?.id ?? null).toBe(exactIndex === null ? null : team[exactIndex].id);
  });

  it("keeps club order, then file order, and database order within matches", () => {
    const first = club({ id: "c1", athletes: [person, athlete({ id: "file-2", lastName: "Сидорова", gender: "F" })] });
    const second = club({ id: "c2", name: "Волна", athletes: [athlete({ id: "file-3", firstName: "Павел" })] });
    const team = [
      athlete({ id: "t1", birthDate: "2010-01-01" }),
      athlete({ id: "t2", firstName: "Павел" }),
      athlete({ id: "t3" }),
    ];
    const rows = matchImportRows([second, first], team);
    expect(rows.map((row) => [row.club.id, row.person.id, row.matches.map((card) => card.id), row.exact?.id])).toEqual([
      ["c2", "file-3", ["t2"], "t2"],
      ["c1", "file-1", ["t1", "t3"], "t3"],
      ["c1", "file-2", [], undefined],
    ]);
  });
});

describe("the match dialog's candidates", () => {
  const file = athlete({ id: "file", birthDate: "2012-04-01" });
  const database = {
    revision: 3,
    clubs: [
      club({
        id: "c1",
        name: "Дельфин",
        athletes: [
          athlete({ id: "same-name-other-date", birthDate: "2013-05-05" }),
          athlete({ id: "other-name", lastName: "Абрамов", firstName: "Олег", birthDate: "2012-04-01" }),
          athlete({ id: "same-first-name", lastName: "Яшин", birthDate: "2009-09-09" }),
        ],
      }),
      club({
        id: "c2",
        name: "Волна",
        city: "Казань",
        athletes: [
          athlete({ id: "exact", birthDate: "2012-04-01" }),
          athlete({ id: "stranger", lastName: "Борисова", firstName: "Ольга", birthDate: "2011-02-03", gender: "F" }),
          athlete({ id: "stranger-2", lastName: "Ёжикова", firstName: "Вера", birthDate: "2011-02-03", gender: "F" }),
        ],
      }),
    ],
  };
  const team = database.clubs.flatMap((each) => each.athletes);
  const [row] = matchImportRows([club({ athletes: [file] })], team);
  const candidates = matchCandidates(row, database);

  it("ranks by priority, then by search text in Russian order", () => {
    expect(candidates.map((candidate) => [candidate.athlete.id, candidate.priority])).toEqual([
      ["exact", 7],
      ["same-name-other-date", 5],
      ["other-name", 2],
      ["same-first-name", 1],
      ["stranger", 0],
      ["stranger-2", 0],
    ]);
    expect(candidates[1].searchText).toBe("иванов петр 05.05.2013 дельфин");
  });

  it.each([
    ["", ["exact", "same-name-other-date", "other-name", "same-first-name", "stranger", "stranger-2"]],
    ["2011 вол", ["stranger", "stranger-2"]],
    ["2012 дел", ["other-name"]],
    ["01.04.2012", ["exact", "other-name"]],
    ["ЁЖИК", ["stranger-2"]],
    ["  петр   дельфин ", ["same-name-other-date", "same-first-name"]],
    ["нет такого", []],
  ])("search %j", (typed, shown) => {
    expect(filterCandidates(candidates, typed).map((candidate) => candidate.athlete.id)).toEqual(shown);
  });
});
