// @vitest-environment jsdom
// The by-athlete mode: the roster column and the athlete's programme by session.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AthleteGroup } from "../programme.ts";
import { ByAthlete, type ByAthleteProps } from "./ByAthlete.tsx";
import { actions, athlete, entry, event } from "./EntryCellTesting.tsx";
import { Roster } from "./Roster.tsx";

afterEach(cleanup);

const anna = athlete("a1", "Иванова", "Анна", { namePrefix: "Петровна", entries: [entry("e1"), entry("e3")] });
const boris = athlete("a2", "Борисов", "Борис", { gender: "M", birthDate: "2011-01-01" });
const vera = athlete("a3", "Веснина", "Вера", { gender: "N" });
const roster = [anna, boris, vera];

describe("the roster column", () => {
  it("numbers the found athletes and marks the current one", () => {
    const onView = vi.fn();
    render(
      <Roster
        roster={roster}
        found={[boris, vera]}
        currentAthleteId="a3"
        athleteQuery="в"
        athleteSort="list"
        onView={onView}
      />,
    );
    const column = screen.getByRole("navigation", { name: "Состав команды" });
    expect(within(column).getByText("3 спортсмена")).toBeTruthy();
    const [first, second] = within(column).getAllByRole("button");
    expect(first.textContent).toBe("01Борисов Борис2011 · М · 0 стартов");
    expect(second.textContent).toBe("02Веснина Вера2012 · Н · 0 стартов");
    expect(second.getAttribute("aria-current")).toBe("true");
    fireEvent.click(first);
    expect(onView).toHaveBeenLastCalledWith({ currentAthleteId: "a2" });
    const search = within(column).getByRole("searchbox", { name: "Найти спортсмена в списке" });
    expect(search).toHaveProperty("value", "в");
    expect(search.getAttribute("placeholder")).toBe("Поиск по фамилии");
  });

  it.each([
    [roster, "Никого не найдено"],
    [[], "В команде пока нет спортсменов"],
  ])("with nobody found says %#", (all, message) => {
    render(
      <Roster roster={all} found={[]} currentAthleteId="" athleteQuery="zz" athleteSort="list" onView={vi.fn()} />,
    );
    expect(screen.getByText(message)).toBeTruthy();
  });

  it("takes the plural rule for its counts", () => {
    render(
      <Roster
        roster={[anna]}
        found={[anna]}
        currentAthleteId="a1"
        athleteQuery=""
        athleteSort="list"
        onView={vi.fn()}
      />,
    );
    expect(screen.getByText("1 спортсмен")).toBeTruthy();
    expect(screen.getByRole("button").textContent).toContain("2012 · Ж · 2 старта");
  });
});

describe("the athlete detail", () => {
  const e1 = event("e1", "1", 50);
  const e2 = event("e2", "2", 100, "M");
  const e3 = event("e3", "3", 200, "F", "s2");
  const groups: AthleteGroup[] = [
    {
      session: { id: "s1", number: "1", name: "Утро", date: "2026-12-19" },
      sessionId: "s1",
      label: "Утро",
      entered: 1,
      cards: [
        { athlete: anna, event: e1, entry: anna.entries[0] },
        { athlete: anna, event: e2, eligibility: { eligible: false, reason: "Дистанция для другого пола." } },
      ],
    },
    {
      session: { id: "s2", number: "2", name: "", date: "" },
      sessionId: "s2",
      label: "Сессия 2",
      entered: 1,
      cards: [{ athlete: anna, event: e3, entry: anna.entries[1] }],
    },
  ];
  const props = (more: Partial<ByAthleteProps> = {}): ByAthleteProps => ({
    hasClub: true,
    roster,
    athlete: anna,
    next: boris,
    groups,
    scope: "all",
    collapsedSessions: [],
    actions: actions(),
    onView: vi.fn(),
    onNewClub: vi.fn(),
    onNewAthlete: vi.fn(),
    onEditAthlete: vi.fn(),
    ...more,
  });

  it("shows the athlete, steps through the roster and opens the athlete's form", () => {
    const p = props();
    render(<ByAthlete {...p} />);
    const detail = screen.getByRole("region", { name: "Дистанции выбранного спортсмена" });
    expect(within(detail).getByRole("heading", { level: 3 }).textContent).toBe("Иванова Анна Петровна");
    expect(within(detail).getByText("2012 г.р. · 2 заявлено")).toBeTruthy();
    expect(within(detail).getByText("2012 г.р. · Девушки · 2 заявлено")).toBeTruthy();
    for (const button of within(detail).getAllByRole("button", { name: "Предыдущий спортсмен" })) {
      expect(button).toHaveProperty("disabled", true);
    }
    fireEvent.click(within(detail).getAllByRole("button", { name: "Следующий спортсмен" })[0]);
    expect(p.onView).toHaveBeenLastCalledWith({ currentAthleteId: "a2" });
    fireEvent.change(within(detail).getByRole("combobox", { name: "Спортсмен" }), { target: { value: "a3" } });
    expect(p.onView).toHaveBeenLastCalledWith({ currentAthleteId: "a3" });
    fireEvent.click(within(detail).getByRole("button", { name: "Редактировать спортсмена" }));
    fireEvent.click(within(detail).getByRole("button", { name: "Изменить спортсмена" }));
    expect(p.onEditAthlete).toHaveBeenCalledTimes(2);
    expect(p.onEditAthlete).toHaveBeenCalledWith("a1");
    expect(within(detail).getByText("3 дистанции по фильтрам")).toBeTruthy();
  });

  it("lists sessions with their counts, cards with the reason as text, and folds a session", () => {
    const p = props({ collapsedSessions: ["s0"] });
    render(<ByAthlete {...p} />);
    const [morning, second] = screen.getAllByRole("button", { expanded: true });
    expect(morning.textContent).toBe("Утро19.12.20261 заявлено · 2 дистанции");
    expect(second.textContent).toBe("Сессия 21 заявлено · 1 дистанция");
    const cards = screen.getAllByRole("listitem");
    expect(cards.map((card) => card.className.includes("sg-entered"))).toEqual([true, false, true]);
    expect(cards[0].textContent).toContain("#150мВольный стильДевушки");
    expect(within(cards[1]).getByText("Не подходит по полу").title).toBe("Дистанция для другого пола.");
    expect(within(cards[1]).queryByText("Не подходит по возрасту или полу")).toBeNull();
    fireEvent.click(morning);
    expect(p.onView).toHaveBeenLastCalledWith({ collapsedSessions: ["s0", "s1"] });
  });

  it("hides the cards of a folded session", () => {
    render(<ByAthlete {...props({ collapsedSessions: ["s1"] })} />);
    expect(screen.getByRole("button", { expanded: false }).textContent).toContain("Утро");
    expect(screen.getAllByRole("listitem")).toHaveLength(1);
  });

  it.each([
    ["entered", "У спортсмена пока нет заявленных дистанций.", "Показать доступные дистанции", "available"],
    ["available", "По выбранным условиям подходящих дистанций нет.", "Показать все дистанции", "all"],
    ["all", "По выбранным условиям подходящих дистанций нет.", "Показать все дистанции", "all"],
  ] as const)(
    "without events under scope %s says %j and %s clears the toolbar filters",
    (scope, message, label, next) => {
      const p = props({ groups: [], scope });
      render(<ByAthlete {...p} />);
      expect(screen.getByText(message)).toBeTruthy();
      fireEvent.click(screen.getByRole("button", { name: label }));
      expect(p.onView).toHaveBeenLastCalledWith({
        scope: next,
        sessionFilter: "all",
        distanceFilter: "all",
        eventQuery: "",
      });
    },
  );

  it.each([
    [true, "В этой команде пока нет спортсменов.", "Добавить спортсмена", "onNewAthlete"],
    [false, "Чтобы добавить спортсменов, сначала создайте команду.", "Создать команду", "onNewClub"],
  ] as const)("without an athlete (club: %s) says %j", (hasClub, message, label, callback) => {
    const p = props({ hasClub, athlete: undefined, roster: [] });
    render(<ByAthlete {...p} />);
    expect(screen.getByText(message)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: label }));
    expect(p[callback]).toHaveBeenCalled();
  });
});
