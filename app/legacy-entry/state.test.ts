import { describe, expect, it, vi } from "vitest";
import type { Athlete, Club, Meet } from "../core/index.ts";
import { demoMeet } from "../draft/demo.ts";
import type { DraftRecord } from "../draft/store.ts";
import { relayTeam } from "../sheet-entry/relays.ts";
import { loadClassicDraft } from "./storage.ts";
import { initialState, reduce, type Action, type LegacyState } from "./state.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

const athlete = (id: string, extra: Partial<Athlete> = {}): Athlete => ({
  id,
  lastName: `Фамилия ${id}`,
  firstName: "Имя",
  birthDate: "2014-07-12",
  gender: "F",
  entries: [],
  ...extra,
});
const club = (id: string, athletes: Athlete[], extra: Partial<Club> = {}): Club => ({
  id,
  name: `Клуб ${id}`,
  athletes,
  ...extra,
});

/** Two clubs: a with a1 (entered on 1 with a WDR entry) and a2, b with b1. */
function classic(changes: Partial<LegacyState> = {}): LegacyState {
  const a1 = athlete("a1", { entries: [{ eventId: "1", entryTime: "34.21", special: null, status: "WDR" }] });
  const draft: Meet = { ...demoMeet(), clubs: [club("a", [a1, athlete("a2")]), club("b", [athlete("b1")])] };
  return { ...initialState(draft, false), ...changes };
}

const entriesOf = (state: LegacyState, clubId = "a", athleteId = "a1") =>
  state.draft.clubs.find((c) => c.id === clubId)!.athletes.find((a) => a.id === athleteId)!.entries;

describe("draft operations", () => {
  const cases: [name: string, before: Partial<LegacyState>, action: Action, expected: (state: LegacyState) => void][] =
    [
      [
        "select club: its first athlete, the detail closed",
        { detailOpen: true },
        { type: "selectClub", clubId: "b" },
        (s) => expect([s.currentClubId, s.currentAthleteId, s.detailOpen]).toEqual(["b", "b1", false]),
      ],
      [
        "open club: the athletes section with the search cleared",
        { athleteQuery: "иван" },
        { type: "openClub", clubId: "b" },
        (s) => expect([s.view, s.currentClubId, s.athleteQuery]).toEqual(["athletes", "b", ""]),
      ],
      [
        "save a new club: appended, current, no athlete chosen",
        { openDialog: "club", currentAthleteId: "a2" },
        { type: "saveClub", club: club("c", []) },
        (s) => {
          expect(s.draft.clubs.map((c) => c.id)).toEqual(["a", "b", "c"]);
          expect([s.currentClubId, s.currentAthleteId, s.openDialog, s.notice?.message]).toEqual([
            "c",
            "",
            null,
            "Данные команды сохранены",
          ]);
        },
      ],
      [
        "edit the current club: replaced in place, the athlete kept",
        { currentAthleteId: "a2", detailOpen: true },
        { type: "saveClub", club: club("a", [athlete("a1"), athlete("a2")], { name: "Новое имя" }) },
        (s) => {
          expect(s.draft.clubs.map((c) => c.name)).toEqual(["Новое имя", "Клуб b"]);
          expect([s.currentAthleteId, s.detailOpen]).toEqual(["a2", true]);
        },
      ],
      [
        "save a new athlete into the current club",
        { openDialog: "athlete" },
        { type: "saveAthlete", athlete: athlete("a3") },
        (s) => {
          expect(s.draft.clubs[0].athletes.map((a) => a.id)).toEqual(["a1", "a2", "a3"]);
          expect([s.currentAthleteId, s.openDialog, s.notice]).toEqual([
            "a3",
            null,
            { message: "Спортсмен сохранён", tone: "success" },
          ]);
        },
      ],
      [
        "delete the edited athlete",
        { editedAthlete: athlete("a1"), openDialog: "athlete", detailOpen: true },
        { type: "deleteAthlete" },
        (s) => {
          expect(s.draft.clubs[0].athletes.map((a) => a.id)).toEqual(["a2"]);
          expect([s.currentAthleteId, s.editedAthlete, s.detailOpen, s.openDialog, s.notice?.tone]).toEqual([
            "",
            null,
            false,
            null,
            "info",
          ]);
        },
      ],
      [
        "add entry: NT without a mark, with the event's title in the notice",
        {},
        { type: "addEntry", event: demoMeet().events[2] },
        (s) => {
          expect(entriesOf(s)[1]).toEqual({ eventId: "3", entryTime: "NT", special: null });
          expect(s.notice).toEqual({ message: "100 м — На спине добавлена в заявку", tone: "success" });
        },
      ],
      [
        "set entry: the mark X clears the status",
        {},
        { type: "setEntry", eventId: "1", changes: { special: "X", status: undefined } },
        (s) => expect(entriesOf(s)).toEqual([{ eventId: "1", entryTime: "34.21", special: "X" }]),
      ],
      [
        "set entry on an event not entered appends it",
        { currentAthleteId: "a2" },
        { type: "setEntry", eventId: "5", changes: { entryTime: "1:02.30" } },
        (s) => expect(entriesOf(s, "a", "a2")).toEqual([{ eventId: "5", entryTime: "1:02.30" }]),
      ],
      [
        "remove entry",
        {},
        { type: "removeEntry", eventId: "1" },
        (s) => expect([entriesOf(s), s.notice?.message]).toEqual([[], "Дистанция исключена из заявки"]),
      ],
      [
        "replace the draft: its first club and athlete, back to the programme",
        { view: "entries", detailOpen: true, athleteQuery: "x", isDemo: true, openDialog: "event" },
        {
          type: "replaceDraft",
          draft: { ...demoMeet(), clubs: [club("z", [athlete("z1")])] },
          notice: "Lenex загружен: 12 дистанций",
        },
        (s) => {
          expect([
            s.currentClubId,
            s.currentAthleteId,
            s.view,
            s.detailOpen,
            s.athleteQuery,
            s.isDemo,
            s.openDialog,
          ]).toEqual(["z", "z1", "program", false, "", false, null]);
        },
      ],
      [
        "a section choice closes the drawer and the detail",
        { navOpen: true, detailOpen: true },
        { type: "setView", view: "clubs" },
        (s) => expect([s.view, s.navOpen, s.detailOpen]).toEqual(["clubs", false, false]),
      ],
      [
        "the club bar's change keeps the drawer and the detail",
        { view: "entries", detailOpen: true },
        { type: "setView", view: "clubs", keepPanels: true },
        (s) => expect([s.view, s.detailOpen]).toEqual(["clubs", true]),
      ],
    ];
  it.each(cases)("%s", (_name, before, action, expected) => {
    const state = classic(before);
    const next = reduce(state, action);
    expected(next);
    expect(state).toEqual(classic(before));
  });

  const withoutClub = { ...initialState({ ...demoMeet(), clubs: [] }, false), openDialog: "athlete" as const };
  it.each<[string, Action]>([
    ["save athlete", { type: "saveAthlete", athlete: athlete("x") }],
    ["add entry", { type: "addEntry", event: demoMeet().events[0] }],
    ["remove entry", { type: "removeEntry", eventId: "1" }],
  ])("%s does nothing without a club, and the dialog stays open", (_name, action) => {
    expect(reduce(withoutClub, action)).toBe(withoutClub);
  });
});

describe("the classic reading of the stored record", () => {
  const demo = { data: demoMeet(), isDemo: true };
  const own = { data: { ...demoMeet(), name: "Кубок" }, isDemo: false, currentClubId: "demo-club-1" };
  it.each<[string, unknown, unknown]>([
    ["nothing stored: the demo", null, demo],
    ["no clubs: the demo", { revision: 2, data: { events: [] }, isDemo: false }, demo],
    ["an untouched demo is kept", { revision: 2, ...demo }, { revision: 2, ...demo }],
    ["a draft of its own as it is", { revision: 5, ...own }, { revision: 5, ...own }],
  ])("%s", (_name, record, expected) => {
    expect(loadClassicDraft(record as DraftRecord | null)).toEqual(expected);
  });

  it("keeps the stored current club and athlete, and falls back from a stale one", () => {
    const demo = demoMeet();
    const [first] = demo.clubs;
    const second = { id: "c2", name: "Нептун", athletes: [athlete("n1"), athlete("n2")] };
    const meet = { ...demo, clubs: [first, second] };
    const kept = second.athletes[1];
    expect(initialState(meet, false, { currentClubId: second.id, currentAthleteId: kept.id })).toMatchObject({
      currentClubId: second.id,
      currentAthleteId: kept.id,
    });
    expect(initialState(meet, false, { currentClubId: second.id, currentAthleteId: "gone" })).toMatchObject({
      currentClubId: second.id,
      currentAthleteId: "n1",
    });
    expect(initialState(meet, false, { currentClubId: "gone", currentAthleteId: kept.id })).toMatchObject({
      currentClubId: first.id,
      currentAthleteId: first.athletes[0].id,
    });
  });
});

describe("relay teams of a club", () => {
  it("stay untouched through the classic editor's changes", () => {
    const relays = [
      relayTeam(1, "F", [{ eventId: "5", entryTime: "NT", positions: [{ number: 1, athleteId: "a2" }] }]),
    ];
    const start = classic({ currentClubId: "a", currentAthleteId: "a1" });
    const withRelays = {
      ...start,
      draft: { ...start.draft, clubs: start.draft.clubs.map((c) => (c.id === "a" ? { ...c, relays } : c)) },
    };
    const actions: Action[] = [
      { type: "saveClub", club: { ...withRelays.draft.clubs[0], name: "Новое имя" } },
      { type: "saveAthlete", athlete: athlete("a3") },
      { type: "selectAthlete", athleteId: "a1" },
      { type: "setEntry", eventId: "1", changes: { entryTime: "33.00" } },
      { type: "addEntry", event: withRelays.draft.events[2] },
      { type: "removeEntry", eventId: "1" },
    ];
    const end = actions.reduce(reduce, withRelays);
    expect(end.draft.clubs[0].name).toBe("Новое имя");
    expect(end.draft.clubs[0].relays).toEqual(relays);
  });

  it("lose a deleted athlete's places, so the team names no one who is gone", () => {
    const relays = [
      relayTeam(1, "F", [
        {
          eventId: "5",
          entryTime: "NT",
          positions: [
            { number: 1, athleteId: "a2" },
            { number: 2, athleteId: "a1" },
          ],
        },
      ]),
    ];
    const start = classic({ currentClubId: "a", currentAthleteId: "a2" });
    const club = { ...start.draft.clubs[0], relays };
    const state = { ...start, draft: { ...start.draft, clubs: [club, ...start.draft.clubs.slice(1)] } };
    const end = reduce(
      { ...state, editedAthlete: club.athletes.find((a) => a.id === "a2")! },
      { type: "deleteAthlete" },
    );
    expect(end.draft.clubs[0].athletes.map((a) => a.id)).not.toContain("a2");
    expect(end.draft.clubs[0].relays![0].entries[0].positions).toEqual([{ number: 2, athleteId: "a1" }]);
  });
});

describe("undo in the classic editor", () => {
  it("takes back a typed time as one step and an athlete's deletion, which «Вернуть» takes back too", () => {
    const start = classic({ currentClubId: "a", currentAthleteId: "a1" });
    const typed = ["3", "33", "33.1"].reduce(
      (state, entryTime) => reduce(state, { type: "setEntry", eventId: "1", changes: { entryTime } }),
      start,
    );
    const deleted = reduce({ ...typed, editedAthlete: athlete("a2") }, { type: "deleteAthlete" });
    expect(deleted.notice).toMatchObject({ message: "Спортсмен удалён", revert: deleted.history.undo.at(-1) });
    const back = reduce(deleted, { type: "undo" });
    expect(back.draft).toEqual(typed.draft);
    expect(reduce(back, { type: "undo" }).draft).toEqual(start.draft);
    const reverted = reduce(deleted, { type: "revert", step: deleted.history.undo.at(-1)! });
    expect(reverted.draft).toEqual(typed.draft);
    expect(reverted.notice).toEqual({ message: "Данные восстановлены", tone: "success" });
  });

  it("ignores a time field left without an edit", () => {
    const state = reduce(classic({ currentClubId: "a", currentAthleteId: "a1" }), {
      type: "setEntry",
      eventId: "1",
      changes: { entryTime: "00:41.50" },
    });
    expect(reduce(state, { type: "setEntry", eventId: "1", changes: { entryTime: "41.50" } })).toBe(state);
  });
});
