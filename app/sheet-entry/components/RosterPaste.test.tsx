// @vitest-environment jsdom
// The athlete list's paste: rows checked against the club's athletes, the new ones handed on.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import type { Athlete } from "../../core/index.ts";
import { AthleteList } from "./AthleteList.tsx";

afterEach(cleanup);

const known: Athlete = {
  id: "k",
  lastName: "Соколов",
  firstName: "Илья",
  birthDate: "2011-03-14",
  gender: "M",
  entries: [],
};

it("adds only the new rows of the paste to the club", () => {
  const onPasteRows = vi.fn();
  render(
    <AthleteList
      clubName="Дельфин"
      athletes={[known]}
      currentId="k"
      onChoose={vi.fn()}
      onEdit={vi.fn()}
      onRemove={vi.fn()}
      onAdd={vi.fn()}
      onPasteRows={onPasteRows}
      readTableFile={vi.fn()}
    />,
  );
  fireEvent.click(screen.getByRole("button", { name: "Вставить из таблицы" }));
  fireEvent.change(screen.getByRole("textbox"), {
    target: { value: "Соколов\tИлья\t14.03.2011\tМ\nИванова\tАнна\t2012\tЖ\tII\nПетров\t\t2012\tМ" },
  });
  expect(screen.getByRole("status").textContent).toBe("Новых — 1, уже в команде — 1, с ошибками — 1.");
  expect(screen.getAllByRole("listitem").map((item) => item.textContent)).toContain("3. Петров — Ошибка: нет имени");
  fireEvent.click(screen.getByRole("button", { name: "Добавить · 1 спортсмена" }));
  expect(onPasteRows).toHaveBeenCalledWith([
    expect.objectContaining({
      lastName: "Иванова",
      firstName: "Анна",
      birthDate: "2012-01-01",
      gender: "F",
      license: "II",
    }),
  ]);
  expect(screen.queryByRole("textbox")).toBeNull();
});
