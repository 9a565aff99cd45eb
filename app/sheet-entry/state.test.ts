import { describe, expect, it, vi } from "vitest";
import type { Athlete, Club, Meet } from "../core/index.ts";
import { demoMeet, lessonDraft } from "../draft/demo.ts";
import { emptyDraft } from "../draft/store.ts";
import {
  athleteRowDetail,
  clubButtonLabel,
  clubRowDetail,
  currentAthlete,
  currentClub,
  hasMeet,
  meetFacts,
  roster,
} from "./derive.ts";
import { askDeleteAthlete, askRemoveClub } from "./questions.ts";
import {
  initialState,
  lessonOutline,
  reduce,
  sheetCallbacks,
  startConditions,
  startState,
  type Action,
  type SheetState,
} from "./state.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

const web = startConditions(false, "");
/** A lesson never starts from the stored draft. */
const storedElsewhere = { revision: 4, data: { ...emptyDraft(), name: "Чужой", events: [], clubs: [] }, isDemo: false };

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

function draftOf(clubs: Club[]): Meet {
  return { ...demoMeet(), clubs };
}

/** Three clubs: a with athletes a1–a3, b with b1, c with none. */
function sheet(changes: Partial<SheetState> = {}): SheetState {
  const draft = draftOf([
    club("a", [athlete("a1"), athlete("a2"), athlete("a3")]),
    club("b", [athlete("b1")]),
    club("c", []),
  ]);
  return { ...initialState(web, { data: draft, isDemo: false }), ...changes };
}

const apply = (state: SheetState, ...actions: Action[]) => actions.reduce(reduce, state);
const selection = (state: SheetState) => [state.currentClubId, state.currentAthleteId];

describe("start conditions and initial state", () => {
  it.each([
    [false, "", null, true],
    [false, "?lesson=team", "team", false],
    [false, "?lesson=history", "history", true],
    [false, "?lesson=unknown", null, true],
    [true, "?lesson=roster", null, true],
  ] as const)("desktop %s, %s: lesson %s, rail %s", (desktop, search, lesson, rail) => {
    expect(startConditions(desktop, search)).toEqual({ desktop, lesson, railShown: rail });
  });

  // key, panel, section, rail, outline
  it.each([
    ["race", null, null, false, "add"],
    ["team", "clubs", null, false, null],
    ["person", "athletes", null, false, null],
    ["export", null, null, false, "export"],
    ["lxf", null, null, false, "export"],
    ["lef", null, null, false, "export"],
    ["roster", null, "Команда", true, null],
    ["personal", null, "Команда", true, null],
    ["history", null, "Результаты", true, null],
  ] as const)(
    "lesson %s: panel %s, section %s, rail %s, outline %s, on the lesson draft only",
    (key, panel, section, rail, outline) => {
      const start = startConditions(false, `?lesson=${key}&x=1`);
      const state = startState(start, storedElsewhere);
      expect([start.lesson, state.panel, state.section, start.railShown, lessonOutline(start.lesson)]).toEqual([
        key,
        panel,
        section,
        rail,
        outline,
      ]);
      expect(state).toMatchObject({
        isDemo: true,
        currentClubId: "demo-club-1",
        currentAthleteId: "demo-athlete-1",
        clubForm: null,
        athleteForm: null,
      });
      expect(state.draft).toEqual(lessonDraft());
    },
  );

  it.each([
    ["an unknown key", false, "?lesson=Race"],
    ["an empty key", false, "?lesson="],
    ["a lesson key in the desktop edition", true, "?lesson=race"],
  ])("%s gives the ordinary editor with its stored draft", (_case, desktop, search) => {
    const stored = { revision: 3, data: { ...demoMeet(), name: "Свой" }, isDemo: false };
    const state = startState(startConditions(desktop, search), stored);
    expect([state.draft.name, state.isDemo, state.panel, state.section]).toEqual(["Свой", false, null, null]);
  });

  it("takes its selections from the draft", () => {
    const state = initialState(web, { data: demoMeet(), isDemo: true });
    expect(state).toMatchObject({
      isDemo: true,
      currentClubId: "demo-club-1",
      currentAthleteId: "demo-athlete-1",
      currentEventId: "1",
      day: "2026-12-19",
      mode: "program",
      scope: "available",
      sessionFilter: "all",
      notice: null,
      busy: false,
      teamReload: 0,
    });
  });

  it.each([
    ["no sessions: the start date", { sessions: [] }, "2026-12-19"],
    ["no sessions, no start date", { sessions: [], startDate: "" }, "all"],
  ])("day with %s", (_, changes, day) => {
    expect(initialState(web, { data: { ...demoMeet(), ...changes }, isDemo: false }).day).toBe(day);
  });

  it("an empty draft has no selection", () => {
    const state = initialState(web, { data: emptyDraft(), isDemo: false });
    expect([state.currentClubId, state.currentAthleteId, state.currentEventId, state.day]).toEqual(["", "", "", "all"]);
  });
});

describe("derived values", () => {
  it.each([
    ["ids that match", "b", "b1", "b", "b1"],
    ["a stale club id: the first club", "gone", "a2", "a", "a2"],
    ["a stale athlete id: the roster's first", "a", "b1", "a", "a1"],
    ["a club without athletes", "c", "a1", "c", undefined],
  ])("%s", (_, currentClubId, currentAthleteId, clubId, athleteId) => {
    const state = sheet({ currentClubId, currentAthleteId });
    expect(currentClub(state)?.id).toBe(clubId);
    expect(currentAthlete(state)?.id).toBe(athleteId);
  });

  it("no clubs: no current club, an empty roster", () => {
    const state = sheet({ draft: draftOf([]) });
    expect([currentClub(state), roster(state), currentAthlete(state)]).toEqual([undefined, [], undefined]);
  });

  it.each([
    ["events", { ...emptyDraft(), events: demoMeet().events }, true],
    ["only a source document", { ...emptyDraft(), sourceXml: "<LENEX/>" }, true],
    ["neither", emptyDraft(), false],
  ])("hasMeet with %s", (_, draft, expected) => {
    expect(hasMeet(draft)).toBe(expected);
  });

  it.each([
    [club("x", [], { shortName: "Олимп", name: "СШ Олимп" }), "Олимп"],
    [club("x", [], { name: "СШ Олимп" }), "СШ Олимп"],
    [club("x", [], { name: "" }), "Выбрать команду"],
  ])("club button reads %#", (current, label) => {
    expect(clubButtonLabel(draftOf([current]), current)).toBe(label);
  });

  it("club button without clubs asks to create one", () => {
    expect(clubButtonLabel(draftOf([]), undefined)).toBe("Создать команду");
  });

  it.each([
    ["SCM", "2026-12-19", ["19.12.2026", "25 м", "12 дистанций"]],
    ["LCM", "", ["Дата не указана", "50 м", "12 дистанций"]],
    ["OPEN", "", ["Дата не указана", "OPEN", "12 дистанций"]],
    ["", "", ["Дата не указана", "Длина бассейна не указана", "12 дистанций"]],
  ])("meet facts with course %j", (course, startDate, facts) => {
    expect(meetFacts({ ...demoMeet(), course, startDate })).toEqual(facts);
  });

  it.each([
    [club("x", [athlete("1")], { city: "Москва" }), "Москва · 1 спортсмен"],
    [club("x", [athlete("1"), athlete("2")], { city: "Москва", region: "МОС" }), "Москва · МОС · 2 спортсмена"],
    [
      club(
        "x",
        Array.from({ length: 12 }, (_, i) => athlete(String(i))),
      ),
      "Регион не указан · 12 спортсменов",
    ],
  ])("club row %#: %s", (row, detail) => {
    expect(clubRowDetail(row)).toBe(detail);
  });

  it("athlete row", () => {
    const entries = ["1", "2", "3", "4"].map((eventId) => ({ eventId, entryTime: "NT" }));
    expect(athleteRowDetail(athlete("1", { entries }))).toBe("12.07.2014 · Ж · 4 дистанции");
  });
});

describe("clubs", () => {
  it.each([
    [
      "saving a new club appends it and makes it current",
      club("n", [athlete("n1")]),
      ["a", "b", "c", "n"],
      ["n", "n1"],
    ],
    [
      "saving an existing club keeps its place",
      club("b", [athlete("b1"), athlete("b2")], { name: "Новое" }),
      ["a", "b", "c"],
      ["b", "b1"],
    ],
    [
      "a saved club without athletes has no current athlete",
      club("c", [], { city: "Тула" }),
      ["a", "b", "c"],
      ["c", ""],
    ],
  ])("%s", (_, saved, order, current) => {
    const state = apply(sheet({ panel: "clubs", clubForm: saved.id }), { type: "saveClub", club: saved });
    expect(state.draft.clubs.map((c) => c.id)).toEqual(order);
    expect(state.draft.clubs.find((c) => c.id === saved.id)).toBe(saved);
    expect(selection(state)).toEqual(current);
    expect([state.panel, state.clubForm, state.notice]).toEqual([
      "clubs",
      null,
      { message: "Данные команды сохранены", error: false },
    ]);
  });

  it.each([
    ["the current club of three: the first remaining becomes current", "a", "a", "a2", ["b", "b1"]],
    ["a club that is not current: the selection stays", "b", "a", "a2", ["a", "a2"]],
    ["the first club while a stale id points at none: it was current", "a", "gone", "a2", ["b", "b1"]],
  ])("removing %s", (_, removed, currentClubId, currentAthleteId, after) => {
    const state = apply(sheet({ currentClubId, currentAthleteId, clubForm: "b" }), {
      type: "removeClub",
      clubId: removed,
    });
    expect(state.draft.clubs.some((c) => c.id === removed)).toBe(false);
    expect(selection(state)).toEqual(after);
    expect(state.clubForm).toBeNull();
    expect(state.notice).toMatchObject({
      message: expect.stringMatching(/^Команда «.*» убрана из заявки$/),
      error: false,
    });
    expect(state.notice?.revert).toBe(state.history.undo.at(-1));
  });

  it("removing the only club leaves nothing current", () => {
    const state = apply(sheet({ draft: draftOf([club("c", [athlete("c1")])]) }), { type: "removeClub", clubId: "c" });
    expect([state.draft.clubs, ...selection(state)]).toEqual([[], "", ""]);
  });

  it("choosing a club selects its first athlete, closes both forms and, from the list, the panel", () => {
    const open = sheet({ panel: "clubs", clubForm: "a", athleteForm: "a1" });
    const chosen = apply(open, { type: "chooseClub", clubId: "b" });
    expect([selection(chosen), chosen.panel, chosen.clubForm, chosen.athleteForm]).toEqual([
      ["b", "b1"],
      "clubs",
      null,
      null,
    ]);
    expect(apply(open, { type: "chooseClub", clubId: "c", closePanel: true })).toMatchObject({
      currentClubId: "c",
      currentAthleteId: "",
      panel: null,
    });
  });
});

describe("athletes", () => {
  it.each([
    ["a new athlete is appended and becomes current", athlete("a4"), ["a1", "a2", "a3", "a4"]],
    ["an edited athlete keeps its place", athlete("a2", { firstName: "Ольга" }), ["a1", "a2", "a3"]],
  ])("%s", (_, saved, order) => {
    const state = apply(sheet({ panel: "athletes", athleteForm: saved.id }), { type: "saveAthlete", athlete: saved });
    expect(roster(state).map((a) => a.id)).toEqual(order);
    expect(roster(state).find((a) => a.id === saved.id)).toBe(saved);
    expect([state.currentAthleteId, state.panel, state.athleteForm]).toEqual([saved.id, "athletes", null]);
    expect(state.notice).toEqual({ message: "Данные спортсмена сохранены", error: false });
  });

  it("saving goes to the current club, through a stale club id to the first", () => {
    const state = apply(sheet({ currentClubId: "gone" }), { type: "saveAthlete", athlete: athlete("x") });
    expect(state.draft.clubs[0].athletes.map((a) => a.id)).toEqual(["a1", "a2", "a3", "x"]);
  });

  it("saving without any club does nothing", () => {
    const state = sheet({ draft: draftOf([]) });
    expect(apply(state, { type: "saveAthlete", athlete: athlete("x") })).toBe(state);
  });

  it("deleting takes the athlete out with its entries and makes the given one current", () => {
    const state = apply(sheet({ athleteForm: "a2" }), {
      type: "deleteAthlete",
      clubId: "a",
      athleteId: "a2",
      nextAthleteId: "a1",
    });
    expect(roster(state).map((a) => a.id)).toEqual(["a1", "a3"]);
    expect([state.currentAthleteId, state.athleteForm, state.notice?.message]).toEqual([
      "a1",
      null,
      "Спортсмен удалён",
    ]);
  });

  it("choosing from the list closes the panel", () => {
    const state = apply(sheet({ panel: "athletes" }), { type: "chooseAthlete", athleteId: "a3", closePanel: true });
    expect([state.currentAthleteId, state.panel]).toEqual(["a3", null]);
  });
});

describe("frame", () => {
  it("opening and closing the panel sets and clears both forms", () => {
    const open = apply(sheet(), { type: "openPanel", panel: "clubs", clubForm: "new" });
    expect([open.panel, open.clubForm, open.athleteForm]).toEqual(["clubs", "new", null]);
    const closed = apply({ ...open, athleteForm: "a1" }, { type: "closePanel" });
    expect([closed.panel, closed.clubForm, closed.athleteForm]).toEqual([null, null, null]);
  });

  it("a notice replaces the one shown, even with the same text", () => {
    const first = apply(sheet(), { type: "showNotice", message: "Готово" });
    const second = apply(first, { type: "showNotice", message: "Готово" });
    expect(second.notice).toEqual({ message: "Готово", error: false });
    expect(second.notice).not.toBe(first.notice);
  });

  it("replacing the draft resets every filter and selection", () => {
    const busy = sheet({
      currentClubId: "b",
      currentAthleteId: "b1",
      panel: "athletes",
      athleteForm: "b1",
      sessionFilter: "session-2",
      distanceFilter: "100",
      eventQuery: "брасс",
      athleteQuery: "Сок",
      mode: "athlete",
      scope: "all",
      collapsedSessions: ["session-1"],
      day: "2026-12-20",
      currentEventId: "7",
      dragOver: true,
      isDemo: true,
    });
    const next = {
      ...emptyDraft(),
      name: "Новый",
      events: demoMeet().events.slice(0, 3),
      sessions: demoMeet().sessions.slice(1),
    };
    const state = apply(busy, { type: "replaceDraft", draft: next });
    expect(state).toEqual({
      ...sheet(),
      draft: next,
      currentClubId: "",
      currentAthleteId: "",
      day: "2026-12-20",
      currentEventId: "1",
      notice: { message: "Приглашение загружено: 3 дистанции. Теперь создайте команду.", error: false },
    });
    const withClub = apply(busy, { type: "replaceDraft", draft: demoMeet() });
    expect(withClub.notice?.message).toBe("Приглашение загружено: 12 дистанций.");
    expect(selection(withClub)).toEqual(["demo-club-1", "demo-athlete-1"]);
  });
});

describe("questions before removing", () => {
  it.each([
    [false, "Из листа исчезнут все спортсмены команды и их старты."],
    [true, "Из листа исчезнут все спортсмены команды и их старты. Состав в разделе «Команда» сохранится."],
  ])("removing a club (desktop %s)", (desktop, body) => {
    let state = sheet();
    const question = askRemoveClub(state.draft.clubs[1], desktop, (action) => (state = reduce(state, action)));
    expect(question.type === "ask" && { ...question.prompt, accept: undefined }).toEqual({
      title: "Убрать «Клуб b» из заявки?",
      body,
      action: "Убрать",
      accept: undefined,
    });
    if (question.type === "ask") question.prompt.accept();
    expect(state.draft.clubs.map((c) => c.id)).toEqual(["a", "c"]);
  });

  it.each([
    ["the current athlete of three", "a2", "a2", "a1"],
    ["the first athlete", "a1", "a1", "a2"],
    ["an athlete who is not current", "a3", "a2", "a1"],
  ])("deleting %s: the first other athlete becomes current", (_, deleted, current, next) => {
    let state = sheet({ currentAthleteId: current });
    const question = askDeleteAthlete(state, deleted, (action) => (state = reduce(state, action)))!;
    expect(question.type === "ask" && [question.prompt.title, question.prompt.body, question.prompt.action]).toEqual([
      "Удалить спортсмена?",
      `Фамилия ${deleted} Имя исчезнет из состава вместе с заявленными дистанциями.`,
      "Удалить",
    ]);
    if (question.type === "ask") question.prompt.accept();
    expect(roster(state).map((a) => a.id)).not.toContain(deleted);
    expect(state.currentAthleteId).toBe(next);
  });

  it("the roster as it was when asked decides the next athlete", () => {
    let state = sheet({ currentAthleteId: "a1" });
    const question = askDeleteAthlete(state, "a1", (action) => (state = reduce(state, action)))!;
    state = reduce(state, { type: "saveClub", club: club("a", [athlete("a3"), athlete("a1"), athlete("a2")]) });
    if (question.type === "ask") question.prompt.accept();
    expect(state.currentAthleteId).toBe("a2");
  });

  it("asks nothing for an athlete of another club or without a club", () => {
    expect(askDeleteAthlete(sheet(), "b1", () => {})).toBeNull();
    expect(askDeleteAthlete(sheet({ draft: draftOf([]) }), "a1", () => {})).toBeNull();
  });
});

describe("entries and view", () => {
  const swims = [
    {
      meet: "Весна",
      city: "",
      start: "",
      date: "2026-03-01",
      course: "SCM",
      event: "1",
      distance: 50,
      stroke: "FREE",
      label: "",
      time: "00:35.10",
      status: "",
    },
  ];
  const entries = (state: SheetState, athleteId: string) =>
    state.draft.clubs.flatMap((c) => c.athletes).find((a) => a.id === athleteId)!.entries;

  it.each<[string, Action[], string, unknown]>([
    [
      "a new entry starts with the best time in the meet's pool",
      [{ type: "addEntry", athleteId: "a1", eventId: "1" }],
      "a1",
      [{ eventId: "1", entryTime: "00:35.10" }],
    ],
    [
      "a time is written over the entry",
      [
        { type: "addEntry", athleteId: "a2", eventId: "1" },
        { type: "setEntryTime", athleteId: "a2", eventId: "1", entryTime: "34.2" },
      ],
      "a2",
      [{ eventId: "1", entryTime: "34.2" }],
    ],
    [
      "a status replaces the mark",
      [
        { type: "addEntry", athleteId: "a2", eventId: "3" },
        { type: "setEntryStatus", athleteId: "a2", eventId: "3", value: "H" },
        { type: "setEntryStatus", athleteId: "a2", eventId: "3", value: "WDR" },
      ],
      "a2",
      [{ eventId: "3", entryTime: "NT", status: "WDR" }],
    ],
    [
      "removing takes the entry out",
      [
        { type: "addEntry", athleteId: "a2", eventId: "1" },
        { type: "removeEntry", athleteId: "a2", eventId: "1" },
      ],
      "a2",
      [],
    ],
    ["an athlete of another club is not touched", [{ type: "addEntry", athleteId: "b1", eventId: "1" }], "b1", []],
    [
      "a time without an entry adds none",
      [{ type: "setEntryTime", athleteId: "a2", eventId: "1", entryTime: "34.21" }],
      "a2",
      [],
    ],
  ])("%s", (_, actions, athleteId, expected) => {
    const start = sheet();
    start.draft.course = "SCM";
    start.draft.clubs[0].athletes[0].swims = swims;
    expect(entries(apply(start, ...actions), athleteId)).toEqual(expected);
  });

  it("an entry action that changes nothing keeps the state", () => {
    const state = sheet();
    expect(reduce(state, { type: "removeEntry", athleteId: "a1", eventId: "1" })).toBe(state);
    expect(
      reduce(sheet({ draft: draftOf([]) }), { type: "addEntry", athleteId: "a1", eventId: "1" }).draft.clubs,
    ).toEqual([]);
  });

  it("view changes set only the fields they name; folded sessions outlive mode and athlete changes", () => {
    const state = apply(
      sheet(),
      { type: "view", change: { collapsedSessions: ["session-1"], athleteQuery: "фам" } },
      { type: "view", change: { mode: "athlete", athleteQuery: "" } },
      { type: "view", change: { currentAthleteId: "a2" } },
    );
    expect(state).toMatchObject({
      mode: "athlete",
      athleteQuery: "",
      currentAthleteId: "a2",
      collapsedSessions: ["session-1"],
    });
    expect(reduce(state, { type: "replaceDraft", draft: demoMeet() }).collapsedSessions).toEqual([]);
  });

  it("a refusal's target opens that athlete by athlete, with the event's session unfolded and nothing filtered", () => {
    const state = apply(
      sheet({
        panel: "athletes",
        sessionFilter: "session-1",
        eventQuery: "брасс",
        scope: "entered",
        athleteQuery: "x",
        collapsedSessions: ["session-2", "session-1"],
      }),
      {
        type: "showNotice",
        message: "Не удалось скачать заявку. …",
        error: true,
        target: { athleteId: "a3", eventId: "7" },
      },
    );
    expect(state.notice?.target).toEqual({ athleteId: "a3", eventId: "7" });
    expect(reduce(state, { type: "openTarget", target: state.notice!.target! })).toMatchObject({
      mode: "athlete",
      currentAthleteId: "a3",
      panel: null,
      sessionFilter: "all",
      distanceFilter: "all",
      eventQuery: "",
      athleteQuery: "",
      scope: "all",
      collapsedSessions: ["session-1"],
      notice: null,
    });
  });
});

describe("relay teams in the sheet", () => {
  const relayDraft = () => {
    const draft = draftOf([club("a", [athlete("a1"), athlete("a2")])]);
    const event = { ...draft.events[0], id: "r", relayCount: 4 };
    return { ...draft, events: [...draft.events, event] };
  };

  it("changes the current club's teams; a deleted athlete leaves its places", () => {
    let state = { ...initialState(web, { data: relayDraft(), isDemo: false }) };
    state = reduce(state, { type: "relay", change: { kind: "add", eventId: "r" } });
    state = reduce(state, {
      type: "relay",
      change: { kind: "leg", teamIndex: 0, eventId: "r", leg: 1, athleteId: "a1" },
    });
    state = reduce(state, {
      type: "relay",
      change: { kind: "leg", teamIndex: 0, eventId: "r", leg: 2, athleteId: "a2" },
    });
    state = reduce(state, { type: "deleteAthlete", clubId: "a", athleteId: "a1", nextAthleteId: "a2" });
    expect(state.draft.clubs[0].relays![0].entries[0].positions).toEqual([{ number: 2, athleteId: "a2" }]);
  });

  it("asks before a team with swimmers goes, and not before an empty one", () => {
    const dispatched: Action[] = [];
    const { relayActions } = sheetCallbacks((action) => dispatched.push(action));
    relayActions.onRemoveTeam(0, "r", 1, 0);
    relayActions.onRemoveTeam(1, "r", 2, 3);
    const remove = (teamIndex: number): Action => ({
      type: "relay",
      change: { kind: "remove", teamIndex, eventId: "r" },
    });
    expect(dispatched[0]).toEqual(remove(0));
    const asked = dispatched[1] as Extract<Action, { type: "ask" }>;
    expect([asked.type, asked.prompt.title, asked.prompt.action]).toEqual(["ask", "Убрать команду 2?", "Убрать"]);
    asked.prompt.accept();
    expect(dispatched[2]).toEqual(remove(1));
  });
});

describe("undo and redo of the draft", () => {
  const relayEvent = { ...demoMeet().events[0], id: "r", number: "13", relayCount: 4 };
  function entered(): SheetState {
    const state = sheet({ currentClubId: "a", currentAthleteId: "a1" });
    return { ...state, draft: { ...state.draft, events: [...state.draft.events, relayEvent] } };
  }
  const eventId = demoMeet().events[0].id;
  const typed = ["3", "34", "34.2", "34.21"].map((entryTime): Action => ({
    type: "setEntryTime",
    athleteId: "a1",
    eventId,
    entryTime,
  }));
  const work: Action[] = [
    { type: "addEntry", athleteId: "a1", eventId },
    ...typed,
    { type: "setEntryStatus", athleteId: "a1", eventId, value: "SICK" },
    { type: "relay", change: { kind: "add", eventId: "r" } },
    { type: "relay", change: { kind: "leg", teamIndex: 0, eventId: "r", leg: 1, athleteId: "a2" } },
    { type: "deleteAthlete", clubId: "a", athleteId: "a2", nextAthleteId: "a1" },
    { type: "saveClub", club: club("n", [athlete("n1")]) },
    { type: "removeClub", clubId: "b" },
  ];

  it("takes back every change one step at a time, a typed time as one step, and does them again", () => {
    const drafts: Meet[] = [];
    let state = entered();
    drafts.push(state.draft);
    for (const action of work) {
      state = reduce(state, action);
      if (drafts.at(-1) !== state.draft && !(action.type === "setEntryTime" && action !== typed[0]))
        drafts.push(state.draft);
      else drafts[drafts.length - 1] = state.draft;
    }
    expect(state.history.undo).toHaveLength(drafts.length - 1);
    for (let i = drafts.length - 2; i >= 0; i--) {
      state = reduce(state, { type: "undo" });
      expect(state.draft).toEqual(drafts[i]);
    }
    expect(reduce(state, { type: "undo" })).toBe(state);
    for (let i = 1; i < drafts.length; i++) {
      state = reduce(state, { type: "redo" });
      expect(state.draft).toEqual(drafts[i]);
    }
  });

  it("keeps at least a hundred steps, and a new change ends what could be done again", () => {
    let state = entered();
    const start = state.draft;
    state = reduce(state, { type: "addEntry", athleteId: "a1", eventId });
    state = reduce(state, { type: "addEntry", athleteId: "a3", eventId });
    for (let i = 0; i < 150; i++)
      state = reduce(state, {
        type: "setEntryTime",
        athleteId: i % 2 ? "a1" : "a3",
        eventId,
        entryTime: `${30 + (i % 20)}.00`,
      });
    for (let i = 0; i < 152; i++) state = reduce(state, { type: "undo" });
    expect(state.draft).toEqual(start);
    state = reduce(reduce(state, { type: "redo" }), { type: "addEntry", athleteId: "a2", eventId });
    expect(state.history.redo).toEqual([]);
  });

  it("starts again with a newly opened file", () => {
    const state = reduce(reduce(entered(), work[0]), { type: "replaceDraft", draft: demoMeet() });
    expect(state.history).toEqual({ undo: [], redo: [] });
    expect(reduce(state, { type: "undo" }).draft).toBe(state.draft);
  });

  it.each([
    ["an entry", { type: "removeEntry", athleteId: "a1", eventId } as Action, /^Старт удалён: Фамилия a1 Имя, № 1 · /],
    [
      "an athlete",
      { type: "deleteAthlete", clubId: "a", athleteId: "a1", nextAthleteId: "a2" } as Action,
      /^Спортсмен удалён$/,
    ],
    ["a club", { type: "removeClub", clubId: "a" } as Action, /^Команда «Клуб a» убрана из заявки$/],
    [
      "a relay team",
      { type: "relay", change: { kind: "remove", teamIndex: 0, eventId: "r" } } as Action,
      /^Эстафетная команда 1 убрана$/,
    ],
  ])("deleting %s says so with «Вернуть», which takes it back though other changes came after", (_, remove, text) => {
    const before = apply(
      entered(),
      { type: "addEntry", athleteId: "a1", eventId },
      { type: "relay", change: { kind: "add", eventId: "r" } },
    );
    const removed = reduce(before, remove);
    expect(removed.notice?.message).toMatch(text);
    const step = removed.notice!.revert;
    expect(step).toBe(removed.history.undo.at(-1));
    const later = reduce(removed, { type: "saveClub", club: club("n", []) });
    const back = reduce(later, { type: "revert", step: step as Exclude<typeof step, "pending" | undefined> });
    expect(back.draft.clubs.filter((c) => c.id !== "n")).toEqual(before.draft.clubs);
    expect(back.draft.clubs.some((c) => c.id === "n")).toBe(true);
    expect(back.notice).toEqual({ message: "Данные восстановлены", error: false });
  });

  it("a time field left without an edit changes nothing", () => {
    const state = entered();
    const stored = apply(
      state,
      { type: "addEntry", athleteId: "a1", eventId },
      { type: "setEntryTime", athleteId: "a1", eventId, entryTime: "00:41.50" },
    );
    expect(reduce(stored, { type: "setEntryTime", athleteId: "a1", eventId, entryTime: "41.50" })).toBe(stored);
    const typed = reduce(stored, { type: "setEntryTime", athleteId: "a1", eventId, entryTime: "41.5" });
    expect(reduce(typed, { type: "setEntryTime", athleteId: "a1", eventId, entryTime: "41.50" }).draft).not.toBe(
      typed.draft,
    );
  });

  it("a newer stored draft is taken without a step, and undo still takes back this page's change on it", () => {
    const mine = reduce(entered(), { type: "addEntry", athleteId: "a1", eventId });
    const theirs = { ...mine.draft, clubs: [...mine.draft.clubs, club("t", [])] };
    const taken = reduce(mine, { type: "storedDraft", draft: theirs, isDemo: false });
    expect(taken.history).toBe(mine.history);
    const undone = reduce(taken, { type: "undo" });
    expect(undone.draft.clubs.map((c) => c.id)).toEqual(["a", "b", "c", "t"]);
    expect(undone.draft.clubs[0].athletes[0].entries).toEqual([]);
  });
});
