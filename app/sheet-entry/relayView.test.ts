// What the relay controls offer, with the core's reasons; the relay places of the by-athlete mode.
import { describe, expect, it, vi } from "vitest";
import { readLenex, type Athlete, type Club, type Meet } from "../core/index.ts";
import { testSwim } from "../TeamManager/testRecords.ts";
import type { AthleteGroup } from "./programme.ts";
import { relayTeam } from "./relays.ts";
import { athleteRelayPlaces, relayEventView, withRelaySessions } from "./relayView.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

const invitation = `<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0"><MEETS><MEET name="Кубок" city="Тула" course="SCM"><AGEDATE type="YEAR" value="2026-12-31"/>
<SESSIONS><SESSION number="1" date="2026-12-19"><EVENTS>
<EVENT eventid="1" number="1" gender="F"><SWIMSTYLE distance="50" stroke="FREE"/></EVENT>
<EVENT eventid="2" number="2" gender="F"><SWIMSTYLE distance="50" stroke="FREE" relaycount="4"/></EVENT>
</EVENTS></SESSION><SESSION number="2" date="2026-12-20"><EVENTS>
<EVENT eventid="3" number="3" gender="X"><SWIMSTYLE distance="50" stroke="MEDLEY" relaycount="4"/></EVENT>
</EVENTS></SESSION></SESSIONS></MEET></MEETS></LENEX>`;

const swim = (stroke: string, time: string) => testSwim({ stroke, time });
const girl = (id: string, time?: string): Athlete => ({
  id,
  lastName: `Пловцова-${id}`,
  firstName: "Анна",
  birthDate: "2013-03-01",
  gender: "F",
  entries: [],
  ...(time && { swims: [swim("FREE", time)] }),
});
const boy: Athlete = { ...girl("m"), lastName: "Пловцов", gender: "M" };
const athletes = [
  girl("a", "00:30.00"),
  girl("b", "00:31.00"),
  girl("c", "00:32.00"),
  girl("d", "00:33.00"),
  girl("e"),
  boy,
];
const legs = (ids: string[], reserves: string[] = []) => [
  ...ids.map((athleteId, i) => ({ number: i + 1, athleteId })),
  ...reserves.map((athleteId) => ({ number: -1, athleteId })),
];
const club: Club = {
  id: "c",
  name: "Дельфин",
  athletes,
  relays: [
    relayTeam(1, "F", [{ eventId: "2", entryTime: "NT", positions: legs(["a", "b", "c", "d"]) }]),
    relayTeam(2, "F", [{ eventId: "2", entryTime: "NT", positions: legs([], ["e"]) }]),
    relayTeam(3, "X", [
      {
        eventId: "3",
        entryTime: "NT",
        positions: [
          { number: 1, athleteId: "m" },
          { number: 3, athleteId: "a" },
        ],
      },
    ]),
  ],
};
const meet: Meet = { ...readLenex(invitation, "entries"), clubs: [club] };
const event = (id: string) => meet.events.find((e) => e.id === id)!;

describe("the relay teams of an event", () => {
  const [first, second] = relayEventView(meet, club, event("2")).teams;
  const reasons = (slot: { candidates: readonly { athlete: Athlete; reason: string | null }[] }) =>
    Object.fromEntries(slot.candidates.map(({ athlete, reason }) => [athlete.id, reason]));

  it("offers for a leg its own swimmer, not the team's others, not another team's, not the other gender", () => {
    expect(reasons(first.legs[1])).toEqual({
      a: "Уже в этой команде.",
      b: null,
      c: "Уже в этой команде.",
      d: "Уже в этой команде.",
      e: expect.stringContaining("уже заявлен в эстафете №2"),
      m: expect.stringContaining("не подходит команде по полу"),
    });
    expect(reasons(second.legs[0])).toMatchObject({ a: expect.stringContaining("№1"), e: "Уже в этой команде." });
    expect(reasons(second.reserves[0])).toMatchObject({ e: null });
    expect(reasons(second.newReserve)).toMatchObject({ e: "Уже в этой команде." });
    expect([first.swimmers, second.swimmers]).toEqual([4, 1]);
  });

  it("suggests the sum of the legs' best times until the entry holds it", () => {
    expect(first.suggestion).toEqual({ time: "02:06.00", label: "2:06.00" });
    expect(second.suggestion).toBeUndefined();
    const taken = {
      ...club,
      relays: [relayTeam(1, "F", [{ eventId: "2", entryTime: "2:06.00", positions: legs(["a", "b", "c", "d"]) }])],
    };
    expect(relayEventView({ ...meet, clubs: [taken] }, taken, event("2")).teams[0].suggestion).toBeUndefined();
  });

  it("shows on each card what the export would refuse in that team, as it is built", () => {
    expect(first.problems).toEqual([]);
    expect(second.problems).toEqual(["Этапов заполнено: 0 из 4."]);
    // Ages 13 to 16, each in a group of the event, but not all in one.
    const grouped: Meet = {
      ...meet,
      events: meet.events.map((e) =>
        e.id === "2"
          ? {
              ...e,
              ageGroups: [
                { id: "g1", minAge: 11, maxAge: 14 },
                { id: "g2", minAge: 15, maxAge: 18 },
              ],
            }
          : e,
      ),
    };
    const older = ["a", "b", "c"].map((id) => ({ ...athletes.find((a) => a.id === id)! }));
    const teen = { ...girl("t"), birthDate: "2010-05-05" };
    const mixed: Club = {
      ...club,
      athletes: [...older, teen],
      relays: [
        relayTeam(1, "F", [{ eventId: "2", entryTime: "NT", positions: legs(["a", "b", "c", "t"]) }]),
        relayTeam(1, "F", [{ eventId: "2", entryTime: "NT", positions: legs(["a"]) }]),
      ],
    };
    const teams = relayEventView({ ...grouped, clubs: [mixed] }, mixed, grouped.events[1]).teams;
    expect(teams.map((t) => t.problems)).toEqual([
      ["У клуба Дельфин две эстафетные команды №1.", "Команда вне возрастных групп дистанции."],
      ["У клуба Дельфин две эстафетные команды №1.", "Этапов заполнено: 1 из 4."],
    ]);
  });

  it("has no teams without a club", () => {
    expect(relayEventView(meet, undefined, event("2")).teams).toEqual([]);
  });
});

describe("the relay places of an athlete", () => {
  it("lists legs and reserves by session, and adds the sessions it has no card in", () => {
    const places = athleteRelayPlaces(club, athletes[0], meet.events);
    expect(
      [...places].map(([sessionId, list]) => [sessionId, list.map((p) => [p.event.id, p.teamNumber, p.leg])]),
    ).toEqual([
      [meet.events[1].sessionId, [["2", 1, 1]]],
      [meet.events[2].sessionId, [["3", 3, 3]]],
    ]);
    expect(athleteRelayPlaces(club, athletes[4], meet.events).get(meet.events[1].sessionId)![0].leg).toBe(-1);
    const first: AthleteGroup = {
      session: meet.sessions[0],
      sessionId: meet.sessions[0].id,
      label: "1",
      cards: [],
      entered: 0,
    };
    const groups = withRelaySessions(meet, meet.events, [first], places);
    expect(groups.map((g) => [g.sessionId, g.cards.length])).toEqual([
      [meet.sessions[0].id, 0],
      [meet.sessions[1].id, 0],
    ]);
    expect(groups[0]).toBe(first);
    const none = [first];
    expect(withRelaySessions(meet, meet.events, none, new Map())).toBe(none);
  });
});
