import { expect, test, type Page } from "@playwright/test";
import { loadCore } from "../build/wasm/lenex-core.mjs";
import {
  axeViolations,
  chooseFile,
  byEvent,
  club,
  download,
  invitePath,
  notice,
  type NewAthlete,
} from "./fixtures/sheet.ts";

// Relay teams in the web edition: the real invitation's mixed 4 × 50 m breaststroke, two teams
// entered by a coach, the file exported and read back through the core.
test.use({ locale: "ru-RU" });

const person = (lastName: string, firstName: string, year: number, gender: NewAthlete["gender"]): NewAthlete => ({
  lastName,
  firstName,
  birthDigits: `0101${year}`,
  gender,
});
const athletes: NewAthlete[] = [
  person("Соколова", "Анна", 2013, "Женский"),
  person("Морозов", "Илья", 2013, "Мужской"),
  person("Белова", "Вера", 2014, "Женский"),
  person("Орлов", "Павел", 2012, "Мужской"),
  person("Зайцева", "Ольга", 2013, "Женский"),
  person("Волков", "Олег", 2013, "Мужской"),
  person("Лебедева", "Галина", 2012, "Женский"),
  person("Козлов", "Денис", 2014, "Мужской"),
  person("Соловьёва", "Мария", 2013, "Женский"),
];
const option = (athlete: NewAthlete) => `${athlete.lastName} ${athlete.firstName} · ${athlete.birthDigits.slice(4)}`;

const teams = (page: Page) => page.getByRole("region", { name: "Эстафетные команды" });
const byAthlete = (page: Page) => page.getByRole("region", { name: "Дистанции выбранного спортсмена" });
const leg = (page: Page, team: number, n: number) =>
  teams(page).getByRole("combobox", { name: `Этап ${n} команды ${team}` });

test("two relay teams entered, reordered by keyboard, exported and read back", async ({ page }) => {
  await page.goto("/");
  await chooseFile(page, invitePath);
  await club(page, "СШ Олимп", athletes);
  await page
    .getByRole("navigation", { name: "Выбор дистанции" })
    .getByRole("button", { name: /4 × 50 м · Брасс/ })
    .click();

  // The athlete rows give way to the teams; an individual entry stays impossible.
  await expect(byEvent(page).getByRole("group", { name: "Показывать дистанции" })).toHaveCount(0);
  await expect(byEvent(page).getByRole("button", { name: /^Заявить / })).toHaveCount(0);
  await expect(teams(page).getByText("На эту эстафету пока не заявлено ни одной команды.")).toBeVisible();
  await teams(page).getByRole("button", { name: "Добавить эстафетную команду" }).click();
  await expect(teams(page).getByRole("heading", { level: 4 })).toHaveText(["Команда 1 · Смешанная"]);
  await expect(byEvent(page).getByRole("heading", { level: 3 })).toHaveText("4 × 50 м брасс");
  await expect(teams(page).getByText("ЭСТАФЕТНЫЕ КОМАНДЫ · 4 × 50 м брасс")).toBeVisible();

  // The card says what the export would refuse while the team is built, and nothing once it is whole.
  const problems = teams(page).getByRole("list", { name: "Ошибки команды 1" });
  await expect(problems).toHaveText("Этапов заполнено: 0 из 4.");
  for (const [i, athlete] of athletes.slice(0, 4).entries())
    await leg(page, 1, i + 1).selectOption({ label: option(athlete) });
  await expect(problems).toHaveCount(0);
  // A swimmer already in the team is not offered for another leg.
  await expect(leg(page, 1, 2).getByRole("option", { name: option(athletes[0]) })).toHaveCount(0);
  await teams(page)
    .getByRole("combobox", { name: "Новый запасной команды 1" })
    .selectOption({ label: option(athletes[8]) });
  await expect(teams(page).getByRole("combobox", { name: "Запасной 1 команды 1" })).toHaveValue(/.+/);

  // Leg 1 moved to leg 3 by keyboard: the focus follows the swimmer.
  await teams(page).getByRole("button", { name: "Опустить этап 1 команды 1" }).focus();
  await page.keyboard.press("Enter");
  await expect(teams(page).getByRole("button", { name: "Опустить этап 2 команды 1" })).toBeFocused();
  await page.keyboard.press("Space");
  await expect(leg(page, 1, 3).locator("option:checked")).toHaveText(option(athletes[0]));
  await expect(leg(page, 1, 1).locator("option:checked")).toHaveText(option(athletes[1]));
  await expect(leg(page, 1, 2).locator("option:checked")).toHaveText(option(athletes[2]));

  const time = teams(page).getByRole("textbox", { name: "Время команды 1" });
  await time.click();
  await page.keyboard.type("21050");
  await page.keyboard.press("Tab");
  await expect(time).toHaveValue("2:10.50");

  await teams(page).getByRole("button", { name: "Команда: добавить в эстафету" }).click();
  await expect(teams(page).getByRole("heading", { level: 4 })).toHaveText([
    "Команда 1 · Смешанная",
    "Команда 2 · Смешанная",
  ]);
  // The "Все" switch shows the swimmers of team 1 too, not to be chosen, with the reason.
  const taken = leg(page, 2, 1).getByRole("option", {
    name: new RegExp(`^${athletes[1].lastName} ${athletes[1].firstName} — `),
  });
  await expect(taken).toHaveCount(0);
  await teams(page).getByRole("button", { name: "Все спортсмены в списках" }).click();
  await expect(teams(page).getByRole("button", { name: "Все спортсмены в списках" })).toHaveAttribute(
    "aria-pressed",
    "true",
  );
  expect(await axeViolations(page)).toEqual([]);
  for (const [i, athlete] of athletes.slice(4, 8).entries())
    await leg(page, 2, i + 1).selectOption({ label: option(athlete) });
  await teams(page).getByRole("combobox", { name: "Статус команды 2" }).selectOption("X");

  await expect(taken).toHaveCount(1);
  await teams(page).getByRole("button", { name: "Команда: добавить в эстафету" }).click();
  await expect(byEvent(page).getByText(/^№ 33 · .* · 3 заявки$/)).toBeVisible();

  // The by-athlete mode lists the relay place under the session and leads back to the team.
  await page.getByRole("group", { name: "Режим работы" }).getByRole("button", { name: "По спортсмену" }).click();
  await page
    .getByRole("navigation", { name: "Состав команды" })
    .getByRole("button", { name: /Соколова Анна/ })
    .click();
  await expect(byAthlete(page).getByRole("list", { name: "Эстафеты" })).toContainText("команда 1 · 3-й этап · 2:10.50");
  await byAthlete(page).getByRole("button", { name: "Открыть эстафету №33, команда 1" }).click();
  await expect(teams(page)).toBeVisible();

  // The writer's checks stand: a team without its four swimmers stops the export.
  await page.getByRole("button", { name: "Скачать заявку LENEX" }).click();
  await expect(notice(page)).toHaveText(
    "Не удалось скачать заявку. Недопустимая заявка эстафеты №3 клуба СШ Олимп полное на дистанцию № 33 · 4 × 50 м брасс: Этапов заполнено: 0 из 4.",
  );

  // The empty team 3 goes without a question; team 1 with its swimmers asks first.
  await teams(page).getByRole("button", { name: "Убрать команду 3" }).click();
  await teams(page).getByRole("button", { name: "Убрать команду 1" }).click();
  const question = page.getByRole("dialog", { name: "Убрать команду 1?" });
  await question.getByRole("button", { name: "Отмена" }).click();
  await expect(teams(page).getByRole("heading", { level: 4 })).toHaveCount(2);

  const saved = await download(page);
  await expect(notice(page)).toHaveText("Файл заявки .lxf подготовлен");
  const meet = await (await loadCore()).openLenexFile(saved, "entries");
  const [written] = meet.clubs;
  const byName = new Map(written.athletes.map((a) => [a.id, `${a.lastName} ${a.firstName}`]));
  const names = (list: NewAthlete[]) => list.map((a) => `${a.lastName} ${a.firstName}`);
  expect(
    (written.relays ?? []).map((team) => ({
      number: team.number,
      gender: team.gender,
      entries: team.entries.map((e) => ({
        eventId: e.eventId,
        entryTime: e.entryTime,
        status: e.status,
        legs: e.positions
          .filter((p) => p.number > 0)
          .sort((a, b) => a.number - b.number)
          .map((p) => byName.get(p.athleteId)),
        reserves: e.positions.filter((p) => p.number === -1).map((p) => byName.get(p.athleteId)),
      })),
    })),
  ).toEqual([
    {
      number: 1,
      gender: "X",
      entries: [
        {
          eventId: "4018",
          entryTime: "02:10.50",
          status: undefined,
          legs: names([athletes[1], athletes[2], athletes[0], athletes[3]]),
          reserves: names([athletes[8]]),
        },
      ],
    },
    {
      number: 2,
      gender: "X",
      entries: [{ eventId: "4018", entryTime: "NT", status: "EXH", legs: names(athletes.slice(4, 8)), reserves: [] }],
    },
  ]);
});
