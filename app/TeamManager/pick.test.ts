import { describe, expect, it } from "vitest";
import type { Meet } from "../core/index.ts";
import { allSwims, meetsList, removeMeetPrompt, removeSwimPrompt } from "./history.ts";
import { athletesToAdd, draftCounterpart, rosterIntoDraft } from "./pick.ts";
import { testAthlete, testClub, testSwim } from "./testRecords.ts";

const fast = testSwim({ time: "00:30.00", status: "DSQ" });
const valid = testSwim({ time: "00:34.21", event: "2" });
const roster = testClub({
  id: "r",
  nation: "RUS",
  athletes: [
    testAthlete({ id: "r1", swims: [fast, valid] }),
    testAthlete({ id: "r2", lastName: "Орлова", firstName: "Анна", gender: "F" }),
    testAthlete({ id: "r3", lastName: "Белов" }),
  ],
});
const draftOf = (
  clubs = [
    testClub({
      id: "d",
      nation: "",
      athletes: [testAthlete({ id: "d1", lastName: "Белов", birthDate: "2012-04-01" })],
    }),
  ],
): Meet => ({
  name: "Первенство",
  city: "",
  startDate: "",
  endDate: "",
  course: "SCM",
  sessions: [],
  events: [],
  clubs,
});

let ids = 0;
const makeId = () => `n${++ids}`;

describe("picking into the draft", () => {
  it("offers only ticked athletes not already in the draft's club of the same key", () => {
    const draft = draftOf();
    const counterpart = draftCounterpart(draft, roster);
    expect(counterpart?.id).toBe("d");
    expect(athletesToAdd(roster, counterpart, ["r3", "r2", "r1"]).map((a) => a.id)).toEqual(["r1", "r2"]);
    const linked = { ...counterpart!, athletes: [{ ...testAthlete({ id: "d2", lastName: "Другой" }), teamId: "r2" }] };
    expect(athletesToAdd(roster, linked, ["r2"])).toEqual([]);
  });

  it.each([
    ["after the counterpart's own athletes", draftOf(), "d", ["d1", "n1", "n2"]],
    ["as a new club without a counterpart", draftOf([]), "n3", ["n1", "n2"]],
  ])("adds copies %s, each linked and carrying only its best valid swims", (_case, draft, clubId, athleteIds) => {
    ids = 0;
    const picked = { ...roster, linked: ["[]"], athletes: roster.athletes.slice(0, 2) };
    const { club, added } = rosterIntoDraft(draft, picked, makeId);
    expect([club.id, club.athletes.map((a) => a.id), "linked" in club]).toEqual([clubId, athleteIds, false]);
    expect(added.map((a) => [a.teamId, a.swims?.map((s) => s.time), a.entries])).toEqual([
      ["r1", ["00:34.21"], []],
      ["r2", [], []],
    ]);
  });
});

describe("the history", () => {
  const early = testSwim({ meet: "Весна", start: "2026-03-01", date: "2026-03-01" });
  const late = testSwim({ date: "2026-10-11", event: "3" });
  const database = {
    revision: 1,
    clubs: [
      testClub({
        athletes: [testAthlete({ id: "a", swims: [early, testSwim()] }), testAthlete({ id: "b", swims: [late] })],
      }),
    ],
  };

  it("lists swims newest first and meets by their newest swim, counting athletes once", () => {
    const pairs = allSwims(database);
    expect(pairs.map(({ athlete, swim }) => `${athlete.id}:${swim.date}`)).toEqual([
      "b:2026-10-11",
      "a:2026-10-10",
      "a:2026-03-01",
    ]);
    expect(meetsList(pairs).map((meet) => [meet.first.meet, meet.swimCount, meet.athleteCount])).toEqual([
      ["Кубок осени", 2, 2],
      ["Весна", 1, 1],
    ]);
  });

  it("removes one very swim, or every swim of a meet, with the sentences asked", () => {
    const one = removeSwimPrompt(database, late);
    expect(one.body).toBe("Кубок осени · 11.10.2026 · 50 м — Вольный стиль · 00:34.21. Лучшие времена пересчитаются.");
    expect(one.clubs[0].athletes.map((a) => a.swims!.length)).toEqual([2, 0]);
    const meet = meetsList(allSwims(database))[0];
    const all = removeMeetPrompt(database, meet);
    expect([all.body, all.reset]).toEqual([
      "Кубок осени · 10.10.2026. Будут удалены все результаты соревнования (2). Лучшие времена пересчитаются.",
      true,
    ]);
    expect(all.clubs[0].athletes.map((a) => a.swims!.map((s) => s.meet))).toEqual([["Весна"], []]);
  });
});
