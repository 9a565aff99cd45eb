// Entry operations on a draft: records replaced whole, the create flag, statuses, the start time.
import { describe, expect, it } from "vitest";
import type { Athlete, Club, Entry, Meet } from "../core/index.ts";
import { testSwim } from "../TeamManager/testRecords.ts";
import { addEntry, removeEntry, setEntryStatus, statusOf, updateEntry } from "./entries.ts";

const entry = (eventId: string, more: Partial<Entry> = {}): Entry => ({ eventId, entryTime: "NT", ...more });

function draft(entries: Entry[], swims?: Athlete["swims"]): Meet {
  const anna: Athlete = {
    id: "a1",
    firstName: "Анна",
    lastName: "Иванова",
    birthDate: "2012-01-01",
    gender: "F",
    entries,
    swims,
  };
  const other: Athlete = {
    id: "a2",
    firstName: "Пётр",
    lastName: "Петров",
    birthDate: "2011-01-01",
    gender: "M",
    entries: [],
  };
  const clubs: Club[] = [
    { id: "c1", name: "Дельфин", athletes: [anna, other] },
    { id: "c2", name: "Волна", athletes: [{ ...anna }] },
  ];
  return {
    name: "Кубок",
    city: "",
    startDate: "2026-12-19",
    endDate: "",
    course: "SCM",
    sessions: [],
    events: [],
    clubs,
  };
}

const entriesOf = (meet: Meet, clubId = "c1", athleteId = "a1") =>
  meet.clubs.find((c) => c.id === clubId)!.athletes.find((a) => a.id === athleteId)!.entries;

describe("updateEntry and removeEntry", () => {
  it.each([
    ["writes over an entry", [entry("1")], ["1", { entryTime: "34.2" }, false], [entry("1", { entryTime: "34.2" })]],
    [
      "removes a member given as undefined",
      [entry("1", { status: "WDR" })],
      ["1", { status: undefined }, false],
      [entry("1")],
    ],
    ["changes nothing without an entry or the flag", [entry("1")], ["2", { entryTime: "34.2" }, false], [entry("1")]],
    [
      "appends a new one with the flag",
      [entry("1")],
      ["2", { special: "X" }, true],
      [entry("1"), entry("2", { special: "X" })],
    ],
    [
      "does not append a second one",
      [entry("1")],
      ["1", { entryTime: "1:00.00" }, true],
      [entry("1", { entryTime: "1:00.00" })],
    ],
  ] as const)("%s", (_what, before, [eventId, members, create], after) => {
    const meet = draft([...before]);
    expect(entriesOf(updateEntry(meet, "c1", "a1", eventId, members, create))).toEqual(after);
  });

  it("replaces the changed records and keeps every other one", () => {
    const meet = draft([entry("1")]);
    const next = updateEntry(meet, "c1", "a1", "1", { entryTime: "34.20" });
    expect(next).not.toBe(meet);
    expect(next.clubs[0]).not.toBe(meet.clubs[0]);
    expect(next.clubs[0].athletes[1]).toBe(meet.clubs[0].athletes[1]);
    expect(next.clubs[1]).toBe(meet.clubs[1]);
    expect(next.events).toBe(meet.events);
    expect(entriesOf(meet)).toEqual([entry("1")]);
  });

  it.each([
    ["no current club", "", "a1"],
    ["another club's id", "c9", "a1"],
    ["an unknown athlete", "c1", "a9"],
  ])("answers the same draft for %s", (_what, clubId, athleteId) => {
    const meet = draft([entry("1")]);
    expect(updateEntry(meet, clubId, athleteId, "1", { entryTime: "1" }, true)).toBe(meet);
    expect(removeEntry(meet, clubId, athleteId, "1")).toBe(meet);
  });

  it("removes every entry of the athlete for the event, only in the current club", () => {
    const meet = draft([entry("1"), entry("2"), entry("1", { entryTime: "34.00" })]);
    const next = removeEntry(meet, "c1", "a1", "1");
    expect(entriesOf(next)).toEqual([entry("2")]);
    expect(entriesOf(next, "c2")).toHaveLength(3);
    expect(removeEntry(next, "c1", "a1", "1")).toBe(next);
  });
});

describe("statuses", () => {
  it.each([
    [{}, "normal"],
    [{ special: "H" }, "H"],
    [{ special: null }, "normal"],
    [{ status: "EXH" }, "X"],
    [{ status: "SICK" }, "SICK"],
    [{ special: "X", status: "WDR" }, "X"],
  ] as const)("an entry with %j shows %s", (members, value) => {
    expect(statusOf(members)).toBe(value);
  });

  it.each([
    [{ status: "WDR" }, "X", entry("1", { special: "X" })],
    [{ status: "EXH" }, "normal", entry("1")],
    [{ special: "H" }, "SICK", entry("1", { status: "SICK" })],
    [{ special: "X" }, "H", entry("1", { special: "H" })],
    [{ special: "X", status: "RJC" }, "RJC", entry("1", { status: "RJC" })],
  ] as const)("an entry with %j set to %s becomes %j", (members, value, after) => {
    const meet = draft([entry("1", members)]);
    expect(entriesOf(setEntryStatus(meet, "c1", "a1", "1", value))).toEqual([after]);
  });
});

describe("a new entry", () => {
  const swims = [testSwim({ time: "00:35.10" })];
  const freestyle = { id: "1", number: "1", name: "", distance: 50, stroke: "FREE", gender: "F", sessionId: "s" };
  it.each([
    ["SCM", "00:35.10"],
    ["LCM", "NT"],
    ["", "NT"],
  ])("in a meet of course %j starts with %j", (course, time) => {
    const meet = { ...draft([], swims), course };
    expect(entriesOf(addEntry(meet, "c1", meet.clubs[0].athletes[0], freestyle))).toEqual([
      entry("1", { entryTime: time }),
    ]);
  });
});
