// Best times from swim histories: validity, race kind, pool course and the padded time order.
import { describe, expect, it } from "vitest";
import type { SwimRecord } from "../core/index.ts";
import { bestEntryTime, bestSwims, bestTimesTable } from "./bestTimes.ts";

function swim(time: string, distance = 50, stroke = "FREE", course = "SCM", status = "", meet = ""): SwimRecord {
  return { meet, city: "", start: "", date: "", course, event: "", distance, stroke, label: "", time, status };
}

const spring = swim("00:35.10", 50, "FREE", "SCM", "", "весна");
const autumn = swim("00:34.21", 50, "FREE", "SCM", "", "осень");

describe("bestSwims", () => {
  it.each([
    ["the faster of two", [spring, autumn], ["осень"]],
    [
      "the earlier of two equal times",
      [swim("01:05.00", 100, "BACK", "LCM", "", "a"), swim("01:05.00", 100, "BACK", "LCM", "", "b")],
      ["a"],
    ],
    ["a faster disqualified swim never", [spring, swim("00:30.00", 50, "FREE", "SCM", "DSQ", "dsq")], ["весна"]],
    [
      "an EXH or OFFICIAL swim",
      [swim("00:40.00", 50, "FREE", "SCM", "OFFICIAL", "o"), swim("00:33.00", 50, "FREE", "SCM", "EXH", "x")],
      ["x"],
    ],
    ["no swim without a time", [swim("NT", 50, "FREE", "SCM", "", "nt")], []],
    ["one per course", [spring, swim("00:36.00", 50, "FREE", "LCM", "", "long")], ["весна", "long"]],
    [
      "one per race of no known stroke, told apart by the label",
      [
        { ...swim("00:40.00", 50, "UNKNOWN", "SCM", "", "back kick"), label: "50 м ноги на спине" },
        { ...swim("00:45.00", 50, "UNKNOWN", "SCM", "", "breast kick"), label: "50 м ноги брасс" },
        { ...swim("00:39.00", 50, "UNKNOWN", "SCM", "", "back kick again"), label: "50 м ноги на спине" },
      ],
      ["back kick again", "breast kick"],
    ],
    [
      "three minute digits after two",
      [swim("100:00.00", 1500, "FREE", "SCM", "", "slow"), swim("99:59.99", 1500, "FREE", "SCM", "", "fast")],
      ["fast"],
    ],
    [
      "two minute digits before three",
      [swim("99:59.99", 1500, "FREE", "SCM", "", "fast"), swim("100:00.00", 1500, "FREE", "SCM", "", "slow")],
      ["fast"],
    ],
  ])("keeps %s", (_what, swims, kept) => {
    expect(bestSwims(swims).map((s) => s.meet)).toEqual(kept);
  });

  it("yields the kinds in the order they first received a valid swim", () => {
    const swims = [
      swim("NT", 200, "FLY"),
      swim("01:10.00", 100, "BACK"),
      spring,
      swim("01:09.00", 100, "BACK"),
      swim("02:40.00", 200, "FLY"),
    ];
    expect(bestSwims(swims).map((s) => `${s.distance} ${s.time}`)).toEqual([
      "100 01:09.00",
      "50 00:35.10",
      "200 02:40.00",
    ]);
  });
});

describe("bestTimesTable", () => {
  it("has one row per race kind ever swum, sorted by distance, stroke and course", () => {
    const swims = [
      swim("02:40.00", 200, "FLY"),
      swim("NT", 100, "BACK", "SCM", "DNS", "dns"),
      swim("00:30.00", 50, "FREE", "SCM", "DSQ", "dsq"),
      spring,
      swim("00:36.00", 50, "FREE", "LCM"),
      swim("01:00.00", 100, "BREAST", "SCM", "DSQ"),
      swim("NT", 100, "BACK", "SCM", "", "empty status"),
    ];
    expect(bestTimesTable(swims).map((s) => [s.distance, s.stroke, s.course, s.time, s.meet])).toEqual([
      [50, "FREE", "LCM", "00:36.00", ""],
      [50, "FREE", "SCM", "00:35.10", "весна"],
      [100, "BACK", "SCM", "NT", "empty status"],
      [100, "BREAST", "SCM", "01:00.00", ""],
      [200, "FLY", "SCM", "02:40.00", ""],
    ]);
  });
});

describe("bestEntryTime", () => {
  const freestyle50 = { distance: 50, stroke: "FREE" };
  const swimmer = { swims: [spring, autumn] };
  it.each([
    [swimmer, freestyle50, "SCM", "00:34.21"],
    [swimmer, freestyle50, "LCM", "NT"],
    [swimmer, freestyle50, "", "NT"],
    [swimmer, { distance: 100, stroke: "FREE" }, "SCM", "NT"],
    [swimmer, { distance: 50, stroke: "BACK" }, "SCM", "NT"],
    // A fin-swimming time is no time of a swimming race, nor a race of no known stroke any race.
    [{ swims: [swim("00:20.00", 50, "SURFACE")] }, freestyle50, "SCM", "NT"],
    [{ swims: [swim("00:20.00", 50, "SURFACE")] }, { distance: 50, stroke: "SURFACE" }, "SCM", "00:20.00"],
    [{ swims: [swim("00:40.00", 50, "UNKNOWN")] }, { distance: 50, stroke: "UNKNOWN" }, "SCM", "NT"],
    [{}, freestyle50, "SCM", "NT"],
  ])("for %j on %j in course %j is %j", (athlete, event, course, time) => {
    expect(bestEntryTime(athlete, event, course)).toBe(time);
  });
});
