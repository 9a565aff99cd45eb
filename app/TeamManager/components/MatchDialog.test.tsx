// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { matchImportRows } from "../matching.ts";
import { stubModalDialogs, testAthlete, testClub } from "../testRecords.ts";
import { MatchDialog } from "./MatchDialog.tsx";

beforeAll(stubModalDialogs);

afterEach(cleanup);

const database = {
  revision: 1,
  clubs: [
    testClub({
      id: "c1",
      name: "Дельфин",
      athletes: [
        testAthlete({ id: "other-date", birthDate: "2013-05-05" }),
        testAthlete({ id: "stranger", lastName: "Абрамова", firstName: "Ольга", gender: "F", birthDate: "2011-02-03" }),
      ],
    }),
    testClub({ id: "c2", name: "Волна", athletes: [testAthlete({ id: "same", namePrefix: "Сергеевич" })] }),
  ],
};
const fileClub = testClub({ id: "file-club", name: "СШОР Дельфин", athletes: [testAthlete({ id: "file" })] });
const [row] = matchImportRows(
  [fileClub],
  database.clubs.flatMap((club) => club.athletes),
);

function open(resolution = "") {
  const onChoose = vi.fn();
  const onClose = vi.fn();
  render(<MatchDialog row={row} database={database} resolution={resolution} onChoose={onChoose} onClose={onClose} />);
  return { onChoose, onClose };
}

const shown = () =>
  screen.queryAllByRole("button", { pressed: undefined }).filter((button) => button.className === "tm-match-candidate");

describe("MatchDialog", () => {
  it("opens modal on the search field, describes the file athlete, lists every card best first", () => {
    open("same");
    const dialog = screen.getByRole("dialog", { name: "Сопоставить спортсмена" });
    expect((dialog as HTMLDialogElement).open).toBe(true);
    expect(document.activeElement).toBe(screen.getByRole("searchbox", { name: "Поиск по команде" }));
    expect(screen.getByRole("heading").textContent).toBe("Кому записать результаты?");
    expect(screen.getByText(/^В файле/).textContent).toBe("В файле — Иванов Пётр, 01.04.2012 · СШОР Дельфин");
    expect(shown().map((button) => [button.textContent, button.getAttribute("aria-pressed")])).toEqual([
      ["Иванов Пётр СергеевичВолна01.04.2012", "true"],
      ["Иванов ПётрДельфин05.05.2013", "false"],
      ["Абрамова ОльгаДельфин03.02.2011", "false"],
    ]);
  });

  it("filters by every typed piece and says so when nothing is left", () => {
    open();
    const search = screen.getByRole("searchbox");
    fireEvent.change(search, { target: { value: "2013 дельф" } });
    expect(shown().map((button) => button.textContent)).toEqual(["Иванов ПётрДельфин05.05.2013"]);
    fireEvent.change(search, { target: { value: "2013 волна" } });
    expect(shown()).toEqual([]);
    expect(screen.getByText("Совпадений нет. Попробуйте поиск по дате рождения.")).toBeTruthy();
  });

  it.each([
    ["a card", () => fireEvent.click(screen.getByText("Абрамова Ольга").closest("button")!), "stranger"],
    ["a new card", () => fireEvent.click(screen.getByRole("button", { name: "Создать нового спортсмена" })), "new"],
  ])("reports %s", (_case, act, choice) => {
    const { onChoose, onClose } = open();
    act();
    expect(onChoose).toHaveBeenCalledWith(choice);
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ["Escape in the search field", () => fireEvent.keyDown(screen.getByRole("searchbox"), { key: "Escape" })],
    ["the close button", () => fireEvent.click(screen.getByRole("button", { name: "Закрыть" }))],
  ])("closes without a choice on %s", (_case, act) => {
    const { onChoose, onClose } = open();
    act();
    expect(onClose).toHaveBeenCalledOnce();
    expect(onChoose).not.toHaveBeenCalled();
  });
});
