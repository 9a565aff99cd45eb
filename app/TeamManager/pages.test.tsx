// @vitest-environment jsdom
// The pages' own rules inside the section: the forms' duplicate checks, and the pick page's ticks
// and its button. Team lesson mode keeps commits off the store.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { Club, Meet } from "../core/index.ts";
import { TeamSection, type TeamSectionProps } from "./index.tsx";
import type { TeamDatabase } from "./store.ts";
import { stubModalDialogs, testAthlete, testClub } from "./testRecords.ts";

vi.mock("../core/index.ts", () => ({ openLenexFile: vi.fn(), checkDate: () => undefined, LenexError: Error }));

beforeAll(stubModalDialogs);
afterEach(cleanup);

const roster = testClub({
  id: "r",
  athletes: [
    testAthlete({ id: "r1", lastName: "Белова", firstName: "Анна", gender: "F" }),
    testAthlete({ id: "r2", lastName: "Волкова", firstName: "Ирина", gender: "F" }),
    testAthlete({ id: "r3", lastName: "Гусева", firstName: "Ольга", gender: "F" }),
  ],
});
const other = testClub({ id: "o", name: "Волна", city: "Казань", athletes: [testAthlete({ id: "o1" })] });
const draftOf = (clubs: Club[]): Meet => ({
  name: "Первенство",
  city: "",
  startDate: "",
  endDate: "",
  course: "SCM",
  sessions: [],
  events: [],
  clubs,
});

function show(fields: Partial<TeamSectionProps>, db: TeamDatabase = { revision: 2, clubs: [roster, other] }) {
  const given: TeamSectionProps = {
    example: "roster",
    initial: "Команда",
    db,
    setDb: vi.fn(),
    busy: false,
    setBusy: vi.fn(),
    navigation: { current: null },
    onPage: vi.fn(),
    sheet: draftOf([]),
    close: vi.fn(),
    add: vi.fn(),
    ...fields,
  };
  render(<TeamSection {...given} />);
  return given;
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

/** A new athlete for the club "Волна", its form filled with the names given. */
function newAthleteOfOther(lastName: string, firstName: string) {
  fireEvent.change(screen.getByRole("combobox", { name: "Клуб" }), { target: { value: "o" } });
  fireEvent.click(screen.getAllByRole("button", { name: "Добавить спортсмена" })[0]);
  type("Фамилия *", lastName);
  type("Имя *", firstName);
  type("Дата рождения *", "2012-04-01");
}

describe("the forms' duplicate checks", () => {
  it.each([
    ["a new club equal to another after normalisation", "  ДЕЛЬФИН ", " москва", "Такой клуб уже есть."],
    ["a club of the same name in another city", "Дельфин", "Тверь", ""],
  ])("%s", async (_case, name, city, refusal) => {
    const given = show({ initial: "Команда" }, { revision: 2, clubs: [roster] });
    fireEvent.click(screen.getByRole("button", { name: "Создать клуб" }));
    type("Название команды *", name);
    type("Город", city);
    fireEvent.click(screen.getByRole("button", { name: "Сохранить" }));
    if (refusal) {
      expect(screen.getByRole("alert").textContent).toBe(refusal);
      expect(given.setBusy).not.toHaveBeenCalled();
    } else
      await waitFor(() =>
        expect(vi.mocked(given.setDb).mock.calls[0]?.[0].clubs.map((club) => club.city)).toEqual(["Москва", "Тверь"]),
      );
  });

  it("refuses an athlete who is already on the team in another club, in any letter case", () => {
    const given = show({ initial: "Команда" });
    newAthleteOfOther("белова", "АННА");
    fireEvent.click(screen.getByRole("radio", { name: "Женский" }));
    fireEvent.click(screen.getByRole("button", { name: "Сохранить" }));
    expect(screen.getByRole("alert").textContent).toBe("Спортсмен с такими данными уже есть в команде.");
    expect(given.setDb).not.toHaveBeenCalled();
  });

  it("saves an athlete in a lesson without the store, raising only the revision", async () => {
    const given = show({ initial: "Команда" });
    newAthleteOfOther("Новикова", "Анна");
    fireEvent.click(screen.getByRole("button", { name: "Сохранить" }));
    await waitFor(() => expect(given.setDb).toHaveBeenCalledOnce());
    const stored = vi.mocked(given.setDb).mock.calls[0][0];
    expect([stored.revision, stored.clubs[1].athletes.map((a) => a.lastName)]).toEqual([3, ["Иванов", "Новикова"]]);
  });
});

describe("the pick page", () => {
  const linked = { ...testAthlete({ id: "d1", lastName: "Белова", firstName: "Анна", gender: "F" }) };
  const counterpart = testClub({ id: "d", nation: "RUS", athletes: [linked] });
  const pick = (clubs: Club[], db?: TeamDatabase) => show({ initial: "pick", sheet: draftOf(clubs) }, db);
  const button = () => screen.getByRole("button", { name: /^Добавить/ });

  it("marks who is in the entry, ticks all the others and adds them in roster order", () => {
    const given = pick([counterpart], { revision: 2, clubs: [roster] });
    const row = screen.getByText(/^Белова Анна/).closest("li")!;
    expect([
      within(row).getByRole("checkbox").hasAttribute("disabled"),
      within(row).queryByText("Уже в заявке") !== null,
    ]).toEqual([true, true]);
    fireEvent.click(screen.getByRole("checkbox", { name: /Гусева/ }));
    fireEvent.click(screen.getByRole("button", { name: "Выбрать всех" }));
    expect(button().textContent).toBe("Добавить в заявку · 2");
    fireEvent.click(button());
    expect(vi.mocked(given.add).mock.calls[0][0].athletes.map((a) => a.id)).toEqual(["r2", "r3"]);
    expect(given.setDb).not.toHaveBeenCalled();
  });

  it.each<[string, Club[], Club, string, boolean]>([
    [
      "everyone already in the entry",
      [{ ...counterpart, athletes: roster.athletes.map((a) => ({ ...a, id: `d-${a.id}`, teamId: a.id })) }],
      roster,
      "Добавить в заявку · 0",
      true,
    ],
    ["an empty club not yet in the draft", [], testClub({ id: "e", name: "Пустой" }), "Добавить клуб", false],
    [
      "an empty club already in the draft",
      [testClub({ id: "de", name: "Пустой" })],
      testClub({ id: "e", name: "Пустой" }),
      "Добавить клуб",
      true,
    ],
  ])("%s: the button", (_case, draftClubs, club, label, disabled) => {
    pick(draftClubs, { revision: 2, clubs: [club] });
    expect([button().textContent, button().hasAttribute("disabled")]).toEqual([label, disabled]);
  });
});
