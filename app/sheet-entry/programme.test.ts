// The sheet's derived lists as tables, on a small programme whose sessions are listed out of
// date order; eligibility through the real core.
import { describe, expect, it, vi } from "vitest";
import { checkEligibility, type Athlete, type Event, type Meet, type Session } from "../core/index.ts";
import { eventTitle } from "../draft/names.ts";
import {
  athleteGroupLabel,
  athleteEvents,
  barredLabel,
  sortAthletes,
  athleteGroups,
  chooseDay,
  chooseSession,
  currentEvent,
  dayEvents,
  days,
  eventRows,
  eventRowsEmpty,
  filteredEvents,
  foundAthletes,
  genderLabel,
  neighbourEvents,
  orderedEvents,
  programmeGroups,
  raceLabel,
  rosterPosition,
  sessionLabel,
  sheetEligibility,
  strokeLabel,
  toggleCollapsed,
  countLabel,
  formatDate,
  type ProgrammeView,
  type Scope,
} from "./programme.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  const core = await loadCore();
  return { ...core, checkEligibility: vi.fn(core.checkEligibility), LenexError };
});

function event(id: string, number: string, sessionId: string, distance: number, stroke: string, gender: string): Event {
  const strokes: Record<string, string> = { FREE: "Вольный стиль", BACK: "На спине", BREAST: "Брасс" };
  return { id, number, name: `${distance} м — ${strokes[stroke]}`, distance, stroke, gender, sessionId, ageGroups: [] };
}

function athlete(
  id: string,
  lastName: string,
  firstName: string,
  birthDate: string,
  gender: string,
  entered: string[] = [],
): Athlete {
  return {
    id,
    lastName,
    firstName,
    birthDate,
    gender,
    entries: entered.map((eventId) => ({ eventId, entryTime: "NT" })),
  };
}

// Session "s2" is listed first but swims on the second day.
const sessions: Session[] = [
  { id: "s2", number: "2", name: "", date: "2026-12-20" },
  { id: "s1", number: "1", name: "Утро", date: "2026-12-19" },
  { id: "s3", number: "3", name: "", date: "" },
];
const meet: Meet = {
  name: "Кубок",
  city: "Мытищи",
  startDate: "2026-12-19",
  endDate: "2026-12-20",
  course: "SCM",
  sessions,
  events: [
    event("101", "10", "s1", 100, "FREE", "M"),
    event("9", "9", "s1", 50, "BACK", "F"),
    event("2", "2", "s2", 50, "FREE", "F"),
    event("1", "1", "s2", 100, "BREAST", "X"),
    event("30", "", "s3", 200, "FREE", "X"),
    event("77", "7", "gone", 50, "BREAST", "M"),
  ],
  clubs: [],
};
const ids = (events: readonly Event[]) => events.map((e) => e.id);
const view = (fields: Partial<ProgrammeView> = {}): ProgrammeView => ({
  sessionFilter: "all",
  distanceFilter: "all",
  eventQuery: "",
  day: "all",
  currentEventId: "",
  ...fields,
});

describe("labels", () => {
  it.each([
    [{ name: "50 м — Вольный стиль", stroke: "FREE", distance: 50 }, "Вольный стиль"],
    [{ name: "100М-–Брасс", stroke: "BREAST", distance: 100 }, "Брасс"],
    [{ name: "12.5 м · Баттерфляй", stroke: "FLY", distance: 12.5 }, "Баттерфляй"],
    [{ name: "4 × 50 м — Вольный стиль", stroke: "FREE", distance: 50 }, "Вольный стиль"],
    [{ name: "4x100 м Комплекс", stroke: "MEDLEY", distance: 100 }, "Комплекс"],
    [{ name: "50 м —", stroke: "FREE", distance: 50 }, "FREE"],
    [{ name: "", stroke: "MEDLEY", distance: 200 }, "MEDLEY"],
  ])("strokeLabel of %j is %j", (e, label) => expect(strokeLabel(e)).toBe(label));

  const race = (fields: Partial<Event>): Event => ({
    id: "1064",
    number: "3",
    name: "",
    distance: 50,
    stroke: "FREE",
    gender: "X",
    sessionId: "s",
    ...fields,
  });
  it.each([
    [race({ name: "50 м — Вольный стиль" }), "50 м вольный стиль", "№ 3 · 50 м вольный стиль"],
    [
      race({ name: "4 × 50 м — Вольный стиль", relayCount: 4 }),
      "4 × 50 м вольный стиль",
      "№ 3 · 4 × 50 м вольный стиль",
    ],
    [race({ name: "", stroke: "IMRELAY", relayCount: 4, number: "" }), "4 × 50 м IMRELAY", "№ — · 4 × 50 м IMRELAY"],
  ])("the race of %j is %j, and in messages %j", (e, heading, title) => {
    expect(raceLabel(e)).toBe(heading);
    expect(eventTitle(e)).toBe(title);
  });

  it.each([
    ["F", "Девушки"],
    ["M", "Юноши"],
    ["X", "Все"],
  ])("genderLabel(%j) is %j", (gender, label) => expect(genderLabel(gender)).toBe(label));

  it.each([
    [sessions[1], "Утро"],
    [sessions[0], "Сессия 2"],
    [{ id: "s", number: "", name: "", date: "" }, "Сессия —"],
    [undefined, "Сессия —"],
  ])("sessionLabel of %j is %j", (session, label) => expect(sessionLabel(session)).toBe(label));
});

describe("display helpers", () => {
  it.each([
    ["2026-12-19", "19.12.2026"],
    ["2026-12-19T10:00", "19.12.2026"],
    ["2026", "2026"],
    ["", ""],
  ])("formatDate(%j) is %j", (text, shown) => expect(formatDate(text)).toBe(shown));

  it.each([
    [1, "1 заявка"],
    [3, "3 заявки"],
    [5, "5 заявок"],
    [11, "11 заявок"],
    [14, "14 заявок"],
    [21, "21 заявка"],
    [112, "112 заявок"],
    [0, "0 заявок"],
  ])("countLabel(%d) is %j", (n, shown) => expect(countLabel(n, ["заявка", "заявки", "заявок"])).toBe(shown));
});

describe("the programme", () => {
  it("orders by session position, then number as a number, then id; a missing session last", () => {
    expect(ids(orderedEvents(meet))).toEqual(["1", "2", "9", "101", "30", "77"]);
  });

  it("falls back to the id when a number is not numeric", () => {
    const odd = { ...meet, events: [event("b", "1a", "s1", 50, "FREE", "M"), event("a", "2", "s1", 50, "FREE", "M")] };
    expect(ids(orderedEvents(odd))).toEqual(["a", "b"]);
  });

  it.each([
    [{}, ["1", "2", "9", "101", "30", "77"]],
    [{ sessionFilter: "s1" }, ["9", "101"]],
    [{ distanceFilter: "50" }, ["2", "9", "77"]],
    [{ eventQuery: "  ВОЛЬНЫЙ " }, ["2", "101", "30"]],
    [{ eventQuery: "юноши" }, ["101", "77"]],
    [{ eventQuery: "10 100" }, ["101"]],
    [{ sessionFilter: "s2", eventQuery: "брасс" }, ["1"]],
  ])("filters %j give %j", (filters, expected) => {
    expect(ids(filteredEvents(meet, view(filters)))).toEqual(expected);
  });

  it("lists the days in programme order, with the meet's start date for a session without one", () => {
    expect(days(meet)).toEqual(["2026-12-20", "2026-12-19"]);
    expect(days({ ...meet, startDate: "" })).toEqual(["2026-12-20", "2026-12-19"]);
  });

  it.each([
    [{ day: "2026-12-20" }, ["1", "2"], "1"],
    [{ day: "2026-12-19" }, ["9", "101", "30", "77"], "9"],
    [{ day: "2026-12-19", currentEventId: "101" }, ["9", "101", "30", "77"], "101"],
    [{ day: "2026-12-20", currentEventId: "101" }, ["1", "2"], "1"],
    [{ day: "2026-12-21" }, [], undefined],
    [{ currentEventId: "gone" }, ["1", "2", "9", "101", "30", "77"], "1"],
  ])("view %j shows %j with current %j", (fields, shown, current) => {
    expect(ids(dayEvents(meet, view(fields)))).toEqual(shown);
    expect(currentEvent(meet, view(fields))?.id).toBe(current);
  });

  it("brings the chosen event back when the filter that hid it is relaxed", () => {
    expect(currentEvent(meet, view({ currentEventId: "101", distanceFilter: "50" }))?.id).toBe("2");
    expect(currentEvent(meet, view({ currentEventId: "101" }))?.id).toBe("101");
  });

  it("gives the neighbours of the current event among the day's", () => {
    const around = (currentEventId: string) => {
      const { previous, next } = neighbourEvents(meet, view({ day: "2026-12-19", currentEventId }));
      return [previous?.id, next?.id];
    };
    expect(around("9")).toEqual([undefined, "101"]);
    expect(around("30")).toEqual(["101", "77"]);
    expect(around("77")).toEqual(["30", undefined]);
  });

  it("groups the day's events by session in order of first appearance", () => {
    const groups = programmeGroups(meet, view({ day: "2026-12-19" }));
    expect(groups.map((g) => [g.label, g.date, ids(g.events)])).toEqual([
      ["Утро", "2026-12-19", ["9", "101"]],
      ["Сессия 3", "2026-12-19", ["30"]],
      ["Сессия —", "2026-12-19", ["77"]],
    ]);
  });

  it("has one day for a one-day meet, and an empty day when the first session's date has no events", () => {
    const oneDay = { ...meet, sessions: sessions.map((s) => ({ ...s, date: "2026-12-19" })) };
    expect(days(oneDay)).toEqual(["2026-12-19"]);
    const emptyFirst = { ...meet, sessions: [{ ...sessions[0], id: "s0", date: "2026-12-18" }, ...sessions] };
    expect(dayEvents(emptyFirst, view({ day: "2026-12-18" }))).toEqual([]);
    expect(currentEvent(emptyFirst, view({ day: "2026-12-18" }))).toBeUndefined();
    expect(days(emptyFirst)).not.toContain("2026-12-18");
  });
});

describe("filter interplay", () => {
  // From the morning session's second event on the first day, a day chosen in the day bar.
  it.each([
    ["2026-12-20", ["1", "2"], "1"],
    ["all", ["1", "2", "9", "101", "30", "77"], "1"],
  ])("choosing the day %s shows %j with current %s", (day, shown, current) => {
    const before = view({ sessionFilter: "s1", currentEventId: "101", day: "2026-12-19" });
    const after = { ...before, ...chooseDay(day) };
    expect(ids(dayEvents(meet, after))).toEqual(shown);
    expect(currentEvent(meet, after)?.id).toBe(current);
  });

  it.each([
    [
      "a session with a date",
      chooseSession(sessions, "s1"),
      { sessionFilter: "s1", currentEventId: "", day: "2026-12-19" },
    ],
    ["a session without one", chooseSession(sessions, "s3"), { sessionFilter: "s3", currentEventId: "" }],
    ["all sessions", chooseSession(sessions, "all"), { sessionFilter: "all", currentEventId: "" }],
  ])("choosing %s changes %j", (_what, changed, expected) => expect(changed).toEqual(expected));

  it("folds and unfolds a session", () => {
    expect(toggleCollapsed(["s1"], "s2")).toEqual(["s1", "s2"]);
    expect(toggleCollapsed(["s1", "s2"], "s1")).toEqual(["s2"]);
  });
});

const girl = athlete("a1", "Иванова", "Анна", "2012-05-01", "F", ["2"]);
const boy = athlete("a2", "Петров", "Пётр", "2011-01-01", "M");
const oddDate = athlete("a3", "Сидоров", "Иван", "весной", "M");
const roster = [girl, boy, oddDate];

describe("athletes and rows", () => {
  it.each([
    ["", ["a1", "a2", "a3"]],
    ["   ", ["a1", "a2", "a3"]],
    ["ПЁТР", ["a2"]],
    ["ова ан", ["a1"]],
    ["никто", []],
  ])("the search %j finds %j", (query, expected) => {
    expect(foundAthletes(roster, query).map((a) => a.id)).toEqual(expected);
  });

  it("finds the patronymic too", () => {
    expect(foundAthletes([{ ...boy, namePrefix: "Ильич" }], "ильич")).toHaveLength(1);
  });

  it.each([
    // event, scope, rows
    ["101", "available", ["a2"]],
    ["101", "entered", []],
    ["101", "all", ["a1", "a2", "a3"]],
    ["2", "available", ["a1"]],
    ["2", "entered", ["a1"]],
    ["1", "available", ["a1", "a2"]],
  ] as const)("event %s under scope %s lists %j", (eventId, scope, expected) => {
    const e = meet.events.find((x) => x.id === eventId)!;
    expect(eventRows(meet, roster, e, scope).map((row) => row.athlete.id)).toEqual(expected);
  });

  it("keeps an entry's row when the athlete is no longer eligible", () => {
    const moved = { ...girl, gender: "M" };
    const e = meet.events.find((x) => x.id === "2")!;
    expect(sheetEligibility(meet, moved, e).eligible).toBe(false);
    expect(eventRows(meet, [moved], e, "available")).toEqual([{ athlete: moved, event: e, entry: moved.entries[0] }]);
  });

  it("lists an athlete's events over every day and groups them with entered counts", () => {
    const all = filteredEvents(meet, view());
    const eventsOf = (scope: Scope) => athleteEvents(meet, all, girl, scope).map((card) => card.event.id);
    expect(eventsOf("available")).toEqual(["1", "2", "9", "30"]);
    expect(eventsOf("entered")).toEqual(["2"]);
    expect(athleteEvents(meet, all, undefined, "all")).toEqual([]);
    const groups = athleteGroups(meet, athleteEvents(meet, all, girl, "available"));
    expect(groups.map((g) => [g.label, g.cards.length, g.entered])).toEqual([
      ["Сессия 2", 2, 1],
      ["Утро", 1, 0],
      ["Сессия 3", 1, 0],
    ]);
  });

  it.each([
    [undefined, [], [], { athleteQuery: "", scope: "available" }, "noClub"],
    [{}, [], [], { athleteQuery: "", scope: "available" }, "noAthletes"],
    [{}, roster, [], { athleteQuery: "zz", scope: "all" }, "notFound"],
    [{}, roster, roster, { athleteQuery: "", scope: "entered" }, "noneEntered"],
    [{}, roster, roster, { athleteQuery: "", scope: "available" }, "noneAvailable"],
    [{}, roster, roster, { athleteQuery: "", scope: "all" }, undefined],
  ] as const)("an empty event list with club %j explains itself as %s", (club, all, found, fields, expected) => {
    expect(eventRowsEmpty(club as never, all, found, fields)).toBe(expected);
  });

  it("places an athlete in the whole roster", () => {
    expect(rosterPosition(roster, boy)).toEqual({ position: 2, previous: girl, next: oddDate });
    expect(rosterPosition(roster, undefined)).toEqual({ position: 0 });
  });
});

describe("sheetEligibility", () => {
  const boys100 = meet.events[0];

  it("answers through the core, and a failing test as not eligible", () => {
    expect(sheetEligibility(meet, girl, boys100)).toMatchObject({
      eligible: false,
      reason: "Дистанция для другого пола.",
    });
    expect(sheetEligibility(meet, boy, boys100)).toMatchObject({ eligible: true, age: 15 });
    expect(sheetEligibility(meet, oddDate, boys100)).toEqual({
      eligible: false,
      reason: "Не удалось проверить допуск",
    });
  });

  it("fails every pair under an age rule the core does not support", () => {
    const source =
      '<LENEX version="3.0"><MEETS><MEET name="Кубок"><AGEDATE type="CAN.FNQ" value="2026-01-01"/></MEET></MEETS></LENEX>';
    const foreign = { ...meet, sourceXml: source };
    expect(sheetEligibility(foreign, boy, boys100)).toEqual({ eligible: false, reason: "Не удалось проверить допуск" });
  });

  it("asks the core once per athlete and event while the programme stays, whatever the entries", () => {
    const ask = vi.mocked(checkEligibility);
    const draft = { ...meet, events: [...meet.events] };
    ask.mockClear();
    for (const e of draft.events) sheetEligibility(draft, boy, e);
    const typed = { ...draft, clubs: [] };
    const entered = { ...boy, entries: [{ eventId: "101", entryTime: "1:02.30" }] };
    for (const e of typed.events) sheetEligibility(typed, entered, e);
    expect(ask).toHaveBeenCalledTimes(draft.events.length);
    sheetEligibility({ ...typed, startDate: "2027-01-01" }, entered, boys100);
    sheetEligibility(typed, { ...boy, birthDate: "2015-01-01" }, boys100);
    expect(ask).toHaveBeenCalledTimes(draft.events.length + 2);
  });
});

describe("the order of athletes", () => {
  const timed = (id: string, lastName: string, birthDate: string, time?: string): Athlete => ({
    ...athlete(id, lastName, "Анна", birthDate, "F"),
    entries: time === undefined ? [] : [{ eventId: "e", entryTime: time }],
  });
  const people = [
    timed("1", "Ёлкина", "2013-05-01", "1:05.00"),
    timed("2", "Белова", "2012-01-01", "NT"),
    timed("3", "Егорова", "2014-02-02", "59.80"),
    timed("4", "Абрамова", "2012-01-01"),
    timed("5", "Веснина", "", "1:01.00"),
  ];
  it.each([
    ["list", ["1", "2", "3", "4", "5"]],
    // Russian collation: Е before Ё; equal birth dates keep the list's order; no date last.
    ["name", ["4", "2", "5", "3", "1"]],
    ["birth", ["2", "4", "1", "3", "5"]],
    // Fastest first; NT and no entry after every time, in the list's order.
    ["time", ["3", "5", "1", "2", "4"]],
  ] as const)("by %s", (sort, ids) => {
    expect(sortAthletes(people, sort, (a) => a, "e").map((a) => a.id)).toEqual(ids);
  });
});

describe("what bars an athlete, and the group they swim in", () => {
  const groups = {
    ageGroups: [
      { id: "g1", minAge: 11, maxAge: 12 },
      { id: "g2", minAge: 13, maxAge: 14, gender: "M" },
    ],
  };
  const girls = { ...event("e", "1", "s1", 50, "FREE", "F"), ...groups };
  const mixed = { ...event("e", "1", "s1", 50, "FREE", "X"), ...groups };
  it.each([
    [
      "a boy on a girls' event",
      "M",
      girls,
      { eligible: false, reason: "Дистанция для другого пола.", age: 12 },
      "Не подходит по полу",
    ],
    [
      "too old for every group",
      "F",
      girls,
      { eligible: false, reason: "Возраст или пол вне групп дистанции.", age: 15 },
      "Не подходит по возрасту: 15 лет",
    ],
    [
      "of an age whose group is the other gender's",
      "F",
      mixed,
      { eligible: false, reason: "Возраст или пол вне групп дистанции.", age: 13 },
      "Не подходит по полу",
    ],
    [
      "without a birth date",
      "F",
      girls,
      { eligible: false, reason: "Не указана дата рождения." },
      "Не указана дата рождения.",
    ],
    [
      "an unreadable check",
      "F",
      girls,
      { eligible: false, reason: "Не удалось проверить допуск" },
      "Не удалось проверить допуск",
    ],
  ])("%s", (_, gender, event, eligibility, text) => {
    expect(barredLabel({ gender }, event, eligibility)).toBe(text);
  });

  it.each([
    [{ eligible: true, age: 12, ageGroupId: "g1" }, "Девушки 11–12"],
    [{ eligible: true, age: 12 }, "Девушки 11–12"],
    [{ eligible: false, age: 15 }, ""],
  ])("%j swims in %j", (eligibility, label) => {
    expect(athleteGroupLabel(girls, eligibility)).toBe(label);
  });
});

describe("the athlete's rank", () => {
  it("passes through the core untouched by it: eligibility reads the athlete, the writer leaves the rank out", async () => {
    const { writeLenex } = await import("../core/index.ts");
    const girls = { ...event("e", "1", "s1", 50, "FREE", "F"), ageGroups: [{ id: "g", minAge: 10, maxAge: 14 }] };
    const anna = { ...athlete("a", "Соколова", "Анна", "2013-03-01", "F", ["e"]), rank: "МСМК" };
    expect(sheetEligibility({ ...meet, events: [girls] }, anna, girls)).toMatchObject({ eligible: true });
    const written = writeLenex({ ...meet, events: [girls], clubs: [{ id: "c", name: "Олимп", athletes: [anna] }] });
    expect(written).toContain('lastname="Соколова"');
    expect(written).not.toContain("МСМК");
  });
});
