// Relay teams in the draft: adding, places, moves, reserves, removal, statuses; the suggested time.
import { describe, expect, it } from "vitest";
import type { Athlete, Club, Event, Meet, RelayTeam, SwimRecord } from "../core/index.ts";
import { testSwim } from "../TeamManager/testRecords.ts";
import {
  changeRelays,
  eventTeams,
  legStrokes,
  relayEntryCount,
  relayStatusOf,
  relayTeam,
  suggestedRelayTime,
  teamLineUp,
  withoutRelaySwimmer,
  type RelayChange,
} from "./relays.ts";

const relay = (id: string, gender: string, stroke = "FREE"): Event => ({
  id,
  number: id,
  name: "",
  distance: 50,
  stroke,
  gender,
  sessionId: "s1",
  relayCount: 4,
});
const single: Event = { ...relay("ind", "F"), relayCount: 1 };

const team = (number: number, eventId: string, positions: [number, string][]) =>
  relayTeam(number, "F", [
    { eventId, entryTime: "NT", positions: positions.map(([n, athleteId]) => ({ number: n, athleteId })) },
  ]);

function meet(relays?: RelayTeam[]): Meet {
  const club: Club = { id: "c1", name: "Дельфин", athletes: [], relays };
  return {
    name: "Кубок",
    city: "",
    startDate: "",
    endDate: "",
    course: "SCM",
    sessions: [],
    events: [relay("r", "F"), relay("mix", "X"), relay("boys", "M"), single],
    clubs: [club, { id: "c2", name: "Волна", athletes: [], relays: [team(1, "r", [[1, "w"]])] }],
  };
}

const relaysOf = (draft: Meet) => draft.clubs[0].relays ?? [];
const at = (teamIndex: number, eventId = "r") => ({ teamIndex, eventId });

describe("relay changes", () => {
  it("adds teams with the club's next number and the event's gender", () => {
    let draft = changeRelays(meet(), "c1", { kind: "add", eventId: "r" });
    draft = changeRelays(draft, "c1", { kind: "add", eventId: "r" });
    draft = changeRelays(draft, "c1", { kind: "add", eventId: "mix" });
    draft = changeRelays(draft, "c1", { kind: "add", eventId: "boys" });
    expect(relaysOf(draft).map((t) => [t.number, t.gender, t.entries[0].eventId])).toEqual([
      [1, "F", "r"],
      [2, "F", "r"],
      [3, "X", "mix"],
      [4, "M", "boys"],
    ]);
    expect(relaysOf(draft)[0]).toEqual(team(1, "r", []));
    expect(draft.clubs[1].relays).toEqual([team(1, "r", [[1, "w"]])]);
  });

  const lineUp = (positions: [number, string][]) => meet([team(1, "r", positions)]);
  const cases: { name: string; from: [number, string][]; change: RelayChange; to: [number, string][] | "same" }[] = [
    { name: "a leg chosen", from: [], change: { kind: "leg", ...at(0), leg: 2, athleteId: "b" }, to: [[2, "b"]] },
    {
      name: "a leg replaced, written in leg order before the reserves",
      from: [
        [-1, "r1"],
        [3, "c"],
        [1, "a"],
      ],
      change: { kind: "leg", ...at(0), leg: 3, athleteId: "d" },
      to: [
        [1, "a"],
        [3, "d"],
        [-1, "r1"],
      ],
    },
    { name: "a leg cleared", from: [[1, "a"]], change: { kind: "leg", ...at(0), leg: 1, athleteId: "" }, to: [] },
    { name: "no leg 5 of four", from: [], change: { kind: "leg", ...at(0), leg: 5, athleteId: "a" }, to: "same" },
    {
      name: "moved up",
      from: [
        [1, "a"],
        [2, "b"],
      ],
      change: { kind: "move", ...at(0), leg: 2, by: -1 },
      to: [
        [1, "b"],
        [2, "a"],
      ],
    },
    {
      name: "moved down onto an empty leg",
      from: [[3, "c"]],
      change: { kind: "move", ...at(0), leg: 3, by: 1 },
      to: [[4, "c"]],
    },
    {
      name: "leg 1 does not move up",
      from: [[1, "a"]],
      change: { kind: "move", ...at(0), leg: 1, by: -1 },
      to: "same",
    },
    {
      name: "leg 4 does not move down",
      from: [[4, "a"]],
      change: { kind: "move", ...at(0), leg: 4, by: 1 },
      to: "same",
    },
    {
      name: "a reserve added after the others",
      from: [[-1, "r1"]],
      change: { kind: "reserve", ...at(0), reserve: 1, athleteId: "r2" },
      to: [
        [-1, "r1"],
        [-1, "r2"],
      ],
    },
    {
      name: "a reserve removed",
      from: [
        [-1, "r1"],
        [-1, "r2"],
      ],
      change: { kind: "reserve", ...at(0), reserve: 0, athleteId: "" },
      to: [[-1, "r2"]],
    },
    {
      name: "no reserve beyond the next",
      from: [],
      change: { kind: "reserve", ...at(0), reserve: 2, athleteId: "r" },
      to: "same",
    },
    { name: "another team", from: [], change: { kind: "leg", ...at(3), leg: 1, athleteId: "a" }, to: "same" },
    {
      name: "an event without the team",
      from: [],
      change: { kind: "leg", ...at(0, "mix"), leg: 1, athleteId: "a" },
      to: "same",
    },
    {
      name: "an individual event",
      from: [],
      change: { kind: "add", eventId: "ind" },
      to: "same",
    },
  ];
  it.each(cases)("positions: $name", ({ from, change, to }) => {
    const before = lineUp(from);
    const after = changeRelays(before, "c1", change);
    if (to === "same") expect(after).toBe(before);
    else
      expect(relaysOf(after)[0].entries[0].positions).toEqual(to.map(([number, athleteId]) => ({ number, athleteId })));
    expect(after.clubs[1]).toBe(before.clubs[1]);
  });

  it("reads the line-up with empty legs", () => {
    const { legs, reserves } = teamLineUp(
      lineUp([
        [-1, "r"],
        [2, "b"],
      ]).clubs[0].relays![0].entries[0],
      4,
    );
    expect(legs).toEqual([undefined, "b", undefined, undefined]);
    expect(reserves).toEqual(["r"]);
  });

  it("removes the team's entry, and the team once it has none", () => {
    const twoEvents = team(1, "r", [[1, "a"]]);
    twoEvents.entries.push({ eventId: "mix", entryTime: "1:00.00", positions: [] });
    const before = meet([twoEvents, team(2, "r", [])]);
    const once = changeRelays(before, "c1", { kind: "remove", ...at(0) });
    expect(relaysOf(once).map((t) => t.entries.map((e) => e.eventId))).toEqual([["mix"], ["r"]]);
    const twice = changeRelays(once, "c1", { kind: "remove", ...at(1) });
    expect(relaysOf(twice).map((t) => t.number)).toEqual([1]);
    expect(eventTeams(twice.clubs[0], "r")).toEqual([]);
    expect(relayEntryCount(twice.clubs[0])).toBe(1);
  });

  it("only removes a team a file entered on an individual event", () => {
    const stray = meet([team(1, "ind", [[1, "a"]])]);
    expect(changeRelays(stray, "c1", { kind: "add", eventId: "ind" })).toBe(stray);
    expect(changeRelays(stray, "c1", { kind: "leg", ...at(0, "ind"), leg: 1, athleteId: "b" })).toBe(stray);
    expect(relaysOf(changeRelays(stray, "c1", { kind: "remove", ...at(0, "ind") }))).toEqual([]);
  });

  it("sets the time and the status; X is the status EXH", () => {
    let draft = changeRelays(meet([team(1, "r", [])]), "c1", { kind: "time", ...at(0), entryTime: "2:10.50" });
    draft = changeRelays(draft, "c1", { kind: "status", ...at(0), value: "X" });
    expect(relaysOf(draft)[0].entries[0]).toMatchObject({ entryTime: "2:10.50", status: "EXH" });
    expect(relayStatusOf(relaysOf(draft)[0].entries[0])).toBe("X");
    draft = changeRelays(draft, "c1", { kind: "status", ...at(0), value: "normal" });
    expect(relaysOf(draft)[0].entries[0]).not.toHaveProperty("status");
    draft = changeRelays(draft, "c1", { kind: "status", ...at(0), value: "WDR" });
    expect(relayStatusOf(relaysOf(draft)[0].entries[0])).toBe("WDR");
  });

  it("takes a deleted athlete out of every team", () => {
    const club = meet([
      team(1, "r", [
        [1, "a"],
        [2, "b"],
        [-1, "a"],
      ]),
      team(2, "r", [[1, "c"]]),
    ]).clubs[0];
    expect(withoutRelaySwimmer(club, "a").relays!.map((t) => t.entries[0].positions)).toEqual([
      [{ number: 2, athleteId: "b" }],
      [{ number: 1, athleteId: "c" }],
    ]);
    expect(withoutRelaySwimmer(club, "z")).toBe(club);
  });
});

describe("the suggested relay time", () => {
  const swim = (stroke: string, time: string, more: Partial<SwimRecord> = {}) => testSwim({ stroke, time, ...more });
  const swimmer = (...swims: SwimRecord[]): Pick<Athlete, "swims"> => ({ swims });
  const free = (time: string) => swimmer(swim("FREE", time));
  const all = swimmer(
    swim("BACK", "00:40.00"),
    swim("BREAST", "00:45.00"),
    swim("FLY", "00:35.00"),
    swim("FREE", "00:30.00"),
    swim("MEDLEY", "01:10.00"),
  );

  const cases: {
    name: string;
    event: Pick<Event, "distance" | "stroke" | "relayCount">;
    legs: (Pick<Athlete, "swims"> | undefined)[];
    course?: string;
    sum: string | undefined;
  }[] = [
    {
      name: "freestyle, over a minute",
      event: relay("r", "F"),
      legs: [free("00:35.10"), free("00:34.95"), free("00:30.00"), free("00:40.05")],
      sum: "02:20.10",
    },
    {
      name: "the best of several swims",
      event: relay("r", "F"),
      legs: [swimmer(swim("FREE", "00:36.00"), swim("FREE", "00:35.00")), all, all, all],
      sum: "02:05.00",
    },
    {
      name: "medley: back, breast, fly, free by leg",
      event: relay("r", "F", "MEDLEY"),
      legs: [all, all, all, all],
      sum: "02:30.00",
    },
    {
      name: "medley takes each leg's own stroke only",
      event: relay("r", "F", "MEDLEY"),
      legs: [free("00:30.00"), all, all, all],
      sum: undefined,
    },
    {
      name: "IM relay: a medley per leg",
      event: { ...relay("r", "F", "IMRELAY"), distance: 50 },
      legs: [all, all, all, all],
      sum: "04:40.00",
    },
    { name: "an empty leg", event: relay("r", "F"), legs: [all, all, all, undefined], sum: undefined },
    {
      name: "a swimmer without a time for the stroke",
      event: relay("r", "F", "BREAST"),
      legs: [all, all, all, free("00:30.00")],
      sum: undefined,
    },
    {
      name: "a swim over another distance",
      event: relay("r", "F"),
      legs: [all, all, all, swimmer(swim("FREE", "01:05.00", { distance: 100 }))],
      sum: undefined,
    },
    {
      name: "a swim in the other pool",
      event: relay("r", "F"),
      legs: [all, all, all, swimmer(swim("FREE", "00:29.00", { course: "LCM" }))],
      sum: undefined,
    },
    {
      name: "a disqualified swim",
      event: relay("r", "F"),
      legs: [all, all, all, swimmer(swim("FREE", "00:29.00", { status: "DSQ" }))],
      sum: undefined,
    },
    { name: "a meet without a course", event: relay("r", "F"), legs: [all, all, all, all], course: "", sum: undefined },
  ];
  it.each(cases)("$name", ({ event, legs, course, sum }) => {
    expect(suggestedRelayTime({ course: course ?? "SCM" }, event, legs)).toBe(sum);
  });

  it("has leg strokes for a medley of four only", () => {
    expect(legStrokes(relay("r", "F", "MEDLEY"))).toEqual(["BACK", "BREAST", "FLY", "FREE"]);
    expect(legStrokes({ stroke: "MEDLEY", relayCount: 3 })).toBeUndefined();
    expect(legStrokes({ stroke: "BACK", relayCount: 2 })).toEqual(["BACK", "BACK"]);
  });
});
