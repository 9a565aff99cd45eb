// The export flow against the real core: its checks, the file names, the saved archive read back,
// and the writer's refusals with the athlete and entry they name.
import { describe, expect, it, vi } from "vitest";
import { openLenexFile, readLenex, type Athlete, type Club, type Entry, type Meet } from "../core/index.ts";
import { cleanFileName, entriesFileName, exportEntries, type ExportRequest } from "./export.ts";
import { relayTeam } from "./relays.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

const invitation = `<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0"><CONSTRUCTOR name="Организатор"/><MEETS><MEET name="Кубок Мытищ" city="Мытищи" course="SCM">
<AGEDATE type="YEAR" value="2026-12-19"/>
<SESSIONS><SESSION number="1" date="2026-12-19"><EVENTS>
<EVENT eventid="1" number="1" gender="F"><SWIMSTYLE distance="50" stroke="FREE"/>
<AGEGROUPS><AGEGROUP agegroupid="11" agemin="9" agemax="18"/></AGEGROUPS></EVENT>
<EVENT eventid="2" number="2" gender="M"><SWIMSTYLE distance="100" stroke="BREAST"/></EVENT>
</EVENTS></SESSION></SESSIONS></MEET></MEETS></LENEX>`;

function athlete(id: string, lastName: string, firstName: string, gender: string, entries: Entry[]): Athlete {
  return { id, lastName, firstName, birthDate: "2012-05-01", gender, entries };
}

const anna = athlete("a-1", "Иванова", "Анна", "F", [{ eventId: "1", entryTime: "34.21", special: "X" }]);
const petr = athlete("a-2", "Петров", "Пётр", "M", [{ eventId: "2", entryTime: "1:20.00", status: "WDR" }]);
const dolphin: Club = { id: "c-1", name: "Дельфин", shortName: "СШ Дельфин", athletes: [anna, petr] };
const wave: Club = {
  id: "c-2",
  name: "Волна",
  athletes: [athlete("a-3", "Волнова", "Вера", "F", [{ eventId: "1", entryTime: "NT" }])],
};
const draft: Meet = { ...readLenex(invitation, "entries"), clubs: [dolphin, wave] };

function run(club: Club | undefined, more: Partial<ExportRequest> = {}) {
  const showNotice = vi.fn();
  const saved: { bytes?: Uint8Array; text?: string; name?: string } = {};
  const request: ExportRequest = {
    draft,
    currentClub: club,
    showNotice,
    saveLxfArchive: vi.fn(async (bytes: Uint8Array, name: string) => {
      Object.assign(saved, { bytes, name });
      return true;
    }),
    saveLenexFile: vi.fn(async (text: string, name: string) => {
      Object.assign(saved, { text, name });
      return true;
    }),
    ...more,
  };
  return { done: exportEntries(request), showNotice, saved, request };
}

const relayInvitation = invitation.replace(
  "</EVENTS>",
  '<EVENT eventid="3" number="3" gender="F"><SWIMSTYLE distance="50" stroke="FREE" relaycount="4"/></EVENT></EVENTS>',
);
const swimmers = ["Аня", "Вера", "Галя", "Даша"].map((name, i) => athlete(`g-${i + 1}`, "Пловцова", name, "F", []));
const girls = relayTeam(1, "F", [
  {
    eventId: "3",
    entryTime: "2:10.00",
    positions: swimmers.map((swimmer, i) => ({ number: i + 1, athleteId: swimmer.id })),
  },
]);

describe("file names", () => {
  it.each([
    ["СШ «Олимп»/Юниор", "СШ «Олимп»Юниор"],
    ['<>:"/\\|?*', "team"],
    ["  Дельфин  ", "Дельфин"],
    [" / Дельфин", "Дельфин"],
    ["Д".repeat(70), "Д".repeat(60)],
    ["", "team"],
  ])("cleanFileName(%j) is %j", (text, name) => expect(cleanFileName(text)).toBe(name));

  it.each([
    [{ ...dolphin }, undefined, "СШ Дельфин_заявка.lxf"],
    [{ ...dolphin, shortName: "" }, undefined, "Дельфин_заявка.lxf"],
    [{ ...dolphin, shortName: "?*", name: "|" }, undefined, "team_заявка.lxf"],
    [{ ...dolphin }, "lxf", "example.lxf"],
    [{ ...dolphin }, "lef", "example.lef"],
    [{ ...dolphin }, "race", "example.lxf"],
  ])("for %j in lesson %j the file is %j", (club, lesson, name) => expect(entriesFileName(club, lesson)).toBe(name));
});

describe("exportEntries", () => {
  it("saves an archive holding only the current club and says so", async () => {
    const { done, showNotice, saved } = run(dolphin);
    await done;
    expect(showNotice).toHaveBeenCalledExactlyOnceWith("Файл заявки .lxf подготовлен");
    expect(saved.name).toBe("СШ Дельфин_заявка.lxf");
    const back = await openLenexFile({ name: "back.lxf", bytes: saved.bytes! } as never, "entries");
    expect(back.clubs.map((c) => c.name)).toEqual(["Дельфин"]);
    expect(back.clubs[0].athletes.map((a) => a.entries)).toEqual([
      [{ eventId: "1", entryTime: "00:34.21", special: "X", status: "EXH", ageGroupId: "11" }],
      [{ eventId: "2", entryTime: "01:20.00", status: "WDR" }],
    ]);
  });

  it("gives the other club's file when the other club is current", async () => {
    const { done, saved } = run(wave);
    await done;
    const back = await openLenexFile({ name: "back.lxf", bytes: saved.bytes! } as never, "entries");
    expect(back.clubs.map((c) => c.name)).toEqual(["Волна"]);
    expect(saved.name).toBe("Волна_заявка.lxf");
  });

  it.each([
    ["no club", undefined, "Не удалось скачать заявку. Сначала создайте или выберите команду."],
    [
      "a club without entries",
      { ...dolphin, athletes: [{ ...anna, entries: [] }] },
      "Не удалось скачать заявку. Нет заявленных дистанций. Добавьте хотя бы один старт и повторите скачивание.",
    ],
    [
      "a club whose relay team has no entry",
      { ...dolphin, athletes: [{ ...anna, entries: [] }], relays: [{ ...girls, entries: [] }] },
      "Не удалось скачать заявку. Нет заявленных дистанций. Добавьте хотя бы один старт и повторите скачивание.",
    ],
  ])("refuses %s before writing anything", async (_what, club, message) => {
    const { done, showNotice, request } = run(club);
    await done;
    expect(showNotice).toHaveBeenCalledExactlyOnceWith(message, true);
    expect(request.saveLxfArchive).not.toHaveBeenCalled();
  });

  it("sends a club that enters only relays", async () => {
    const relays: Club = { id: "c-3", name: "Эстафета", athletes: swimmers, relays: [girls] };
    const { done, showNotice, saved } = run(relays, {
      draft: { ...readLenex(relayInvitation, "entries"), clubs: [relays] },
    });
    await done;
    expect(showNotice).toHaveBeenCalledExactlyOnceWith("Файл заявки .lxf подготовлен");
    const back = await openLenexFile({ name: "back.lxf", bytes: saved.bytes! } as never, "entries");
    // The writer gives the athletes ids of its own: the swimmers are told by name.
    const [club] = back.clubs;
    const names = new Map(club.athletes.map((a) => [a.id, a.firstName]));
    const { entries: _, ...header } = girls;
    expect(club.relays!.map(({ entries: _entries, ...team }) => team)).toEqual([header]);
    expect(
      club.relays![0].entries.map((e) => [
        e.eventId,
        e.entryTime,
        e.positions.map((p) => [p.number, names.get(p.athleteId)]),
      ]),
    ).toEqual([
      [
        "3",
        "02:10.00",
        [
          [1, "Аня"],
          [2, "Вера"],
          [3, "Галя"],
          [4, "Даша"],
        ],
      ],
    ]);
  });

  it.each([
    ["the dialog closed", async () => false, []],
    [
      "the host failed",
      async () => Promise.reject("Отказано в доступе (os error 5)"),
      [["Не удалось скачать заявку. Повторите попытку.", true]],
    ],
  ])("after %s shows the notices expected", async (_what, save, notices) => {
    const { done, showNotice } = run(dolphin, { saveLxfArchive: save });
    await done;
    expect(showNotice.mock.calls).toEqual(notices);
  });

  it("saves a plain document in the lef lesson without a notice", async () => {
    const { done, showNotice, saved, request } = run(dolphin, { lesson: "lef" });
    await done;
    expect(saved.name).toBe("example.lef");
    expect(readLenex(saved.text!, "entries").clubs).toHaveLength(1);
    expect(saved.text).toContain('entrytime="00:00:34.21"');
    expect(request.saveLxfArchive).not.toHaveBeenCalled();
    expect(showNotice).not.toHaveBeenCalled();
  });

  const older = { ...anna, birthDate: "2000-01-01" };
  it.each([
    [
      "the mark H",
      { ...anna, entries: [{ ...anna.entries[0], special: "H" as const }] },
      "Отметка H в заявке на дистанцию № 1 · 50 м вольный стиль не имеет утверждённого соответствия в LENEX 3.0. Уточните её значение перед экспортом.",
      { athleteId: "a-1", eventId: "1" },
    ],
    [
      "an athlete no longer eligible after a birth-date change",
      older,
      "Недопустимая заявка Иванова Анна на дистанцию № 1 · 50 м вольный стиль: Возраст или пол вне групп дистанции.",
      { athleteId: "a-1", eventId: "1" },
    ],
    [
      "an unreadable time",
      { ...anna, entries: [{ eventId: "1", entryTime: "1.02.30" }] },
      "Неверное заявочное время: 1.02.30",
      { athleteId: "a-1", eventId: "1" },
    ],
    [
      "a missing name",
      { ...anna, firstName: " " },
      "Не заполнены фамилия или имя: спортсмен № 2 клуба Дельфин.",
      undefined,
    ],
    [
      "a result status read from the organiser's file",
      { ...anna, entries: [{ ...anna.entries[0], special: null, status: "DNS" as const }] },
      "Статус DNS заявки Иванова Анна на дистанцию № 1 · 50 м вольный стиль — это итог заплыва, а не статус заявки: выберите другой статус.",
      { athleteId: "a-1", eventId: "1" },
    ],
    [
      "a birth date that is no date",
      { ...anna, birthDate: "2012-13-01" },
      "Неверная дата рождения спортсмена: 2012-13-01",
      { athleteId: "a-1" },
    ],
  ])("passes the writer's sentence on for %s, with what it names", async (_what, changed, sentence, target) => {
    const club = { ...dolphin, athletes: [petr, changed] };
    const { done, showNotice } = run(club);
    await done;
    expect(showNotice).toHaveBeenCalledOnce();
    const [message, error, named] = showNotice.mock.calls[0];
    expect(message.startsWith(`Не удалось скачать заявку. ${sentence}`)).toBe(true);
    expect([error, named]).toEqual([true, target]);
  });
});
