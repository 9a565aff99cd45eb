// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Meet } from "../core/index.ts";
import { rosterAddition, SheetHosting, type SheetHostingProps } from "./SheetHosting.tsx";
import { testAthlete, testClub } from "./testRecords.ts";

afterEach(cleanup);

const draft: Meet = {
  name: "Первенство",
  city: "",
  startDate: "",
  endDate: "",
  course: "",
  sessions: [],
  events: [],
  clubs: [testClub({ id: "d" })],
};

describe("rosterAddition", () => {
  it.each([
    [3, "d", "Команда в заявке · 3 спортсмена"],
    [0, "d", "Команда в заявке · 0 спортсменов"],
  ])("%i athletes go into the draft's club with the notice counting them", (count, clubId, notice) => {
    const athletes = Array.from({ length: count }, (_, index) =>
      testAthlete({ id: `r${index}`, lastName: `Фамилия${index}` }),
    );
    const change = rosterAddition(draft, testClub({ id: "roster", athletes }));
    expect([change.club.id, change.club.athletes.map((a) => a.teamId), change.notice]).toEqual([
      clubId,
      athletes.map((a) => a.id),
      notice,
    ]);
    expect(change.firstAthleteId).toBe(change.club.athletes[0]?.id ?? null);
  });
});

function props(fields: Partial<SheetHostingProps>): SheetHostingProps {
  const none = vi.fn();
  return {
    loadTeam: () => new Promise(() => {}),
    section: null,
    busy: false,
    teamScreens: null,
    teamDb: null,
    teamLoadFailed: false,
    teamReload: 0,
    protocol: null,
    draft,
    lesson: null,
    lessonDemo: null,
    onLoaded: none,
    onLoadFailed: none,
    onRetry: none,
    setTeamDb: none,
    setBusy: none,
    setSection: none,
    openSection: none,
    closeTeamSection: none,
    addToDraft: none,
    children: <p>Лист заявки</p>,
    ...fields,
  };
}

describe("SheetHosting", () => {
  it.each<[string, Partial<SheetHostingProps>, string]>([
    ["the sheet while no team page is shown", {}, "Лист заявки"],
    ["the placeholder while the section loads", { section: "Команда" }, "Загрузка раздела Команда"],
    [
      "the failure block after a failed load",
      { section: "pick", teamLoadFailed: true },
      "Не удалось загрузить команду",
    ],
  ])("shows %s beside the rail", (_case, fields, text) => {
    render(<SheetHosting {...props(fields)} />);
    expect(screen.getByRole("navigation", { name: "Разделы" })).toBeTruthy();
    expect(screen.queryByText(text) ?? screen.queryByRole("main", { name: text })).toBeTruthy();
  });
});
