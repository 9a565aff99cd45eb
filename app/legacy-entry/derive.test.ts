import { describe, expect, it, vi } from "vitest";
import type { Athlete, Event, Meet } from "../core/index.ts";
import { demoMeet } from "../draft/demo.ts";
import {
  ageGroupsText,
  athleteGroups,
  exportFileName,
  ledger,
  ledgerAgeText,
  meetDates,
  pickerCards,
  sessionTitle,
  statusChanges,
  statusOf,
  strokeTitle,
} from "./derive.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

const event = (extra: Partial<Event>): Event => ({
  id: "1",
  number: "1",
  name: "",
  distance: 50,
  stroke: "FREE",
  gender: "F",
  sessionId: "s1",
  ...extra,
});
const person = (id: string, birthDate: string, gender = "F", lastName = id): Athlete => ({
  id,
  lastName,
  firstName: "И",
  birthDate,
  gender,
  entries: [],
});

describe("display texts", () => {
  it.each<[string, string, string]>([
    ["stroke title without the distance", strokeTitle(event({ name: "50 м — Вольный стиль" })), "Вольный стиль"],
    ["stroke title of an unnamed event", strokeTitle(event({ name: "" })), "FREE"],
    [
      "a relay's stroke title without its count and distance",
      strokeTitle(event({ name: "4 × 50 м Вольный стиль", relayCount: 4 })),
      "Вольный стиль",
    ],
    [
      "age groups with open ends",
      ageGroupsText(event({ ageGroups: [{ minAge: 9, maxAge: 18 }, { minAge: 19 }] })),
      "9–18, 19 и старше",
    ],
    ["a group without bounds", ledgerAgeText(event({ ageGroups: [{ id: "1" }] })), "Все"],
    ["no groups", ledgerAgeText(event({ ageGroups: [] })), "Без ограничений"],
    ["meet dates", meetDates({ ...demoMeet() }), "19.12.2026 — 20.12.2026"],
    ["one day", meetDates({ ...demoMeet(), endDate: "2026-12-19" }), "19.12.2026"],
    ["no start date", meetDates({ ...demoMeet(), startDate: "" }), "Дата не указана"],
    [
      "a quoted name without a short name",
      exportFileName({ id: "c", name: 'СШ "Олимп"', athletes: [] }),
      "СШ Олимп_заявка.lef",
    ],
    [
      "a long name loses the suffix",
      exportFileName({ id: "c", name: "Я".repeat(70), athletes: [] }),
      `${"Я".repeat(60)}.lef`,
    ],
  ])("%s", (_name, actual, expected) => expect(actual).toBe(expected));

  const meet: Meet = {
    ...demoMeet(),
    sessions: [
      { id: "s1", number: "2", name: "Сессия 2", date: "" },
      { id: "s2", number: "3", name: "Финалы", date: "" },
      { id: "s3", number: "4", name: " session-4 ", date: "" },
    ],
  };
  it.each([
    ["s1", "Часть 2"],
    ["s2", "Финалы"],
    ["s3", "Часть 4"],
    ["session-9", "Часть 9"],
    ["session-", "Часть —"],
  ])("session %s is titled %s", (id, title) => expect(sessionTitle(meet, id)).toBe(title));

  it("statuses: a mark and a status never stand together", () => {
    expect(statusOf({ eventId: "1", entryTime: "NT", status: "EXH" })).toBe("X");
    expect(statusOf({ eventId: "1", entryTime: "NT", special: "H", status: "WDR" })).toBe("H");
    expect(statusChanges("X")).toEqual({ special: "X", status: undefined });
    expect(statusChanges("WDR")).toEqual({ special: null, status: "WDR" });
    expect(statusChanges("normal")).toEqual({ special: null, status: undefined });
  });
});

describe("lists", () => {
  it("groups athletes by birth year, youngest first, and filters by gender", () => {
    const club = {
      id: "c",
      name: "К",
      athletes: [
        person("a", "2014-03-01"),
        person("b", "2012-05-05"),
        person("c", "2014-01-10"),
        person("n", "2013-01-01", "N"),
      ],
    };
    expect(athleteGroups(club, "", "all").map((g) => [g.year, g.athletes.map((a) => a.id)])).toEqual([
      ["2014", ["a", "c"]],
      ["2013", ["n"]],
      ["2012", ["b"]],
    ]);
    expect(athleteGroups(club, "", "M")).toEqual([]);
    expect(athleteGroups(club, " B ", "all").map((g) => g.year)).toEqual(["2012"]);
  });

  it("the ledger pairs the genders of one race and keeps a relay apart", () => {
    const meet: Meet = {
      ...demoMeet(),
      sessions: [{ id: "s1", number: "1", name: "", date: "2026-12-19" }],
      events: [
        event({ id: "1", name: "50 м — Вольный стиль", gender: "F" }),
        event({ id: "2", name: "50 м — Вольный стиль", gender: "M" }),
        event({ id: "3", name: "4 × 50 м Вольный стиль", relayCount: 4, gender: "X" }),
        event({ id: "4", name: "50 м — Вольный стиль", sessionId: "nowhere" }),
      ],
    };
    const [block] = ledger(meet, "all", "");
    expect([block.position, block.count, block.groups.map((g) => g.events.map((e) => e.id))]).toEqual([
      "01",
      3,
      [["1", "2"], ["3"]],
    ]);
    expect(ledger(meet, "all", "эстафета")).toEqual([]);
  });

  it("the picker hides what does not fit and shows it with its reason on request", () => {
    const meet: Meet = {
      ...demoMeet(),
      events: [
        ...demoMeet().events,
        event({
          id: "13",
          number: "13",
          name: "4 × 50 м Вольный стиль",
          relayCount: 4,
          gender: "X",
          sessionId: "session-1",
        }),
      ],
    };
    const girl = { ...person("g", "2014-07-12"), entries: [{ eventId: "1", entryTime: "NT" }] };
    const off = pickerCards(meet, girl, { length: "all", query: "", sessionId: "all", showAll: false });
    expect(off.map((c) => c.event.id)).toEqual(["1", "3", "5", "7", "9", "11"]);
    expect(off[0].entered).toBe(true);
    const on = pickerCards(meet, girl, { length: 50, query: "", sessionId: "all", showAll: true });
    expect(on.map((c) => [c.event.id, c.eligible, c.reason])).toEqual([
      ["1", true, ""],
      ["2", false, "Не подходит по полу"],
      ["11", true, ""],
      ["12", false, "Не подходит по полу"],
      ["13", false, "Эстафеты заявляются отдельно."],
    ]);
  });
});
