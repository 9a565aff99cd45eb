import { IDBFactory, IDBObjectStore } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Club } from "../core/index.ts";
import {
  commitTeamChange,
  failureText,
  mergedText,
  saveFailedText,
  type ConflictQuestion,
  type TeamChange,
} from "./commit.ts";
import { noticeView } from "./derive.ts";
import { initialState, reduce, type TeamPage, type TeamState } from "./state.ts";
import { readTeamDatabase, writeTeamDatabase, type TeamDatabase } from "./store.ts";
import { testAthlete } from "./testRecords.ts";

const club = (id: string): Club => ({ id, name: `Клуб ${id}`, athletes: [] });

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

afterEach(() => {
  vi.restoreAllMocks();
});

/** One open section: its state, its page and the editor's `teamDb` and `busy`, as the root wires them. */
function section(held: TeamDatabase, page: TeamPage = "Команда", lesson = false) {
  const window = {
    held,
    page,
    state: initialState(page, held),
    busy: [] as boolean[],
    pages: [] as string[],
    asked: null as ConflictQuestion | null,
  };
  const commit = (change: TeamChange) =>
    commitTeamChange(change, {
      lesson,
      held: window.held,
      page: window.page,
      state: window.state,
      setDb: (database) => (window.held = database),
      setBusy: (busy) => window.busy.push(busy),
      dispatch: (action) => (window.state = reduce(window.state, action)),
      openTeamPage: (next, clubId) => {
        window.page = next;
        window.pages.push(`${next}:${clubId}`);
        window.state = reduce(window.state, { type: "open", clubId });
      },
      ask: (question) => (window.asked = question),
    });
  return { window, commit };
}

describe("commitTeamChange", () => {
  it("stores a write, takes the stored record and opens the team page on the given club", async () => {
    const { window, commit } = section({ revision: 0, clubs: [] });
    await commit({
      database: { revision: 0, clubs: [club("a")] },
      notice: "Клуб сохранён",
      kind: "write",
      clubId: "a",
    });
    expect(window.held).toEqual({ revision: 1, clubs: [club("a")] });
    expect(await readTeamDatabase()).toEqual(window.held);
    expect(window.pages).toEqual(["Команда:a"]);
    expect(window.state).toMatchObject({ selectedClubId: "a", noticeText: "Клуб сохранён", errorText: "", undo: null });
    expect(window.busy).toEqual([true, false]);
  });

  /** Revision 5 holding one club with one athlete, and two windows that read it. */
  async function twoWindows(page: TeamPage = "Команда") {
    let stored: TeamDatabase = { revision: 0, clubs: [] };
    const base = { ...club("base"), athletes: [testAthlete({ id: "p", lastName: "Соколова" })] };
    while (stored.revision < 5) stored = await writeTeamDatabase({ ...stored, clubs: [base] });
    return { stored, base, first: section(stored, page), second: section(stored, page) };
  }

  it("after another window's commit makes its change on the newer record and says so", async () => {
    const { stored, base, first, second } = await twoWindows("Результаты");
    second.window.state = { ...second.window.state, undo: [club("removed")] };
    await first.commit({ database: { ...stored, clubs: [base, club("first")] }, notice: "", kind: "write" });
    const added = { ...base, athletes: [...base.athletes, testAthlete({ id: "q", lastName: "Петрова" })] };
    await second.commit({ database: { ...stored, clubs: [added] }, notice: "Спортсмен добавлен", kind: "write" });

    expect(second.window.held).toEqual({ revision: 7, clubs: [added, club("first")] });
    expect(await readTeamDatabase()).toEqual(second.window.held);
    expect(second.window.asked).toBeNull();
    expect(second.window.pages).toEqual(["Команда:null"]);
    expect(second.window.state).toMatchObject({ errorText: "", undo: null, noticeText: mergedText });
    expect(second.window.busy).toEqual([true, false, true, false]);
  });

  it("asks when the same athlete was changed in both windows, and keeps the view until answered", async () => {
    const renamed = (lastName: string, db: TeamDatabase) => ({
      ...db,
      clubs: [{ ...db.clubs[0], athletes: [{ ...db.clubs[0].athletes[0], lastName }] }],
    });
    const { stored, first, second } = await twoWindows();
    second.window.state = { ...second.window.state, openForm: "athlete", openAthleteId: "p" };
    await first.commit({ database: renamed("Иванова", stored), notice: "", kind: "write" });
    await second.commit({ database: renamed("Петрова", stored), notice: "Сохранено", kind: "write" });

    expect(second.window.asked?.names).toEqual(["Петрова Пётр"]);
    expect(second.window.pages).toEqual([]);
    expect(second.window.state).toMatchObject({ openForm: "athlete", openAthleteId: "p", errorText: "" });
    expect(second.window.held).toBe(stored);

    second.window.asked!.keep();
    expect(second.window.held).toEqual(renamed("Иванова", { ...stored, revision: 6 }));
    await second.window.asked!.overwrite();
    expect(await readTeamDatabase()).toEqual(renamed("Петрова", { ...stored, revision: 7 }));
  });

  it.each([
    ["a quota failure without text", new DOMException("", "QuotaExceededError"), saveFailedText],
    ["a store failure with its own text", new DOMException("Диск переполнен.", "UnknownError"), "Диск переполнен."],
  ])("on %s keeps teamDb and the view", async (_case, failure, shown) => {
    const held = await writeTeamDatabase({ revision: 0, clubs: [club("kept")] });
    const { window, commit } = section(held);
    window.state = { ...window.state, openForm: "newClub", selectedClubId: "kept" };
    vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(() => {
      throw failure;
    });
    await commit({ database: { ...held, clubs: [club("kept"), club("new")] }, notice: "Клуб сохранён", kind: "write" });
    expect(window.held).toBe(held);
    expect(window.pages).toEqual([]);
    expect(window.state).toMatchObject({
      errorText: shown,
      openForm: "newClub",
      selectedClubId: "kept",
      noticeText: "",
    });
    expect(window.busy).toEqual([true, false]);
    vi.restoreAllMocks();
    expect(await readTeamDatabase()).toEqual(held);
  });

  it("in a lesson raises only the revision and never opens the store", async () => {
    const open = vi.spyOn(indexedDB, "open");
    const { window, commit } = section({ revision: 0, clubs: [club("demo")] }, "Команда", true);
    await commit({ database: { revision: 0, clubs: [] }, notice: "Данные удалены", kind: "remove", reset: true });
    expect(window.held).toEqual({ revision: 1, clubs: [] });
    expect(window.state.undo).toEqual([club("demo")]);
    expect(open).not.toHaveBeenCalled();
  });

  it("keeps the removed clubs for undo, and the undo commit brings them back without links", async () => {
    const held = await writeTeamDatabase({ revision: 0, clubs: [club("a"), club("b")] });
    const { window, commit } = section(held);
    await commit({ database: { ...held, clubs: [club("a")] }, notice: "Данные удалены", kind: "remove" });
    expect(window.pages).toEqual([]);
    expect(noticeView(window.state)).toEqual({ text: "Данные удалены", undoable: true });

    await commit({
      database: { ...window.held, clubs: window.state.undo! },
      notice: "Данные восстановлены",
      kind: "undo",
    });
    expect(window.held).toEqual({ revision: 3, clubs: [club("a"), club("b")] });
    expect(window.pages).toEqual(["Команда:null"]);
    expect(noticeView(window.state)).toEqual({ text: "Данные восстановлены", undoable: false });
  });
});

describe("failureText", () => {
  it.each([
    [new Error("Текст."), "Текст."],
    [new Error(""), saveFailedText],
    ["Строка.", "Строка."],
    [null, saveFailedText],
    [{}, saveFailedText],
  ])("%j → %s", (failure, text) => {
    expect(failureText(failure)).toBe(text);
  });
});

describe("the notice", () => {
  const after = (state: TeamState, ...actions: Parameters<typeof reduce>[1][]) => actions.reduce(reduce, state);
  const start = initialState("Команда", { revision: 0, clubs: [] });

  it("loses its text when its last setting expires, and keeps the undo link", () => {
    const removed = after(start, { type: "committed", undo: [club("a")] }, { type: "notice", text: "Данные удалены" });
    const setAgain = after(removed, { type: "notice", text: "Данные удалены" });
    expect(after(setAgain, { type: "noticeExpired", setting: removed.noticeSetting }).noticeText).toBe(
      "Данные удалены",
    );
    const expired = after(setAgain, { type: "noticeExpired", setting: setAgain.noticeSetting });
    expect(expired.noticeText).toBe("");
    expect(noticeView(expired)).toEqual({ text: "Данные удалены", undoable: true });
    expect(noticeView(after(expired, { type: "dropUndo" }))).toBeNull();
  });

  it.each([
    [
      "an import dialog",
      {
        importData: { name: "", city: "", startDate: "", endDate: "", course: "", sessions: [], events: [], clubs: [] },
      },
    ],
    ["a form", { openForm: "athlete" as const }],
  ])("with only an undo snapshot hides while %s is open", (_case, open) => {
    const removed = after(start, { type: "committed", undo: [club("a")] });
    expect(noticeView({ ...removed, ...open })).toBeNull();
    expect(noticeView({ ...removed, ...open, noticeText: "Клуб сохранён" })).toEqual({
      text: "Клуб сохранён",
      undoable: true,
    });
  });
});
