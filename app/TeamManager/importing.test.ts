import { describe, expect, it } from "vitest";
import type { Athlete, Club, Meet } from "../core/index.ts";
import { bestSwims } from "../draft/bestTimes.ts";
import {
  importView,
  initialImport,
  mergeImportIntoTeam,
  reduceImport,
  type ImportAction,
  type ImportState,
} from "./importing.ts";
import { matchImportRows } from "./matching.ts";
import type { TeamDatabase } from "./store.ts";
import { testAthlete, testClub, testSwim } from "./testRecords.ts";

const spring = testSwim({ meet: "Весенние старты", start: "2026-03-15", date: "2026-03-15", time: "00:35.10" });
const autumn = testSwim();
const meetOf = (clubs: Club[]): Meet => ({
  name: "Кубок",
  city: "Москва",
  startDate: "2026-10-10",
  endDate: "",
  course: "SCM",
  sessions: [],
  events: [],
  clubs,
});

const card = testAthlete({ id: "card", swims: [spring] });
const database: TeamDatabase = {
  revision: 3,
  clubs: [
    testClub({
      id: "home",
      athletes: [card, testAthlete({ id: "twin1", lastName: "Смирнова", firstName: "Ольга", gender: "F" })],
    }),
    testClub({
      id: "other",
      name: "Волна",
      athletes: [testAthlete({ id: "twin2", lastName: "Смирнова", firstName: "Ольга", gender: "F" })],
    }),
  ],
};

const fileClub = (athletes: Athlete[], fields: Partial<Club> = {}) =>
  testClub({ id: "f1", name: "Дельфин", city: "Москва", athletes, ...fields });
const person = (fields: Partial<Athlete>) => testAthlete({ id: "p", swims: [autumn], ...fields });

const tick = (id: string): ImportAction => ({ type: "tick", ids: [id], on: true });

let ids = 0;
const makeId = () => `new-${++ids}`;

function merge(clubs: Club[], manual: [string, string][] = [], from = database) {
  ids = 0;
  const rows = matchImportRows(
    clubs,
    from.clubs.flatMap((club) => club.athletes),
  );
  return mergeImportIntoTeam(from, rows, new Map(manual), {}, makeId);
}

/** club id: athlete id [swim times] per club, so a table shows where everything went. */
const shape = (db: TeamDatabase) =>
  db.clubs.map(
    (club) =>
      `${club.id}: ${club.athletes.map((a) => `${a.id}[${(a.swims ?? []).map((s) => s.time).join(" ")}]`).join(", ")}`,
  );

describe("mergeImportIntoTeam", () => {
  it.each<[string, Club[], [string, string][], string[]]>([
    [
      "an exact card gets the new swims after its own",
      [fileClub([person({})])],
      [],
      ["home: card[00:35.10 00:34.21], twin1[]", "other: twin2[]"],
    ],
    [
      "an unknown person becomes a card of the club with the same key",
      [fileClub([person({ lastName: "Кузнецов" })])],
      [],
      ["home: card[00:35.10], twin1[], new-1[00:34.21]", "other: twin2[]"],
    ],
    [
      "an ambiguous name goes to the card chosen by hand",
      [fileClub([person({ lastName: "Смирнова", firstName: "Ольга", gender: "F" })])],
      [["p", "twin2"]],
      ["home: card[00:35.10], twin1[]", "other: twin2[00:34.21]"],
    ],
    [
      '"new" chosen for an exact match makes a second card',
      [fileClub([person({})])],
      [["p", "new"]],
      ["home: card[00:35.10], twin1[], new-1[00:34.21]", "other: twin2[]"],
    ],
    [
      "a choice naming a card no longer there makes a new card",
      [fileClub([person({})])],
      [["p", "gone"]],
      ["home: card[00:35.10], twin1[], new-1[00:34.21]", "other: twin2[]"],
    ],
    [
      "two new athletes of an unknown club share one new club",
      [
        fileClub([person({ id: "x", lastName: "Белов" }), person({ id: "y", lastName: "Чернов" })], {
          name: "Юность",
          city: "Тверь",
        }),
      ],
      [],
      ["home: card[00:35.10], twin1[]", "other: twin2[]", "new-1: new-2[00:34.21], new-3[00:34.21]"],
    ],
  ])("%s", (_case, clubs, manual, expected) => {
    expect(shape(merge(clubs, manual))).toEqual(expected);
  });

  // Ids are any text: those an object's prototype carries find no card and no choice of their own.
  it.each(["constructor", "__proto__", "toString", "hasOwnProperty"])(
    "a file athlete with the id %j adds its swims to the exact card, or to the one chosen",
    (id) => {
      expect(shape(merge([fileClub([person({ id })])]))).toEqual([
        "home: card[00:35.10 00:34.21], twin1[]",
        "other: twin2[]",
      ]);
      const twin = person({ id, lastName: "Смирнова", firstName: "Ольга", gender: "F" });
      const meet = meetOf([fileClub([twin])]);
      const state = reduceImport(initialImport(meet, database), { type: "choose", id, choice: "twin2" });
      const view = importView(meet, state, database);
      expect(view.unresolved).toEqual([]);
      expect(shape(mergeImportIntoTeam(database, view.tickedRows, state.manual, {}, makeId))).toEqual([
        "home: card[00:35.10], twin1[]",
        "other: twin2[00:34.21]",
      ]);
    },
  );

  it("keeps the card's data, gives a new card the file's, and leaves the given database as it was", () => {
    const before = structuredClone(database);
    const merged = merge([
      fileClub([
        person({ license: "КМС", namePrefix: "Петрович" }),
        person({ id: "q", lastName: "Орлов", license: "I" }),
      ]),
    ]);
    expect(database).toEqual(before);
    const [kept, , added] = merged.clubs[0].athletes;
    expect([kept.license, kept.namePrefix, kept.id]).toEqual([undefined, undefined, "card"]);
    expect(added).toMatchObject({ id: "new-1", lastName: "Орлов", license: "I", entries: [] });
    expect(merged.revision).toBe(3);
  });

  it("imports the same swims twice into one swim each, the second import's time and status in place", () => {
    const once = merge([fileClub([person({ swims: [autumn, spring] })])]);
    const again = merge([fileClub([person({ swims: [{ ...autumn, time: "00:33.00", status: "DSQ" }] })])], [], once);
    expect(again.clubs[0].athletes[0].swims!.map((swim) => [swim.meet, swim.time, swim.status])).toEqual([
      ["Весенние старты", "00:35.10", ""],
      ["Кубок осени", "00:33.00", "DSQ"],
    ]);
  });

  it("a disqualified faster swim is stored but never the best", () => {
    const dsq = testSwim({
      event: "7",
      meet: "Зимний кубок",
      start: "2026-12-01",
      date: "2026-12-01",
      time: "00:30.00",
      status: "DSQ",
    });
    const merged = merge([fileClub([person({ swims: [autumn, dsq] })])]);
    const swims = merged.clubs[0].athletes[0].swims!;
    expect(swims).toHaveLength(3);
    expect(bestSwims(swims).map((swim) => swim.time)).toEqual(["00:34.21"]);
  });
});

describe("the import dialog", () => {
  const coded = { ...database, clubs: [{ ...database.clubs[0], code: "дел" }, database.clubs[1]] };
  const two = meetOf([
    fileClub([person({})], { code: "ДЕЛ" }),
    testClub({ id: "f2", name: "Нептун", city: "Сочи", athletes: [person({ id: "z", lastName: "Зуев" })] }),
    testClub({ id: "f3", athletes: [] }),
  ]);

  it.each<[string, Meet, TeamDatabase, Partial<ImportState>]>([
    [
      "one club opens on its athletes, exact ones ticked",
      meetOf([fileClub([person({}), person({ id: "n", lastName: "Новиков" })])]),
      database,
      { step: "athletes", chosen: ["f1"], ticked: ["p"] },
    ],
    [
      "several clubs open on the clubs, the ones known by code chosen",
      two,
      coded,
      { step: "clubs", chosen: ["f1"], ticked: ["p"] },
    ],
    ["several unknown clubs: none chosen", two, { revision: 0, clubs: [] }, { step: "clubs", chosen: [], ticked: [] }],
  ])("%s", (_case, meet, db, expected) => {
    expect(initialImport(meet, db)).toMatchObject(expected);
  });

  // Each condition of `ready` alone: something to save (a new card or a swim), and no ticked row
  // without its card. "p" is a namesake of two cards, "r" the exact match of one.
  const twin = { id: "p", lastName: "Смирнова", firstName: "Ольга", gender: "F" } as const;
  it.each<[string, boolean, Athlete[], ImportAction[]]>([
    ["nothing to save", false, [person({ id: "r", swims: [] })], []],
    ["a swim to save", true, [person({ id: "r" })], []],
    ["a swim to save and a ticked namesake without a card", false, [person({ id: "r" }), person(twin)], [tick("p")]],
    [
      "a swim to save and the namesake's card chosen",
      true,
      [person({ id: "r" }), person(twin)],
      [tick("p"), { type: "choose", id: "p", choice: "twin1" }],
    ],
    [
      "only a new card to make",
      true,
      [person({ id: "r", swims: [] }), person({ ...twin, swims: [] })],
      [tick("p"), { type: "choose", id: "p", choice: "new" }],
    ],
  ])("with %s, ready is %s", (_case, ready, athletes, actions) => {
    const meet = meetOf([fileClub(athletes)]);
    const state = actions.reduce(reduceImport, initialImport(meet, database));
    expect(importView(meet, state, database).ready).toBe(ready);
  });

  it("changing the chosen clubs clears the ticks; the athletes step then ticks every existing resolution", () => {
    let state = initialImport(two, coded);
    state = reduceImport(state, { type: "toggleClub", clubId: "f2" });
    expect([state.chosen, state.ticked]).toEqual([["f1", "f2"], []]);
    state = reduceImport(state, { type: "toAthletes", existing: ["p"] });
    expect([state.step, state.ticked]).toEqual(["athletes", ["p"]]);
  });
});

describe("clubs an import links, and cards standing in another club", () => {
  // The coach's club has a generic name; the file's club of that name is a stranger.
  const own = testClub({ id: "own", name: "Москва", city: "", athletes: [testAthlete({ id: "kept" })] });
  const old = testClub({
    id: "old",
    name: "Прежний клуб",
    athletes: [testAthlete({ id: "moved", lastName: "Орлова" })],
  });
  const team: TeamDatabase = { revision: 1, clubs: [own, old] };
  const stranger = testClub({
    id: "s",
    name: "Москва",
    city: "",
    code: "МОСКВА",
    athletes: [person({ id: "x", lastName: "Чужой" })],
  });
  const school = testClub({
    id: "o",
    name: "СШ Москва",
    code: "СШМ",
    athletes: [person({ id: "k", lastName: "Иванов" }), person({ id: "m", lastName: "Орлова" })],
  });
  const meet = meetOf([stranger, school]);

  it("a bare name match is not chosen, and the known athletes of unchosen clubs come after the chosen ones", () => {
    const state = initialImport(meet, team);
    expect([state.chosen, state.ticked]).toEqual([[], []]);
    const view = importView(meet, { ...state, chosen: ["s"] }, team);
    expect(view.rows.map((row) => row.person.id)).toEqual(["x", "k", "m"]);
    expect(view.chosenRows.map((row) => row.person.id)).toEqual(["x"]);
  });

  it("says where a card stands, moves it only when asked, and links the file club for the next import", () => {
    let state = reduceImport(initialImport(meet, team), { type: "toggleClub", clubId: "o" });
    state = reduceImport(state, { type: "toAthletes", existing: ["k", "m"] });
    const view = importView(meet, state, team);
    expect([...view.elsewhere]).toEqual([["m", { from: "Прежний клуб", to: "Москва" }]]);
    ids = 0;
    const stay = mergeImportIntoTeam(team, view.tickedRows, new Map(), { fileClubs: meet.clubs }, makeId);
    expect(shape(stay)).toEqual(["own: kept[00:34.21]", "old: moved[00:34.21]"]);
    const moved = mergeImportIntoTeam(
      team,
      view.tickedRows,
      new Map(),
      { moves: ["m"], fileClubs: meet.clubs },
      makeId,
    );
    expect(shape(moved)).toEqual(["own: kept[00:34.21], moved[00:34.21]", "old: "]);
    // The next file of that club: chosen at once, its new athletes into the linked club.
    const next = meetOf([stranger, { ...school, athletes: [person({ id: "n", lastName: "Новый" })] }]);
    expect(initialImport(next, moved).chosen).toEqual(["o"]);
    const rows = importView(next, initialImport(next, moved), moved).rows;
    ids = 0;
    expect(shape(mergeImportIntoTeam(moved, rows, new Map(), { fileClubs: next.clubs }, makeId))).toEqual([
      "own: kept[00:34.21], moved[00:34.21], new-1[00:34.21]",
      "old: ",
    ]);
  });

  it.each<[string, string[], Record<string, string>, string]>([
    ["nothing ticked", [], {}, "Отметьте спортсменов, которых нужно сохранить."],
    ["an unresolved name", ["t"], {}, "Сверьте данные отмеченных спортсменов: для них есть похожие карточки."],
    ["known cards, no swims", ["r"], {}, "Отмеченные спортсмены уже есть в команде, а стартов для них в файле нет."],
    ["ready", ["t"], { t: "new" }, ""],
  ])("a disabled save says why: %s", (_case, ticked, manual, blocked) => {
    const roster = meetOf([
      fileClub([
        person({ id: "t", lastName: "Смирнова", firstName: "Ольга", gender: "F", swims: [] }),
        person({ id: "r", swims: [] }),
      ]),
    ]);
    const state = { ...initialImport(roster, database), ticked, manual: new Map(Object.entries(manual)) };
    expect(importView(roster, state, database).blocked).toBe(blocked);
  });
});
