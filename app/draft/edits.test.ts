import { describe, expect, it } from "vitest";
import type { Athlete, Club, Event, Meet } from "../core/index.ts";
import { applyEdits, diffDrafts } from "./edits.ts";
import { emptyDraft } from "./store.ts";

const event = (id: string, relayCount?: number): Event => ({
  id,
  number: id,
  name: relayCount ? "4 × 50 м вольный стиль" : "50 м вольный стиль",
  distance: 50,
  stroke: "FREE",
  gender: "X",
  sessionId: "s",
  ...(relayCount && { relayCount }),
});
const person = (id: string, entries: Athlete["entries"] = []): Athlete => ({
  id,
  lastName: `Фамилия ${id}`,
  firstName: "Имя",
  birthDate: "2012-01-01",
  gender: "F",
  entries,
});
const team = (number: number, athleteId: string) => ({
  number,
  gender: "X",
  ageMin: -1,
  ageMax: -1,
  ageTotalMin: -1,
  ageTotalMax: -1,
  entries: [{ eventId: "3", entryTime: "NT", positions: [{ number: 1, athleteId }] }],
});

const base: Meet = {
  ...emptyDraft(),
  name: "Кубок",
  events: [event("1"), event("2"), event("3", 4)],
  clubs: [
    {
      id: "c",
      name: "Дельфин",
      athletes: [person("x", [{ eventId: "1", entryTime: "00:41.50" }]), person("y")],
      relays: [team(1, "x")],
    },
    { id: "d", name: "Нептун", athletes: [person("z")] },
  ],
};

type Change = (meet: Meet) => Meet;
const withClub =
  (id: string, change: (club: Club) => Club): Change =>
  (meet) => ({
    ...meet,
    clubs: meet.clubs.map((c) => (c.id === id ? change(c) : c)),
  });
const withAthlete = (clubId: string, id: string, change: (athlete: Athlete) => Athlete): Change =>
  withClub(clubId, (club) => ({ ...club, athletes: club.athletes.map((a) => (a.id === id ? change(a) : a)) }));

const changes: [string, Change, string[]][] = [
  ["a time", withAthlete("c", "x", (a) => ({ ...a, entries: [{ eventId: "1", entryTime: "40.10" }] })), ["entry"]],
  ["an entry added", withAthlete("c", "y", (a) => ({ ...a, entries: [{ eventId: "2", entryTime: "NT" }] })), ["entry"]],
  ["an entry removed", withAthlete("c", "x", (a) => ({ ...a, entries: [] })), ["entry"]],
  [
    "an athlete renamed and entered at once",
    withAthlete("c", "y", (a) => ({ ...a, lastName: "Новая", entries: [{ eventId: "1", entryTime: "NT" }] })),
    ["athlete", "entry"],
  ],
  ["an athlete added", withClub("d", (c) => ({ ...c, athletes: [person("w"), ...c.athletes] })), ["athlete"]],
  [
    "an athlete deleted with her relay place",
    withClub("c", (c) => ({
      ...c,
      athletes: c.athletes.filter((a) => a.id !== "x"),
      relays: [{ ...team(1, "x"), entries: [{ eventId: "3", entryTime: "NT", positions: [] }] }],
    })),
    ["athlete", "relay"],
  ],
  [
    "a club added",
    (m) => ({ ...m, clubs: [...m.clubs, { id: "e", name: "Новый", athletes: [person("e1")] }] }),
    ["club"],
  ],
  ["a club removed", (m) => ({ ...m, clubs: m.clubs.filter((c) => c.id !== "c") }), ["club"]],
  ["a club renamed", withClub("d", (c) => ({ ...c, name: "Нептун-2", shortName: "Н2" })), ["club"]],
  ["a relay team added", withClub("c", (c) => ({ ...c, relays: [...c.relays!, team(2, "y")] })), ["relay"]],
  ["a relay team removed", withClub("c", (c) => ({ ...c, relays: [] })), ["relay"]],
  ["the whole draft replaced", () => ({ ...emptyDraft(), name: "Другое", sourceXml: "<LENEX/>" }), ["meet"]],
  ["athletes put in another order", withClub("c", (c) => ({ ...c, athletes: [...c.athletes].reverse() })), ["meet"]],
];

describe("the edits between two drafts", () => {
  it.each(changes)("%s: made and taken back exactly", (_, change, kinds) => {
    const after = change(base);
    const { forward, inverse } = diffDrafts(base, after);
    expect(forward.map((e) => e.kind)).toEqual(kinds);
    expect(applyEdits(base, forward)).toEqual({ meet: after, dropped: [] });
    expect(applyEdits(after, inverse)).toEqual({ meet: base, dropped: [] });
  });

  it("an unchanged draft gives none", () => {
    expect(diffDrafts(base, base)).toEqual({ forward: [], inverse: [] });
  });
});

describe("edits made again onto a draft changed elsewhere", () => {
  it("keep the other page's changes of other records", () => {
    const there = withClub("c", (c) => ({ ...c, athletes: [...c.athletes, person("v")] }))(base);
    const here = withAthlete("c", "x", (a) => ({ ...a, entries: [{ eventId: "1", entryTime: "39.00" }] }))(base);
    const { meet, dropped } = applyEdits(there, diffDrafts(base, here).forward);
    expect(dropped).toEqual([]);
    expect(meet.clubs[0].athletes.map((a) => [a.id, a.entries.map((e) => e.entryTime)])).toEqual([
      ["x", ["39.00"]],
      ["y", []],
      ["v", []],
    ]);
  });

  it("are dropped where their athlete, club or event is gone, and never bring it back", () => {
    const there: Meet = {
      ...base,
      events: base.events.filter((e) => e.id !== "2"),
      clubs: [{ ...base.clubs[0], athletes: [person("y")] }],
    };
    const here = [
      withAthlete("c", "x", (a) => ({ ...a, firstName: "Мария", entries: [{ eventId: "1", entryTime: "39.00" }] })),
      withAthlete("c", "y", (a) => ({
        ...a,
        entries: [
          { eventId: "2", entryTime: "NT" },
          { eventId: "1", entryTime: "NT" },
        ],
      })),
      withClub("d", (c) => ({ ...c, athletes: [...c.athletes, person("u")] })),
    ].reduce((meet, change) => change(meet), base);
    const { meet, dropped } = applyEdits(there, diffDrafts(base, here).forward);
    expect(meet.clubs.map((c) => c.athletes.map((a) => [a.id, a.entries.map((e) => e.eventId)]))).toEqual([
      [["y", ["1"]]],
    ]);
    expect(dropped.map((e) => e.kind)).toEqual(["athlete", "entry", "entry", "athlete"]);
  });
});
