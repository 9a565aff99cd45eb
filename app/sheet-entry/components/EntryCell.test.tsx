// @vitest-environment jsdom
// The three forms of the entry cell and what each asks of its owner.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Athlete, Entry, Meet } from "../../core/index.ts";
import { setEntryStatus } from "../entries.ts";
import { EntryCell } from "./EntryCell.tsx";
import { actions, entry, event } from "./EntryCellTesting.tsx";

afterEach(cleanup);

const free50 = event("e1", "3", 50);

describe("the entry cell", () => {
  it("with an entry: the time field, the remove button and the six statuses", () => {
    const act = actions();
    render(
      <EntryCell
        athleteId="a1"
        name="Иванова Анна"
        event={free50}
        entry={entry("e1", { entryTime: "34.21", status: "EXH" })}
        actions={act}
      />,
    );
    expect(screen.getByRole("textbox", { name: "Время Иванова Анна 50 м Вольный стиль" })).toHaveProperty(
      "value",
      "34.21",
    );
    const status = screen.getByRole("combobox", {
      name: "Статус Иванова Анна 50 м Вольный стиль",
    }) as HTMLSelectElement;
    expect(status.title).toBe("Тип заявки");
    expect(status.selectedOptions[0].textContent).toBe("X · вне конкурса");
    const remove = screen.getByRole("button", { name: "Убрать Иванова Анна с 50 м Вольный стиль" });
    expect(remove.title).toBe("Убрать заявку");
    fireEvent.click(remove);
    expect(act.onRemove).toHaveBeenCalledWith("a1", "e1");
  });

  it("shows a result status read from a file and offers only the entry statuses to replace it", () => {
    const act = actions();
    render(
      <EntryCell
        athleteId="a1"
        name="Иванова Анна"
        event={free50}
        entry={entry("e1", { entryTime: "34.21", status: "DNS" })}
        actions={act}
      />,
    );
    const status = screen.getByRole("combobox") as HTMLSelectElement;
    expect(status.value).toBe("DNS");
    const options = within(status).getAllByRole("option") as HTMLOptionElement[];
    expect(options.map((o) => [o.textContent, o.disabled])).toEqual([
      ["DNS · из файла", true],
      ...["Обычная", "X · вне конкурса", "H · особая", "WDR · снят", "SICK · болен", "RJC · отклонён"].map((label) => [
        label,
        false,
      ]),
    ]);
    fireEvent.change(status, { target: { value: "WDR" } });
    expect(act.onStatus).toHaveBeenCalledWith("a1", "e1", "WDR");
  });

  // Each visible status, chosen in the drop-down, and what it stores in the entry.
  it.each<[string, Partial<Entry>]>([
    ["Обычная", {}],
    ["X · вне конкурса", { special: "X" }],
    ["H · особая", { special: "H" }],
    ["WDR · снят", { status: "WDR" }],
    ["SICK · болен", { status: "SICK" }],
    ["RJC · отклонён", { status: "RJC" }],
  ])("choosing «%s» stores %j", (label, stored) => {
    const anna: Athlete = {
      id: "a1",
      lastName: "Иванова",
      firstName: "Анна",
      birthDate: "2012-03-04",
      gender: "F",
      entries: [entry("e1", { entryTime: "34.21", status: "EXH" })],
    };
    let meet = {
      clubs: [{ id: "c1", name: "Дельфин", athletes: [anna] }],
      events: [free50],
    } as unknown as Meet;
    const act = actions();
    act.onStatus.mockImplementation((athleteId: string, eventId: string, value) => {
      meet = setEntryStatus(meet, "c1", athleteId, eventId, value);
    });
    render(<EntryCell athleteId="a1" name="Иванова Анна" event={free50} entry={anna.entries[0]} actions={act} />);
    const status = screen.getByRole("combobox", { name: "Статус Иванова Анна 50 м Вольный стиль" });
    expect(
      within(status)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Обычная", "X · вне конкурса", "H · особая", "WDR · снят", "SICK · болен", "RJC · отклонён"]);
    const option = within(status).getByRole("option", { name: label }) as HTMLOptionElement;
    fireEvent.change(status, { target: { value: option.value } });
    expect(meet.clubs[0].athletes[0].entries).toEqual([entry("e1", { entryTime: "34.21", ...stored })]);
  });

  it("shows NT for an entry without a time", () => {
    render(
      <EntryCell
        athleteId="a1"
        name="Иванова Анна"
        event={free50}
        entry={entry("e1", { entryTime: "" })}
        actions={actions()}
      />,
    );
    expect(screen.getByRole("textbox")).toHaveProperty("value", "NT");
  });

  it("eligible without an entry: Заявить", () => {
    const act = actions();
    render(
      <EntryCell athleteId="a1" name="Иванова Анна" event={free50} eligibility={{ eligible: true }} actions={act} />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Заявить Иванова Анна на 50 м Вольный стиль №3" }));
    expect(act.onAdd).toHaveBeenCalledWith("a1", "e1");
  });

  it.each([
    [{ eligible: false, reason: "Дистанция для другого пола." }, "Дистанция для другого пола."],
    [{ eligible: false }, "Дистанция недоступна"],
  ])("not eligible: the text with the reason %j as tooltip", (eligibility, tooltip) => {
    render(
      <EntryCell athleteId="a1" name="Иванова Анна" event={free50} eligibility={eligibility} actions={actions()} />,
    );
    expect(screen.getByText("Не подходит по возрасту или полу").title).toBe(tooltip);
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("leaves the not-eligible text to the by-athlete card", () => {
    const { container } = render(
      <EntryCell
        athleteId="a1"
        name="Иванова Анна"
        event={free50}
        eligibility={{ eligible: false }}
        actions={actions()}
        hideIneligible
      />,
    );
    expect(container.textContent).toBe("");
  });
});
