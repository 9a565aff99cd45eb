// @vitest-environment jsdom
// The by-event mode's pieces: toolbar, top row, day strip, programme list and event detail.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Session } from "../../core/index.ts";
import type { EventRowsEmpty, ProgrammeGroup } from "../programme.ts";
import { DayStrip } from "./DayStrip.tsx";
import { actions, athlete, entry, event } from "./EntryCellTesting.tsx";
import { EventDetail, type EventDetailProps } from "./EventDetail.tsx";
import { Programme } from "./Programme.tsx";
import { Toolbar } from "./Toolbar.tsx";
import { ToolbarWorkRow } from "./ToolbarWorkRow.tsx";

afterEach(cleanup);

const sessions: Session[] = [
  { id: "s1", number: "1", name: "Утро", date: "2026-12-19" },
  { id: "s2", number: "2", name: "", date: "" },
];
const free50 = event("e1", "1", 50);
const back100 = { ...event("e2", "2", 100, "M"), name: "100 м — На спине", stroke: "BACK" };
const groups: ProgrammeGroup[] = [
  { sessionId: "s1", label: "Утро", date: "2026-12-19", events: [free50] },
  { sessionId: "s2", label: "Сессия 2", date: "", events: [back100] },
];

describe("toolbar and top row", () => {
  it("names its filters and reports the fields each choice changes", () => {
    const onView = vi.fn();
    render(
      <Toolbar
        sessions={sessions}
        distances={[50, 100]}
        sessionFilter="all"
        distanceFilter="all"
        eventQuery=""
        onView={onView}
      />,
    );
    const bar = screen.getByRole("region", { name: "Фильтры стартового листа" });
    const session = within(bar).getByRole("combobox", { name: "Сессия" });
    expect(
      within(session)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Все сессии", "Утро", "Часть 2"]);
    fireEvent.change(session, { target: { value: "s1" } });
    expect(onView).toHaveBeenLastCalledWith({ sessionFilter: "s1", currentEventId: "", day: "2026-12-19" });
    const distance = within(bar).getByRole("combobox", { name: "Длина дистанции" });
    expect(
      within(distance)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Все", "50 м", "100 м"]);
    fireEvent.change(distance, { target: { value: "100" } });
    expect(onView).toHaveBeenLastCalledWith({ distanceFilter: "100" });
    const search = within(bar).getByRole("searchbox", { name: "Поиск дистанции" });
    expect(search.getAttribute("placeholder")).toBe("Поиск по программе");
    fireEvent.change(search, { target: { value: "брасс" } });
    expect(onView).toHaveBeenLastCalledWith({ eventQuery: "брасс" });
  });

  it("switches the mode, also to the current one, emptying the athlete search", () => {
    const onView = vi.fn();
    const onNewAthlete = vi.fn();
    render(
      <ToolbarWorkRow
        mode="program"
        eventCount={21}
        entryCount={2}
        hasClub={false}
        onView={onView}
        onNewAthlete={onNewAthlete}
      />,
    );
    expect(screen.getByRole("heading").textContent).toBe("Программа соревнований");
    expect(screen.getByText("21 дистанция · 2 заявки")).toBeTruthy();
    const group = screen.getByRole("group", { name: "Режим работы" });
    expect(within(group).getByRole("button", { name: "По дистанции" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(within(group).getByRole("button", { name: "По дистанции" }));
    expect(onView).toHaveBeenLastCalledWith({ mode: "program", athleteQuery: "" });
    fireEvent.click(within(group).getByRole("button", { name: "По спортсмену" }));
    expect(onView).toHaveBeenLastCalledWith({ mode: "athlete", athleteQuery: "" });
    fireEvent.click(screen.getByRole("button", { name: "Создать команду" }));
    expect(onNewAthlete).toHaveBeenCalled();
  });
});

describe("the day strip", () => {
  const pressed = () => screen.queryAllByRole("button", { pressed: true }).map((b) => b.textContent);

  it("numbers the days, adds Все дни for two or more, and resets session and event", () => {
    const onView = vi.fn();
    render(<DayStrip days={["2026-12-20", "2026-12-19"]} day="2026-12-19" onView={onView} />);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual([
      "День 120.12.2026",
      "День 219.12.2026",
      "Все дни",
    ]);
    expect(pressed()).toEqual(["День 219.12.2026"]);
    fireEvent.click(screen.getByRole("button", { name: "Все дни" }));
    expect(onView).toHaveBeenLastCalledWith({ day: "all", sessionFilter: "all", currentEventId: "" });
  });

  it.each([
    [["2026-12-19"], "all", []],
    [["2026-12-19"], "2026-12-18", []],
  ])("with days %j and day %s presses %j and has no Все дни", (days, day, expected) => {
    render(<DayStrip days={days} day={day} onView={vi.fn()} />);
    expect(pressed()).toEqual(expected);
    expect(screen.queryByRole("button", { name: "Все дни" })).toBeNull();
  });
});

describe("the programme list", () => {
  it("lists the groups with their events, marks the current one and counts entries", () => {
    const onView = vi.fn();
    render(
      <Programme
        groups={groups}
        eventCount={2}
        currentEventId="e2"
        entryCounts={new Map([["e1", 3]])}
        onView={onView}
      />,
    );
    const nav = screen.getByRole("navigation", { name: "Выбор дистанции" });
    expect(within(nav).getByText("2 дистанции")).toBeTruthy();
    const [first, second] = within(nav).getAllByRole("button");
    expect(first.textContent).toBe("150 м · Вольный стильДевушки3");
    expect(second.textContent).toBe("2100 м · На спинеЮноши—");
    expect(second.getAttribute("aria-current")).toBe("true");
    expect(first.getAttribute("aria-current")).toBeNull();
    fireEvent.click(first);
    expect(onView).toHaveBeenLastCalledWith({ currentEventId: "e1" });
  });

  it("offers to reset the filters when no event passes them", () => {
    const onView = vi.fn();
    render(<Programme groups={[]} eventCount={0} currentEventId="" entryCounts={new Map()} onView={onView} />);
    expect(screen.getByText("По фильтрам дистанций не найдено.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Сбросить фильтры" }));
    expect(onView).toHaveBeenLastCalledWith({
      sessionFilter: "all",
      distanceFilter: "all",
      day: "all",
      eventQuery: "",
    });
  });
});

describe("the event detail", () => {
  const anna = athlete("a1", "Иванова", "Анна", { license: "КМС", entries: [entry("e1")] });
  const boris = athlete("a2", "Борисов", "Борис", { gender: "M", birthDate: "2011-01-01" });
  const props = (more: Partial<EventDetailProps> = {}): EventDetailProps => ({
    event: free50,
    session: sessions[0],
    date: "2026-12-19",
    entryCount: 1,
    next: back100,
    groups,
    scope: "all",
    athleteQuery: "",
    rows: [
      { athlete: anna, event: free50, entry: anna.entries[0] },
      { athlete: boris, event: free50, eligibility: { eligible: false, reason: "Дистанция для другого пола." } },
    ],
    empty: undefined,
    actions: actions(),
    athleteSort: "list",
    onAddMany: vi.fn(),
    onView: vi.fn(),
    onNewClub: vi.fn(),
    onNewAthlete: vi.fn(),
    ...more,
  });

  it("shows the event's facts, steps to its neighbours and lists the rows", () => {
    const p = props();
    render(<EventDetail {...p} />);
    const detail = screen.getByRole("region", { name: "Заявки на выбранную дистанцию" });
    expect(within(detail).getByRole("heading").textContent).toBe("50 м вольный стиль");
    expect(within(detail).getByText("№ 1 · Утро · Девушки · 19.12.2026 · 1 заявка")).toBeTruthy();
    expect(within(detail).getByRole("button", { name: "Предыдущая дистанция" })).toHaveProperty("disabled", true);
    fireEvent.click(within(detail).getByRole("button", { name: "Следующая дистанция" }));
    expect(p.onView).toHaveBeenLastCalledWith({ currentEventId: "e2" });
    const rows = within(detail).getAllByRole("listitem");
    expect(rows.map((row) => row.querySelector(".sg-row-sub")?.textContent)).toEqual([
      "2012 г.р. · Ж · КМС",
      "2011 г.р. · М · Без разряда · не допущен",
    ]);
    expect(rows[0].className).toContain("sg-entered");
    expect(within(rows[1]).getByText("Не подходит по полу")).toBeTruthy();
    const search = within(detail).getByRole("searchbox", { name: "Поиск спортсмена" });
    expect(search.getAttribute("placeholder")).toBe("Найти спортсмена");
    fireEvent.click(within(detail).getByRole("button", { name: "Заявлены" }));
    expect(p.onView).toHaveBeenLastCalledWith({ scope: "entered" });
  });

  it("offers the event drop-down of the phone layout by session", () => {
    const p = props();
    render(<EventDetail {...p} />);
    const select = screen.getByRole("combobox", { name: "Выбрать дистанцию" });
    expect([...select.querySelectorAll("optgroup")].map((g) => g.label)).toEqual(["Утро", "Сессия 2"]);
    expect(
      within(select)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["№1 · 50 м · Вольный стиль · Девушки", "№2 · 100 м · На спине · Юноши"]);
    fireEvent.change(select, { target: { value: "e2" } });
    expect(p.onView).toHaveBeenLastCalledWith({ currentEventId: "e2" });
  });

  it("writes a missing number, session name and date the way the sheet does", () => {
    render(
      <EventDetail {...props({ event: { ...free50, number: "" }, session: undefined, date: "", entryCount: 5 })} />,
    );
    expect(screen.getByText("№ — · Сессия · Девушки · Дата не указана · 5 заявок")).toBeTruthy();
  });

  it("without an event offers the whole programme", () => {
    const p = props({ event: undefined });
    render(<EventDetail {...p} />);
    expect(screen.getByText("Выберите день или измените фильтры программы.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Показать всю программу" }));
    expect(p.onView).toHaveBeenLastCalledWith({
      sessionFilter: "all",
      distanceFilter: "all",
      day: "all",
      eventQuery: "",
    });
  });

  it.each([
    ["noClub", "Чтобы заявить спортсменов, сначала создайте команду.", "Создать команду", "onNewClub", undefined],
    ["noAthletes", "В команде пока нет спортсменов.", "Добавить спортсмена", "onNewAthlete", undefined],
    ["notFound", "По запросу «Иван» спортсменов не найдено.", "Очистить поиск", "onView", { athleteQuery: "" }],
    [
      "noneEntered",
      "На эту дистанцию пока никто не заявлен.",
      "Показать доступных спортсменов",
      "onView",
      { scope: "available" },
    ],
    [
      "noneAvailable",
      "Нет спортсменов, подходящих по полу и возрасту для этой дистанции.",
      "Показать весь состав",
      "onView",
      { scope: "all", athleteQuery: "" },
    ],
  ] as const)("with no rows for %s says %j and %s", (empty, message, label, callback, change) => {
    const p = props({ rows: [], empty: empty as EventRowsEmpty, athleteQuery: " Иван " });
    render(<EventDetail {...p} />);
    expect(screen.getByText(message)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: label }));
    if (change) expect(p.onView).toHaveBeenLastCalledWith(change);
    else expect(p[callback]).toHaveBeenCalled();
  });
});
