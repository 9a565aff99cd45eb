// Marks beside times and entry limits, as tables of cases.
import { existsSync, readFileSync } from "node:fs";
import { describe, expect, it, vi } from "vitest";
import type { ApplicableStandard, Athlete, Club, Entry, Meet, SwimRecord } from "../core/index.ts";
import {
  clubLimits,
  clubNotes,
  entryDeadline,
  formatGap,
  limitLabel,
  standardNote,
  swimNote,
  timeNote,
} from "./standards.ts";
import { fasterThanRecord } from "./worldRecords.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

const standard = (label: string, hundredths: number, time: number | null, type = "MINIMUM"): ApplicableStandard => ({
  listId: label,
  label,
  type,
  time: "",
  hundredths,
  met: time !== null && time <= hundredths,
});

// Rank lists fastest first, as the core gives them.
const ranks = (time: number | null) => [
  standard("мс", 2500, time),
  standard("кмс", 2650, time),
  standard("I", 2800, time),
];

describe("timeNote", () => {
  it.each([
    ["between two ranks", ranks(2700), 2700, { met: "I", next: "до кмс −0.50", warnings: [] }],
    ["equal to a standard meets it", ranks(2650), 2650, { met: "кмс", next: "до мс −1.50", warnings: [] }],
    ["the fastest met: no next", ranks(2400), 2400, { met: "мс", next: "", warnings: [] }],
    ["none met: the slowest is next", ranks(3000), 3000, { met: "", next: "до I −2.00", warnings: [] }],
    ["a gap over a minute", [standard("I", 6000, 12230)], 12230, { met: "", next: "до I −1:02.30", warnings: [] }],
    [
      "a qualifying time not met",
      [standard("мс", 2500, 2700), standard("КВ", 2600, 2700, "MAXIMUM")],
      2700,
      { met: "", next: "до КВ −1.00", warnings: ["не выполнен норматив КВ"] },
    ],
    ["a qualifying time met", [standard("КВ", 2600, 2500, "MAXIMUM")], 2500, { met: "КВ", next: "", warnings: [] }],
    [
      "no time: only qualifying warnings",
      [standard("I", 2800, null), standard("КВ", 2600, null, "MAXIMUM")],
      null,
      { met: "", next: "", warnings: ["не выполнен норматив КВ"] },
    ],
  ])("%s", (_, standards, time, expected) => {
    expect(timeNote(standards, time)).toEqual(expected);
  });

  it("gives nothing without standards, or without a time and a qualifying list", () => {
    expect(timeNote([], 2700)).toBeNull();
    expect(timeNote(ranks(null), null)).toBeNull();
  });

  it("adds limit warnings and keeps one object per text", () => {
    const first = timeNote(ranks(2700), 2700, ["больше 4 стартов на соревнованиях"]);
    expect(first?.warnings).toEqual(["больше 4 стартов на соревнованиях"]);
    expect(timeNote(ranks(2700), 2700, ["больше 4 стартов на соревнованиях"])).toBe(first);
    expect(timeNote([], null, ["больше 2 стартов в сессии"])?.warnings).toEqual(["больше 2 стартов в сессии"]);
  });

  it.each([
    [84, "0.84"],
    [1205, "12.05"],
    [6000, "1:00.00"],
    [6230, "1:02.30"],
  ])("formatGap(%i) = %s", (hundredths, text) => {
    expect(formatGap(hundredths)).toBe(text);
  });
});

const entry = (eventId: string, status?: Entry["status"]): Entry => ({ eventId, entryTime: "NT", status });
const athlete = (id: string, lastName: string, entries: Entry[]): Athlete => ({
  id,
  lastName,
  firstName: "Анна",
  birthDate: "2012-05-01",
  gender: "F",
  entries,
});

function meet(limits: Partial<Pick<Meet, "maxEntriesAthlete">>, clubs: Club[] = []): Meet {
  return {
    name: "Кубок",
    city: "",
    course: "SCM",
    startDate: "2026-12-19",
    ...limits,
    sessions: [
      { id: "s1", number: "1", name: "Утро", date: "2026-12-19", maxEntriesAthlete: 2 },
      { id: "s2", number: "2", name: "Вечер", date: "2026-12-19" },
    ],
    events: [
      { id: "e1", number: "1", sessionId: "s1", gender: "F", distance: 50, stroke: "FREE", maxEntries: 2 },
      { id: "e2", number: "2", sessionId: "s1", gender: "F", distance: 100, stroke: "FREE" },
      { id: "e3", number: "3", sessionId: "s1", gender: "F", distance: 50, stroke: "BACK" },
      { id: "e4", number: "4", sessionId: "s2", gender: "F", distance: 200, stroke: "FREE" },
      { id: "r1", number: "5", sessionId: "s2", gender: "F", distance: 50, stroke: "FREE", relayCount: 4 },
    ],
    clubs,
  } as Meet;
}

describe("clubLimits", () => {
  const anna = athlete("a", "Иванова", [entry("e1"), entry("e2"), entry("e3"), entry("e4"), entry("r1")]);
  const olga = athlete("o", "Орлова", [entry("e1"), entry("e2"), entry("e3", "WDR")]);
  const vera = athlete("v", "Волкова", [entry("e1")]);
  const club: Club = { id: "c", name: "Дельфин", athletes: [anna, olga, vera] };

  it("counts each athlete against the meet and the sessions, and each event against the club", () => {
    const limits = clubLimits(meet({ maxEntriesAthlete: 3 }), club);
    // Relay events and entries that will not swim take no place.
    expect(limitLabel(limits.athletes.get("a")?.meet)).toBe("4 из 3 стартов");
    expect(limitLabel(limits.athletes.get("o")?.meet)).toBe("2 из 3 стартов");
    expect(limitLabel(limits.athletes.get("a")?.sessions.get("s1"))).toBe("3 из 2 стартов");
    expect(limits.athletes.get("a")?.sessions.has("s2")).toBe(false);
    expect(limits.events.get("e1")).toEqual({ count: 3, max: 2 });
    expect(limits.summary).toEqual([
      "Иванова Анна: 4 из 3 стартов на соревнованиях",
      "Иванова Анна, Утро: 3 из 2 стартов",
      "№ 1 · 50 м FREE: 3 из 2 заявок команды",
    ]);
  });

  it.each([
    [
      "a",
      "e1",
      ["больше 3 стартов на соревнованиях", "больше 2 стартов в сессии", "больше 2 заявок команды на дистанции"],
    ],
    ["a", "e4", ["больше 3 стартов на соревнованиях"]],
    ["o", "e2", []],
    ["v", "e1", ["больше 2 заявок команды на дистанции"]],
  ])("warns %s at %s", (athleteId, eventId, warnings) => {
    expect(clubLimits(meet({ maxEntriesAthlete: 3 }), club).at(athleteId, eventId)).toEqual(warnings);
  });

  it("stays silent without limits or within them", () => {
    const within: Club = { id: "c", name: "Дельфин", athletes: [olga, vera] };
    const limits = clubLimits(meet({ maxEntriesAthlete: 0 }), within);
    expect(limits.athletes.get("o")?.meet).toBeUndefined();
    expect(limits.summary).toEqual([]);
    expect(clubLimits(meet({}), undefined).summary).toEqual([]);
  });

  it.each([
    [1, "1 из 1 старта"],
    [4, "0 из 4 стартов"],
    [21, "0 из 21 старта"],
    [11, "0 из 11 стартов"],
  ])("says the limit of %i", (max, text) => {
    expect(limitLabel({ count: max === 1 ? 1 : 0, max })).toBe(text);
  });
});

describe("entryDeadline", () => {
  it.each([
    [undefined, undefined],
    ["1800-01-01", undefined],
    ["", undefined],
    ["2026-12-10", "2026-12-10"],
  ])("%s → %s", (deadline, shown) => {
    expect(entryDeadline({ deadline } as Meet)).toBe(shown);
  });
});

describe("marks on the real invitation through the core", async () => {
  const { loadCore } = await import("../../build/wasm/lenex-core.mjs");
  const core = await loadCore();
  const fixtures = ["../../../shared/fixtures/lenex/", "../../../../shared/fixtures/lenex/"]
    .map((path) => new URL(path, import.meta.url))
    .find((url) => existsSync(url))!;
  const name = "mytishchi-invite.lxf";
  const meet: Meet = await core.openLenexFile({ name, bytes: readFileSync(new URL(name, fixtures)) }, "entries");
  // Event 1: girls' 50 m butterfly; at 12 мс 27.30, кмс 28.45, I 30.95 apply, МС only from 12.
  const fly = meet.events.find((event) => event.number === "1")!;
  const girl = (birthDate: string): Athlete => ({ ...athlete("g", "Соколова", []), birthDate });

  it.each([
    ["2014-07-12", "29.29", { met: "I", next: "до кмс −0.84" }],
    ["2014-07-12", "27.30", { met: "мс", next: "" }],
    ["2015-07-12", "27.30", { met: "кмс", next: "" }],
    ["2014-07-12", "1:00.00", { met: "IIIюн", next: "до IIюн −6.45" }],
    ["2014-07-12", "1:10.00", { met: "", next: "до IIIюн −6.45" }],
  ])("born %s, %s", (birthDate, time, shown) => {
    expect(standardNote(meet, girl(birthDate), fly, time)).toMatchObject({ ...shown, warnings: [] });
  });

  it("gives nothing for NT, and for a swim in another pool or a race the meet does not hold", () => {
    expect(standardNote(meet, girl("2014-07-12"), fly, "NT")).toBeNull();
    const swim = (course: string, distance: number): SwimRecord =>
      ({ course, distance, stroke: "FLY", time: "00:00:29.29" }) as SwimRecord;
    expect(swimNote(meet, girl("2014-07-12"), swim("SCM", 50))).toMatchObject({ met: "I" });
    expect(swimNote(meet, girl("2014-07-12"), swim("LCM", 50))).toBeNull();
    expect(swimNote(meet, girl("2014-07-12"), swim("SCM", 800))).toBeNull();
  });

  it("the invitation's lists win; the team's fill an event that refers to none, and a meet without lists", async () => {
    const team = await core.openTimeStandardsFile({
      name: "mytishchi-standards.lxf",
      bytes: readFileSync(new URL("mytishchi-standards.lxf", fixtures)),
    });
    const anna = girl("2014-07-12");
    const bare = { ...fly, id: "bare", timeStandardRefs: undefined };
    const listless = { ...meet, timeStandardLists: undefined, events: [bare] };
    // Girls' 25 m pool, 50 m butterfly, at 12 in the team's lists: I 30.95, КМС 28.45.
    expect(standardNote(meet, anna, fly, "29.29", [], team)).toMatchObject({ met: "I", next: "до кмс −0.84" });
    expect(standardNote(meet, anna, bare, "29.29", [], team)).toMatchObject({ met: "I", next: "до КМС −0.84" });
    expect(standardNote(listless, anna, bare, "29.29", [], team)).toMatchObject({ met: "I", next: "до КМС −0.84" });
    expect(standardNote(listless, anna, bare, "29.29")).toBeNull();
    // A 50 m pool takes the team's lists for that pool.
    expect(standardNote({ ...listless, course: "LCM" }, anna, bare, "29.29", [], team)?.next).not.toBe("до КМС −0.84");
    const club: Club = {
      id: "c",
      name: "Дельфин",
      athletes: [{ ...anna, entries: [{ eventId: "bare", entryTime: "00:00:29.29" }] }],
    };
    expect(clubNotes(listless, club, team).noteOf(club.athletes[0], club.athletes[0].entries[0])?.met).toBe("I");
    expect(clubNotes(listless, club).noteOf(club.athletes[0], club.athletes[0].entries[0])).toBeNull();
  });
});

describe("a time faster than the world record", () => {
  const meetIn = (course: string) => ({ course, startDate: "2026-12-19", events: [], sessions: [] }) as unknown as Meet;
  const swimmer = (gender: string) => ({ ...athlete("w", "Орлова", []), gender });
  const race = (distance: number, stroke: string, relayCount = 1) =>
    ({
      id: "e",
      number: "1",
      name: "",
      distance,
      stroke,
      gender: "X",
      sessionId: "s",
      relayCount,
    }) as Meet["events"][0];
  const warned = (course: string, gender: string, event: Meet["events"][0], time: string) =>
    standardNote(meetIn(course), swimmer(gender), event, time)?.warnings.includes(fasterThanRecord) ?? false;

  it.each([
    ["a typing slip on 50 m butterfly", "SCM", "F", race(50, "FLY"), "3.50", true],
    ["just under the short-course record", "SCM", "F", race(50, "FLY"), "23.90", true],
    ["the record itself", "SCM", "F", race(50, "FLY"), "23.94", false],
    ["the long-course record is slower", "LCM", "F", race(50, "FLY"), "24.00", true],
    ["a man's time against the men's record", "LCM", "M", race(100, "FREE"), "46.50", false],
    ["a woman's time under the women's record", "LCM", "F", race(100, "FREE"), "46.50", true],
    ["1500 m freestyle", "LCM", "M", race(1500, "FREE"), "14:20.00", true],
    ["a distance without a record", "SCM", "F", race(25, "FREE"), "5.00", false],
    ["a relay", "SCM", "F", race(50, "FREE", 4), "10.00", false],
    ["no time", "SCM", "F", race(50, "FREE"), "NT", false],
  ])("%s", (_, course, gender, event, time, expected) => {
    expect(warned(course, gender, event, time)).toBe(expected);
  });
});
