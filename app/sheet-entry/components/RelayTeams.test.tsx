// @vitest-environment jsdom
// The relay teams of an event: what each place offers, the "Все" switch, the moves, the suggestion
// and the team's problems.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Event } from "../../core/index.ts";
import { relayTeam } from "../relays.ts";
import type { RelayEventView, RelaySlot } from "../relayView.ts";
import { athlete } from "./EntryCellTesting.tsx";
import { RelayTeams } from "./RelayTeams.tsx";

afterEach(cleanup);

const relay: Event = {
  id: "r",
  number: "33",
  name: "4 × 50 м — Брасс",
  distance: 50,
  stroke: "BREAST",
  gender: "X",
  sessionId: "s1",
  relayCount: 4,
};
const anna = athlete("a", "Иванова", "Анна");
const olga = athlete("o", "Петрова", "Ольга");
const boris = athlete("b", "Борисов", "Борис", { gender: "M" });
const slot = (athleteId: string): RelaySlot => ({
  athleteId,
  candidates: [
    { athlete: anna, reason: null },
    { athlete: olga, reason: "Уже в этой команде." },
    { athlete: boris, reason: "Спортсмен Борисов Борис не подходит команде по полу." },
  ],
});
const team = relayTeam(1, "X", [
  {
    eventId: "r",
    entryTime: "NT",
    positions: [
      { number: 2, athleteId: "o" },
      { number: 3, athleteId: "gone" },
    ],
  },
]);
const view: RelayEventView = {
  teams: [
    {
      teamIndex: 0,
      team,
      entry: team.entries[0],
      legs: [slot(""), slot("o"), slot("gone"), slot("")],
      reserves: [],
      newReserve: slot(""),
      suggestion: { time: "02:20.10", label: "2:20.10" },
      swimmers: 2,
      problems: ["Этапов заполнено: 1 из 4.", "Участник эстафеты gone не найден среди спортсменов клуба."],
    },
  ],
};

function show(event = relay) {
  const actions = { onRelay: vi.fn(), onRemoveTeam: vi.fn() };
  render(
    <RelayTeams
      event={event}
      view={view}
      hasClub
      hasAthletes
      actions={actions}
      onNewClub={vi.fn()}
      onNewAthlete={vi.fn()}
    />,
  );
  return actions;
}

const options = (name: string) =>
  within(screen.getByRole("combobox", { name }))
    .getAllByRole("option")
    .map((o) => [o.textContent, (o as HTMLOptionElement).disabled]);

describe("the relay teams", () => {
  it("offers the athletes who fit, and with «Все» the others, not to be chosen, with the reason", () => {
    show();
    expect(options("Этап 1 команды 1")).toEqual([
      ["— не выбран —", false],
      ["Иванова Анна · 2012", false],
    ]);
    // A place keeps its swimmer, and one no longer in the roster is shown as such.
    expect(options("Этап 2 команды 1")).toContainEqual(["Петрова Ольга · 2012 — Уже в этой команде.", false]);
    expect(options("Этап 3 команды 1")).toContainEqual(["Спортсмен не найден в составе", false]);
    fireEvent.click(screen.getByRole("button", { name: "Все спортсмены в списках" }));
    expect(options("Этап 1 команды 1")).toEqual([
      ["— не выбран —", false],
      ["Иванова Анна · 2012", false],
      ["Петрова Ольга — Уже в этой команде.", true],
      ["Борисов Борис — Спортсмен Борисов Борис не подходит команде по полу.", true],
    ]);
  });

  it("asks for the places, the moves, the reserve, the time, the status and the removal", () => {
    const act = show();
    fireEvent.change(screen.getByRole("combobox", { name: "Этап 1 команды 1" }), { target: { value: "a" } });
    fireEvent.click(screen.getByRole("button", { name: "Опустить этап 2 команды 1" }));
    fireEvent.change(screen.getByRole("combobox", { name: "Новый запасной команды 1" }), { target: { value: "a" } });
    fireEvent.change(screen.getByRole("combobox", { name: "Статус команды 1" }), { target: { value: "X" } });
    const at = { teamIndex: 0, eventId: "r" };
    expect(act.onRelay.mock.calls.map(([change]) => change)).toEqual([
      { kind: "leg", ...at, leg: 1, athleteId: "a" },
      { kind: "move", ...at, leg: 2, by: 1 },
      { kind: "reserve", ...at, reserve: 0, athleteId: "a" },
      { kind: "status", ...at, value: "X" },
    ]);
    expect(screen.getByRole("button", { name: "Поднять этап 1 команды 1" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Опустить этап 4 команды 1" })).toHaveProperty("disabled", true);
    expect(within(screen.getByRole("combobox", { name: "Статус команды 1" })).getAllByRole("option")).toHaveLength(5);
    fireEvent.click(screen.getByRole("button", { name: "Убрать команду 1" }));
    expect(act.onRemoveTeam).toHaveBeenCalledWith(0, "r", 1, 2);
  });

  it("takes the suggested time only when asked, and leaves the focus in the time field", () => {
    const act = show();
    expect(screen.getByText("2:20.10")).toBeTruthy();
    expect(act.onRelay).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Взять время 2:20.10 для команды 1" }));
    expect(act.onRelay).toHaveBeenCalledExactlyOnceWith({
      kind: "time",
      teamIndex: 0,
      eventId: "r",
      entryTime: "02:20.10",
    });
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Время команды 1" }));
  });

  it("names the race and shows the team's problems on its card", () => {
    show();
    expect(screen.getByText("4 × 50 м брасс")).toBeTruthy();
    const problems = screen.getByRole("list", { name: "Ошибки команды 1" });
    expect(
      within(problems)
        .getAllByRole("listitem")
        .map((item) => item.textContent),
    ).toEqual(view.teams[0].problems);
  });

  it("on an individual event shows the team with its problems, to be removed, and nothing to build", () => {
    const act = show({ ...relay, relayCount: 1, name: "50 м — Брасс" });
    expect(screen.getByText("ЭСТАФЕТНЫЕ КОМАНДЫ НА ЛИЧНОЙ ДИСТАНЦИИ")).toBeTruthy();
    expect(screen.getByRole("list", { name: "Ошибки команды 1" })).toBeTruthy();
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(screen.queryByRole("button", { name: "Добавить эстафетную команду" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Убрать команду 1" }));
    expect(act.onRemoveTeam).toHaveBeenCalledWith(0, "r", 1, 2);
  });
});
