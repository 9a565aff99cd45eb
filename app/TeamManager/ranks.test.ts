// The team's rank lists: reading them from files without a meet, keeping them by file, and the
// ranks and gaps of swims against the real lists through the core.
import { existsSync, readFileSync } from "node:fs";
import { describe, expect, it, vi } from "vitest";
import { loadCore } from "../../build/wasm/lenex-core.mjs";
import type { Athlete, SwimRecord, TimeStandardList } from "../core/index.ts";
import { swimEventKey } from "../draft/bestTimes.ts";
import { axisTime, chartData, dateTicks } from "./chart.ts";
import { highestRank, highestRankLabel, rankNote, rankOrder, rankText } from "./ranks.ts";
import { listKey, removeStandardSetPrompt, standardsChange, withStandardSet } from "./standardSets.ts";
import type { TeamDatabase } from "./store.ts";
import { testAthlete, testSwim } from "./testRecords.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

const core = await loadCore();
const fixtures = ["../../../shared/fixtures/lenex/", "../../../../shared/fixtures/lenex/"]
  .map((path) => new URL(path, import.meta.url))
  .find((url) => existsSync(url))!;
const fileOf = (name: string) => ({ name, bytes: readFileSync(new URL(name, fixtures)) });
const lists = await core.openTimeStandardsFile(fileOf("mytishchi-standards.lxf"));

describe("reading rank lists", () => {
  it("reads every list of the file without a meet, with its name, code, pool, gender and ages", () => {
    expect(lists).toHaveLength(36);
    expect(lists[0]).toMatchObject({ name: "Норматив I разряд", code: "I", course: "SCM", gender: "F", minAge: 9 });
    expect(lists[0].maxAge).toBeUndefined();
    expect(new Set(lists.map(listKey)).size).toBe(36);
  });

  it.each([["example-records.lxf", "В файле нет нормативов, которые можно загрузить."]])(
    "refuses %s with one sentence",
    async (name, sentence) => {
      await expect(core.openTimeStandardsFile(fileOf(name))).rejects.toThrow(sentence);
    },
  );

  it("refuses a document without lists, and text that is not LENEX, with the reader's sentences", async () => {
    const file = (text: string) => ({ name: "lists.lef", bytes: new TextEncoder().encode(text) });
    await expect(core.openTimeStandardsFile(file('<?xml version="1.0"?><LENEX version="3.0"/>'))).rejects.toThrow(
      "В файле нет нормативов, которые можно загрузить.",
    );
    await expect(core.openTimeStandardsFile(file("фамилия;имя"))).rejects.toThrow(/LENEX|XML/);
  });

  it("keeps the lists of a file that has a meet too", async () => {
    const invitation = await core.openTimeStandardsFile(fileOf("mytishchi-invite.lxf"));
    expect(invitation.length).toBeGreaterThan(0);
    expect(invitation.map((list) => list.id)).toEqual(
      (await core.openLenexFile(fileOf("mytishchi-invite.lxf"), "entries")).timeStandardLists!.map((list) => list.id),
    );
  });
});

describe("keeping lists by file", () => {
  const base: TeamDatabase = { revision: 4, clubs: [] };
  let serial = 0;
  const id = () => `set-${++serial}`;
  const at = () => new Date("2026-01-10T10:00:00Z");
  const [first, second, third] = lists;

  it.each([
    ["a first file", [], "a.lxf", [first, second], [["a.lxf", 2]]],
    [
      "the same file again: replaced in its place",
      [
        ["a.lxf", [first]],
        ["b.lxf", [third]],
      ],
      "a.lxf",
      [first, second],
      [
        ["a.lxf", 2],
        ["b.lxf", 1],
      ],
    ],
    [
      "the same lists under another name: they move",
      [["a.lxf", [first, second]]],
      "c.lxf",
      [second],
      [
        ["a.lxf", 1],
        ["c.lxf", 1],
      ],
    ],
    ["a set left empty goes", [["a.lxf", [first]]], "c.lxf", [first, second], [["c.lxf", 2]]],
    ["a list repeated in the file counts once", [], "a.lxf", [first, { ...first, id: "other" }], [["a.lxf", 1]]],
  ] as [string, [string, TimeStandardList[]][], string, TimeStandardList[], [string, number][]][])(
    "%s",
    (_, before, file, read, after) => {
      const database = {
        ...base,
        standards: before.map(([name, kept]) => ({
          id: id(),
          file: name,
          importedAt: "2025-12-01T00:00:00Z",
          lists: kept,
        })),
      };
      const next = withStandardSet(database, file, read, id, at);
      expect(next.standards!.map((set) => [set.file, set.lists.length])).toEqual(after);
      expect(next.revision).toBe(4);
      expect(database.standards.map((set) => set.lists.length)).toEqual(before.map(([, kept]) => kept.length));
    },
  );

  it("a record stored before rank lists reads as one without them, and the notice counts the file's lists", () => {
    const change = standardsChange(base, "mytishchi-standards.lxf", lists, "c1");
    expect(change).toMatchObject({ notice: "Нормативы загружены · 36 списков", kind: "write", clubId: "c1" });
    const prompt = removeStandardSetPrompt(change.database, change.database.standards![0]);
    expect(prompt).toMatchObject({
      title: "Удалить нормативы «mytishchi-standards.lxf»?",
      standards: [],
      reset: false,
    });
    expect(prompt.clubs).toBe(change.database.clubs);
  });
});

// A boy born in 2011; boys' 25 m pool 100 m freestyle: I 56.70, II 1:03.10, III 1:10.60, Iю 1:23.10 (from 8),
// КМС 53.30 (from 10), МС 50.00 (from 12).
const boy = testAthlete({ gender: "M", birthDate: "2011-03-14" });
const free = (time: string, fields: Partial<SwimRecord> = {}) =>
  testSwim({ distance: 100, stroke: "FREE", label: "100 м — Вольный стиль", date: "2026-03-29", time, ...fields });

describe("the rank of a swim and the gap to the next", () => {
  it.each([
    ["between two ranks", free("00:58.90"), "II · до I −2.20"],
    ["equal to a standard meets it", free("01:03.10"), "II · до I −6.40"],
    ["the fastest met", free("00:46.00"), "МСМК"],
    ["under every rank: the slowest is next", free("02:10.00"), "до IIIю −6.90"],
    ["a minute and more of gap", free("03:10.00"), "до IIIю −1:06.90"],
    ["a 50 m pool takes its own lists (I 58.30)", free("00:58.90", { course: "LCM" }), "II · до I −0.60"],
    ["too young for МС at 11", free("00:49.99", { date: "2022-05-01" }), "КМС"],
    ["disqualified", free("00:50.00", { status: "DSQ" }), ""],
    ["no time", free("NT", { status: "DNS" }), ""],
    ["a stroke the lists do not know", free("00:58.90", { stroke: "UNKNOWN" }), ""],
    ["a race without lists", free("00:58.90", { distance: 25 }), ""],
  ])("%s", (_, swim, shown) => {
    expect(rankText(rankNote(boy, swim, lists))).toBe(shown);
  });

  it("orders the ranks from the highest down by their standards", () => {
    expect([...rankOrder(lists).keys()]).toEqual(["МСМК", "МС", "КМС", "I", "II", "III", "Iю", "IIю", "IIIю"]);
  });

  it("the highest rank is the one first met: the earliest swim, a later equal one does not move it", () => {
    const athlete: Athlete = {
      ...boy,
      swims: [
        free("00:58.50", { date: "2026-05-17", meet: "Кубок" }),
        free("01:09.00", { date: "2025-10-05", meet: "Открытие" }),
        free("00:59.00", { date: "2026-03-29", meet: "Весна" }),
        free("00:55.00", { date: "2026-06-01", meet: "Финал", status: "DSQ" }),
        testSwim({ distance: 50, stroke: "BACK", date: "2026-01-15", time: "01:00.00" }),
      ],
    };
    expect(highestRank(athlete, lists)).toMatchObject({ label: "II", swim: { meet: "Весна" } });
    expect(highestRankLabel({ ...boy, swims: [free("NT", { status: "DNS" })] }, lists)).toBeNull();
    expect(highestRankLabel(athlete, [])).toBeNull();
  });
});

describe("the progress chart of a race", () => {
  const athlete: Athlete = {
    ...boy,
    swims: [
      free("00:58.90", { date: "2026-05-17" }),
      free("01:10.80", { date: "2025-10-05" }),
      free("NT", { date: "2026-02-22", status: "DNS" }),
      free("00:57.00", { date: "2026-04-01", status: "DSQ" }),
      free("01:02.95", { date: "2026-03-29" }),
      testSwim({ distance: 50, stroke: "BACK", date: "2026-01-15", time: "00:40.00" }),
    ],
  };

  it("the race's swims with a time by date, how many were left out, and the ranks around them", () => {
    const chart = chartData(athlete, null, lists)!;
    expect(chart.race.label).toBe("100 м — Вольный стиль, бассейн 25 м");
    expect(chart.points.map((point) => [point.swim.date, point.rank])).toEqual([
      ["2025-10-05", "Iю · до III −0.20"],
      ["2026-03-29", "II · до I −6.25"],
      ["2026-05-17", "II · до I −2.20"],
    ]);
    expect(chart.leftOut).toBe(2);
    // Within the times shown II and III; above the best, the next rank up.
    expect(chart.lines.map((line) => [line.label, line.time])).toEqual([
      ["I", "00:00:56.70"],
      ["II", "00:01:03.10"],
      ["III", "00:01:10.60"],
    ]);
  });

  it("another race when chosen; no lines without lists; no chart without swims", () => {
    expect(chartData(athlete, swimEventKey(athlete.swims![5]), lists)?.race.label ?? "").toMatch(/^50 м/);
    expect(chartData(athlete, null, [])!.lines).toEqual([]);
    expect(chartData({ ...boy, swims: [] }, null, lists)).toBeNull();
  });

  it.each([
    [3421, "34.21"],
    [6530, "1:05.30"],
    [60000, "10:00.00"],
  ])("the axis writes %i as %s", (hundredths, text) => {
    expect(axisTime(hundredths)).toBe(text);
  });

  it("date ticks: every date when few, the first and the last among some when many", () => {
    const points = chartData(athlete, null, lists)!.points;
    expect(dateTicks(points).map((tick) => tick.text)).toEqual(["05.10.2025", "29.03.2026", "17.05.2026"]);
    expect(dateTicks(points, 2, true).map((tick) => tick.text)).toEqual(["05.10.25", "17.05.26"]);
  });
});
