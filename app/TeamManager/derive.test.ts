import { describe, expect, it } from "vitest";
import type { Athlete, Club, Meet } from "../core/index.ts";
import { pageAfterCommit, teamView } from "./derive.ts";
import { lessonTeamDatabase } from "./lesson.ts";
import { meetKey } from "./matching.ts";
import { initialState, type TeamState } from "./state.ts";
import type { TeamDatabase } from "./store.ts";
import { testAthlete, testSwim } from "./testRecords.ts";

const swim = testSwim();
const athlete = (id: string, extra: Partial<Athlete> = {}): Athlete =>
  testAthlete({ id, firstName: id, birthDate: "2012-01-01", ...extra });
const club = (id: string, athletes: Athlete[] = []): Club => ({ id, name: id, athletes });
const meet = (clubs: Club[]): Meet => ({
  name: "Кубок",
  city: "",
  startDate: "",
  endDate: "",
  course: "",
  sessions: [],
  events: [],
  clubs,
});

const database: TeamDatabase = { revision: 4, clubs: [club("c1", [athlete("a1", { swims: [swim] })]), club("c2")] };
const base = initialState("Результаты", database);

describe("teamView", () => {
  it.each<[string, Partial<TeamState>, string, string]>([
    [
      "import data before everything",
      { importData: meet([]), openForm: "newClub", openAthleteId: "a1" },
      "pick",
      "import",
    ],
    ["club form before a card", { openForm: "editClub", openAthleteId: "a1" }, "Команда", "clubForm"],
    [
      "athlete form for the open athlete",
      { openForm: "athlete", openAthleteId: "a1", selectedClubId: "c2" },
      "Команда",
      "athleteForm:c1:a1",
    ],
    [
      "athlete form for a new athlete of the selected club",
      { openForm: "athlete", selectedClubId: "c2" },
      "Команда",
      "athleteForm:c2:",
    ],
    [
      "athlete form without a target club falls through",
      { openForm: "athlete", selectedClubId: "gone" },
      "Команда",
      "team",
    ],
    ["a card on any page", { openAthleteId: "a1" }, "pick", "athleteCard:c1:a1"],
    ["a card of a removed athlete falls through", { openAthleteId: "gone" }, "pick", "pick"],
    ["the team page", {}, "Команда", "team"],
    ["a meet of the history", { openMeetKey: meetKey(swim) }, "Результаты", "meet"],
    [
      "a meet no longer in the history",
      { openMeetKey: meetKey({ ...swim, start: "2020-01-01" }) },
      "Результаты",
      "results",
    ],
    ["the results page", {}, "Результаты", "results"],
  ])("%s", (_case, fields, page, shown) => {
    const view = teamView({ ...base, ...fields }, page as "Команда", database);
    const described = "club" in view ? `${view.kind}:${view.club.id}:${view.athlete?.id ?? ""}` : view.kind;
    expect(described).toBe(shown);
  });
});

describe("pageAfterCommit", () => {
  const one: TeamDatabase = { revision: 1, clubs: [club("only")] };
  const none = { importData: null };
  const importing = { importData: meet([]) };
  it.each([
    ["write on pick with a club", "write", "pick", none, one, "c", false, "pick:c"],
    ["write on pick, one club", "write", "pick", none, one, null, false, "pick:only"],
    ["write on pick, two clubs", "write", "pick", none, database, null, false, "pick:null"],
    ["import saved on results", "write", "Результаты", importing, one, null, false, "Результаты:null"],
    ["import saved on the team page", "write", "Команда", importing, one, "c", false, "Команда:c"],
    ["form saved on results", "write", "Результаты", none, one, "c", false, "Команда:c"],
    ["removal with reset on pick", "remove", "pick", none, one, null, true, "Команда:null"],
    ["removal with reset on results", "remove", "Результаты", none, one, null, true, "Результаты:null"],
    ["removal without reset", "remove", "Команда", none, one, null, false, "stays"],
    ["undo on pick", "undo", "pick", none, one, "c", false, "Команда:null"],
  ] as const)("%s", (_case, kind, page, state, stored, clubId, reset, shown) => {
    const next = pageAfterCommit(kind, page, state, stored, clubId, reset);
    expect(next ? `${next.page}:${next.clubId}` : "stays").toBe(shown);
  });
});

describe("initialState", () => {
  const one: TeamDatabase = { revision: 0, clubs: [club("only", [athlete("first"), athlete("second")])] };
  it.each([
    ["pick with one club", "pick", one, undefined, "only", null],
    ["pick with two clubs", "pick", database, undefined, null, null],
    ["team page with one club", "Команда", one, undefined, null, null],
    ["lesson roster", "Команда", one, "roster", "only", null],
    ["lesson personal", "Команда", one, "personal", "only", "first"],
    ["lesson history", "Результаты", one, "history", null, null],
  ] as const)("%s", (_case, page, db, lesson, selected, open) => {
    expect(initialState(page, db, lesson)).toMatchObject({
      selectedClubId: selected,
      openAthleteId: open,
      importData: null,
    });
  });

  it("takes the protocol handed over as import data", () => {
    const protocol = meet([]);
    expect(initialState("Результаты", database, undefined, protocol).importData).toBe(protocol);
  });
});

describe("lessonTeamDatabase", () => {
  it("gives the demo club with two swims per athlete at revision 0, and leaves the demo meet alone", () => {
    const athletes = ["a", "b", "c", "d", "e"].map((id) =>
      athlete(id, { entries: [{ eventId: "1", entryTime: "NT" }] }),
    );
    const demo = meet([club("demo", athletes), club("other")]);
    const built = lessonTeamDatabase(demo);
    expect(built.revision).toBe(0);
    expect(built.clubs.map((each) => each.id)).toEqual(["demo"]);
    expect(
      built.clubs[0].athletes.map((each) => [
        each.id,
        each.entries.length,
        ...(each.swims ?? []).map((s) => `${s.meet} ${s.date} ${s.time}`),
      ]),
    ).toEqual([
      ["a", 0, "Весенние старты 2026-03-15 00:35.10", "Кубок осени 2026-10-10 00:34.21"],
      ["b", 0, "Весенние старты 2026-03-15 00:36.10", "Кубок осени 2026-10-10 00:35.21"],
      ["c", 0, "Весенние старты 2026-03-15 00:37.10", "Кубок осени 2026-10-10 00:36.21"],
      ["d", 0, "Весенние старты 2026-03-15 00:38.10", "Кубок осени 2026-10-10 00:37.21"],
      ["e", 0, "Весенние старты 2026-03-15 00:39.10", "Кубок осени 2026-10-10 00:38.21"],
    ]);
    expect(built.clubs[0].athletes[0].swims?.[0]).toMatchObject({
      city: "Москва",
      course: "SCM",
      start: "2026-03-15",
      status: "",
    });
    expect(demo.clubs[0].athletes[0].entries).toHaveLength(1);
  });
});
