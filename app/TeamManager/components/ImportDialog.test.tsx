// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Meet } from "../../core/index.ts";
import { testAthlete, testClub, testSwim } from "../testRecords.ts";
import { ImportDialog } from "./ImportDialog.tsx";

// The reader fills the report in; here a stub stands for a file read with allowances.
vi.mock("../../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../../build/wasm/lenex-core.mjs");
  return {
    ...(await loadCore()),
    LenexError,
    readReport: () => [{ kind: "dateWithTime", count: 2, example: "2012-06-09T00:00" }],
  };
});

afterEach(cleanup);

const team = {
  revision: 1,
  clubs: [
    testClub({ id: "own", name: "Москва", city: "", athletes: [testAthlete({ id: "card", lastName: "Орлова" })] }),
  ],
};
const meet: Meet = {
  name: "Кубок",
  city: "Мытищи",
  startDate: "2026-10-10",
  endDate: "",
  course: "SCM",
  sessions: [],
  events: [],
  clubs: [
    testClub({
      id: "s",
      name: "Москва",
      city: "",
      code: "МОСКВА",
      athletes: [testAthlete({ id: "x", lastName: "Чужой" }), testAthlete({ id: "y", lastName: "Чужая", gender: "F" })],
    }),
    testClub({ id: "o", name: "Орион", athletes: [testAthlete({ id: "k", lastName: "Орлова", swims: [testSwim()] })] }),
  ],
};

describe("the import dialog", () => {
  it("suggests a same-named club without choosing it, offers the chosen club's rows to 'Выбрать всех', says why saving waits", () => {
    const onSave = vi.fn();
    render(<ImportDialog meet={meet} database={team} onCancel={() => {}} onSave={onSave} onStep={() => {}} />);
    expect(screen.getByText("Прочитано с поправками: 2 даты со временем суток.")).toBeTruthy();
    const stranger = screen.getByRole("checkbox", { name: /^Москва/ });
    expect([(stranger as HTMLInputElement).checked, stranger.closest("li")!.textContent]).toEqual([
      false,
      "Москва Похоже на клуб «Москва» из командыСпортсменов 2",
    ]);
    expect((screen.getByRole("button", { name: "К спортсменам" }) as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(stranger);
    fireEvent.click(screen.getByRole("button", { name: "К спортсменам" }));
    // The known athlete of the other file club comes after the chosen club's two, ticked as known.
    const names = screen
      .getAllByRole("row")
      .slice(1)
      .map((row) => within(row).getAllByRole("checkbox")[0]);
    expect(names.map((box) => [box.closest("label")!.textContent, (box as HTMLInputElement).checked])).toEqual([
      ["Чужой ПётрМосква", false],
      ["Чужая ПётрМосква", false],
      ["Орлова ПётрОрион", true],
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Снять выбор" }));
    const save = screen.getByRole("button", { name: "Сохранить состав" }) as HTMLButtonElement;
    expect([save.disabled, save.getAttribute("aria-describedby")]).toEqual([true, "tm-save-blocked"]);
    expect(document.getElementById("tm-save-blocked")!.textContent).toBe(
      "Отметьте спортсменов, которых нужно сохранить.",
    );

    fireEvent.click(screen.getByRole("button", { name: "Выбрать всех" }));
    expect(names.map((box) => (box as HTMLInputElement).checked)).toEqual([true, true, false]);
    fireEvent.click(save);
    expect(onSave.mock.calls[0][0].map((row: { person: { id: string } }) => row.person.id)).toEqual(["x", "y"]);
  }, 20_000);
});
