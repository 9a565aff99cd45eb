// openFile's branches against the real core through its Node face.
import { existsSync, readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { loadCore } from "../../build/wasm/lenex-core.mjs";
import type { Meet } from "../core/index.ts";
import { demoMeet } from "../draft/demo.ts";
import { emptyDraft } from "../draft/store.ts";
import { openFile } from "./openFile.ts";
import { initialState, reduce, startConditions, type Action, type SheetState } from "./state.ts";

const core = await loadCore();
const fixtures = ["../../../shared/fixtures/lenex/", "../../../../shared/fixtures/lenex/"]
  .map((path) => new URL(path, import.meta.url))
  .find((url) => existsSync(url))!;
const invite = { name: "mytishchi-invite.lxf", bytes: readFileSync(new URL("mytishchi-invite.lxf", fixtures)) };

const encoder = new TextEncoder();
const lef = (name: string, body: string) => ({
  name,
  bytes:
    encoder.encode(`<?xml version="1.0" encoding="UTF-8"?><LENEX version="3.0"><MEETS><MEET name="Кубок" city="Тула" course="SCM">
<SESSIONS><SESSION number="1" date="2026-12-19"><EVENTS><EVENT eventid="1" number="1" gender="M"><SWIMSTYLE distance="100" stroke="BREAST"/></EVENT>
</EVENTS></SESSION></SESSIONS>${body}</MEET></MEETS></LENEX>`),
});
const results = lef(
  "results.lef",
  `<CLUBS><CLUB name="Дельфин"><ATHLETES><ATHLETE athleteid="5" firstname="Иван" lastname="Петров" birthdate="2014-12-31" gender="M">
<RESULTS><RESULT eventid="1" swimtime="00:01:05.30"/></RESULTS></ATHLETE></ATHLETES></CLUB></CLUBS>`,
);
const resultsWithoutAthletes = lef("empty-results.lef", `<CLUBS><CLUB name="Дельфин"/></CLUBS>`);

type File = { name: string; bytes: Uint8Array };

/** Runs openFile over a state, recording every action and applying it. */
async function run(file: File | null, desktop: boolean, draft: Meet, search = "") {
  let state: SheetState = initialState(startConditions(desktop, search), { data: draft, isDemo: false });
  const actions: Action[] = [];
  await openFile(file, {
    start: startConditions(desktop, search),
    getState: () => state,
    dispatch: (action) => {
      actions.push(action);
      state = reduce(state, action);
    },
    open: (f: File, mode) => core.openLenexFile(f, mode),
  });
  return { state, types: actions.map((a) => a.type) };
}

const withClub = demoMeet();
const withoutClub = { ...demoMeet(), clubs: [] };

describe("openFile", () => {
  it.each([
    ["web edition, empty draft", false, emptyDraft()],
    ["desktop edition, a meet without clubs", true, withoutClub],
  ])("an invitation replaces the draft at once: %s", async (_, desktop, draft) => {
    const { state, types } = await run(invite, desktop, draft);
    expect(types).toEqual(["setBusy", "setSection", "replaceDraft", "setBusy"]);
    expect(state.draft.events).toHaveLength(33);
    expect(state.draft.sourceXml).toContain("<LENEX");
    expect(state.notice).toEqual({
      message: "Приглашение загружено: 33 дистанции. Теперь создайте команду.",
      error: false,
    });
    expect([state.busy, state.isDemo, state.section]).toEqual([false, false, null]);
  });

  it("over a meet with a club it asks first; the draft changes only on confirmation", async () => {
    const { state, types } = await run(invite, false, withClub);
    expect(types).toEqual(["setBusy", "setSection", "ask", "setBusy"]);
    expect(state.draft.name).toBe("Демонстрационные соревнования по плаванию");
    expect(state.busy).toBe(false);
    const { title, body, action } = state.prompt!;
    expect({ title, body, action }).toEqual({
      title: expect.stringMatching(/^Открыть «.+»\?$/),
      body: "Новый файл заменит команды и заявки в листе «Демонстрационные соревнования по плаванию». Чтобы сохранить заявку, нажмите «Отмена», затем «Скачать».",
      action: "Заменить лист",
    });
  });

  it.each([
    ["in the desktop edition goes to the results page, the draft untouched", true, "Результаты", 1],
    ["in the web edition is read as an invitation", false, null, 0],
  ])("a results file %s", async (_, desktop, section, swims) => {
    const { state } = await run(results, desktop, withClub);
    expect(state.section).toBe(section);
    expect(state.protocol?.clubs[0].athletes[0].swims?.length ?? 0).toBe(swims);
    if (desktop) expect(state.draft).toEqual(withClub);
    else expect(state.prompt?.title).toBe("Открыть «Кубок»?");
  });

  it("a results file without athletes opens as an invitation in the desktop edition", async () => {
    const { state } = await run(resultsWithoutAthletes, true, emptyDraft());
    expect([state.section, state.protocol, state.draft.name]).toEqual([null, null, "Кубок"]);
  });

  it.each([
    [
      { name: "notes.txt", bytes: encoder.encode("x") },
      "Не удалось открыть «notes.txt». Выберите файл .lef, .xml или .lxf.",
    ],
    [{ name: "broken.lxf", bytes: encoder.encode("PK\u0003\u0004") }, /^Не удалось открыть «broken\.lxf»\. \S.*\.$/],
  ])("a refused file shows the core's sentence and changes nothing: %#", async (file, message) => {
    const { state, types } = await run(file, false, withClub);
    expect(types).toEqual(["setBusy", "showNotice", "setBusy"]);
    expect(state.notice?.message).toMatch(message);
    expect(state.notice?.error).toBe(true);
    expect(state.draft).toEqual(withClub);
    expect([state.currentClubId, state.currentAthleteId]).toEqual(["demo-club-1", "demo-athlete-1"]);
  });

  it("a fault that carries no sentence gets the fixed one", async () => {
    let notice = "";
    await openFile(invite, {
      start: startConditions(false, ""),
      getState: () => initialState(startConditions(false, ""), { data: emptyDraft(), isDemo: false }),
      dispatch: (action) => {
        if (action.type === "showNotice") notice = action.message;
      },
      open: () => Promise.reject(new TypeError("x is undefined")),
    });
    expect(notice).toBe("Не удалось открыть «mytishchi-invite.lxf». Проверьте, что это приглашение LENEX.");
  });

  it.each([
    ["in practice mode", invite, "?lesson=race"],
    ["without a file", null, ""],
  ])("does nothing %s", async (_, file, search) => {
    const { types } = await run(file, false, emptyDraft(), search);
    expect(types).toEqual([]);
  });
});
