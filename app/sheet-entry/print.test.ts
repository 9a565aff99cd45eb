// The printed entry list: athletes with their events in programme order, then the relay teams.
import { describe, expect, it, vi } from "vitest";
import type { Athlete, Club, Event, Meet } from "../core/index.ts";
import { namedEntry, printSheet, statusText } from "./print.ts";
import { relayTeam } from "./relays.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

const event = (id: string, distance: number, stroke: string, relayCount = 1): Event => ({
  id,
  number: id,
  name: "",
  distance,
  stroke,
  gender: "X",
  sessionId: "s",
  relayCount,
});
const person = (id: string, lastName: string, entries: Athlete["entries"] = []): Athlete => ({
  id,
  firstName: "Анна",
  lastName,
  birthDate: "2013-01-01",
  gender: "F",
  entries,
});

describe("the printed entry list", () => {
  it("lists entered athletes in programme order with display times, then each relay team with its swimmers", () => {
    const meet: Meet = {
      name: "Кубок",
      city: "Тула",
      startDate: "2026-12-19",
      endDate: "",
      course: "SCM",
      sessions: [{ id: "s", number: "1", name: "", date: "2026-12-19" }],
      events: [event("1", 50, "FREE"), event("2", 100, "BACK"), event("3", 50, "MEDLEY", 4)],
      clubs: [],
    };
    const club: Club = {
      id: "c",
      name: "Дельфин",
      athletes: [
        person("a", "Белова", [
          { eventId: "2", entryTime: "00:01:05.20" },
          { eventId: "1", entryTime: "NT" },
        ]),
        person("b", "Зайцева"),
        person("c", "Орлова"),
        person("d", "Соколова"),
      ],
      relays: [
        relayTeam(1, "F", [
          {
            eventId: "3",
            entryTime: "00:02:10.50",
            positions: [
              { number: 2, athleteId: "b" },
              { number: 1, athleteId: "a" },
              { number: 4, athleteId: "d" },
              { number: -1, athleteId: "c" },
            ],
          },
        ]),
      ],
    };
    const sheet = printSheet(meet, club);
    expect(sheet.athletes.map((a) => [a.name, a.lines.map((l) => [l.number, l.time])])).toEqual([
      [
        "Белова Анна",
        [
          ["1", "NT"],
          ["2", "1:05.20"],
        ],
      ],
    ]);
    expect(sheet.relays.map(({ number, team, swimmers, time }) => ({ number, team, swimmers, time }))).toEqual([
      {
        number: "3",
        team: "Команда 1",
        swimmers: "Белова Анна, Зайцева Анна, —, Соколова Анна; запасной Орлова Анна",
        time: "2:10.50",
      },
    ]);
  });
});

describe("what the printed forms add", () => {
  const meet: Meet = {
    name: "Кубок",
    city: "Тула",
    startDate: "2026-12-19",
    endDate: "2026-12-20",
    course: "SCM",
    sessions: [{ id: "s", number: "1", name: "", date: "2026-12-20" }],
    events: [
      { ...event("1", 50, "FREE"), gender: "F", ageGroups: [{ id: "g", minAge: 11, maxAge: 14 }] },
      event("2", 100, "BACK"),
      event("3", 50, "MEDLEY", 4),
    ],
    clubs: [],
  };
  const club: Club = {
    id: "c",
    name: "Дельфин",
    athletes: [
      {
        ...person("a", "Белова", [
          { eventId: "1", entryTime: "00:00:31.20", status: "WDR" },
          { eventId: "2", entryTime: "NT", special: "X" },
        ]),
        rank: "КМС",
      },
      { ...person("b", "Зайцева"), license: "IIю" },
      person("c", "Орлова"),
    ],
    relays: [
      relayTeam(1, "F", [
        {
          eventId: "3",
          entryTime: "NT",
          positions: [
            { number: 1, athleteId: "b" },
            { number: -1, athleteId: "a" },
          ],
        },
      ]),
    ],
  };

  it.each([
    [{}, ""],
    [{ status: "WDR" }, "WDR · снят"],
    [{ status: "SICK" }, "SICK · болен"],
    [{ status: "RJC" }, "RJC · отклонён"],
    [{ status: "EXH" }, "X · вне конкурса"],
    [{ special: "X" }, "X · вне конкурса"],
  ] as const)("the status of %j reads %j", (entry, text) => {
    expect(statusText(entry)).toBe(text);
  });

  it("prints each entry's status, the athlete's group, the session and date, and the totals", () => {
    const sheet = printSheet(meet, club);
    const [belova] = sheet.athletes;
    expect([belova.gender, belova.rank]).toEqual(["Ж", "КМС"]);
    expect(belova.lines.map(({ groups, session, status }) => [groups, session, status])).toEqual([
      ["Девушки 11–14", "Сессия 1 · 20.12.2026", "WDR · снят"],
      ["Все", "Сессия 1 · 20.12.2026", "X · вне конкурса"],
    ]);
    expect(sheet.facts).toBe("Тула · 19.12.2026 – 20.12.2026");
    expect(sheet.totals).toBe("Итого: 1 спортсмен · 2 старта · 1 эстафетная команда");
  });

  it("names every athlete who swims, with rank, races and times, relays and reserves included, withdrawn entries left out", () => {
    const form = namedEntry(meet, club);
    expect(form).toMatchObject({ meet: "Кубок", dates: "19.12.2026 – 20.12.2026", place: "Тула", club: "Дельфин" });
    expect(form.rows.map(({ name, birthYear, rank, races }) => [name, birthYear, rank, races])).toEqual([
      ["Белова Анна", "2013", "КМС", ["100 м BACK — NT", "MEDLEY (эстафета, команда 1, запасной)"]],
      ["Зайцева Анна", "2013", "IIю", ["MEDLEY (эстафета, команда 1)"]],
    ]);
  });
});
