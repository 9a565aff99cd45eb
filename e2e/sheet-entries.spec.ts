import { expect, test, type Page } from "@playwright/test";
import {
  addAthleteByKeyboard,
  chooseFile,
  createClubByKeyboard,
  invitePath,
  notice,
  stored,
  type NewAthlete,
} from "./fixtures/sheet.ts";

// The entry sheet on the real invitation (mytishchi-invite.lxf: one session, girls' and boys'
// events for ages 8 to 18, ages reckoned by year 2026).
test.use({ locale: "ru-RU" });

const girl: NewAthlete = { lastName: "Соколова", firstName: "Анна", birthDigits: "12072014", gender: "Женский" };
const boy: NewAthlete = { lastName: "Морозов", firstName: "Илья", birthDigits: "19032015", gender: "Мужской" };
const older: NewAthlete = { lastName: "Орлов", firstName: "Павел", birthDigits: "10012005", gender: "Мужской" };

const work = (page: Page) => page.getByRole("region", { name: "Заявочный лист" });
const detail = (page: Page) => page.getByRole("region", { name: "Заявки на выбранную дистанцию" });
const programme = (page: Page) => page.getByRole("navigation", { name: "Выбор дистанции" });

async function clubWithAthletes(page: Page) {
  await page.goto("/");
  await chooseFile(page, invitePath);
  await expect(detail(page)).toContainText("Чтобы заявить спортсменов, сначала создайте команду.");
  await detail(page).getByRole("button", { name: "Создать команду" }).click();
  await createClubByKeyboard(page, "Спортивная школа «Олимп»", "СШ Олимп");
  await expect(notice(page)).toHaveText("Данные команды сохранены");
  await page.keyboard.press("Escape");
  await expect(detail(page)).toContainText("В команде пока нет спортсменов.");
  for (const athlete of [girl, boy, older]) {
    await work(page).getByRole("button", { name: "Спортсмен", exact: true }).click();
    await addAthleteByKeyboard(page, athlete);
    await expect(notice(page)).toHaveText("Данные спортсмена сохранены");
    await page.keyboard.press("Escape");
  }
}

test("entering by age group on a real invitation: scope, times, statuses, removal, a reload", async ({ page }) => {
  await clubWithAthletes(page);
  await expect(work(page).getByText("33 дистанции · 0 заявок")).toBeVisible();
  await expect(detail(page).getByRole("heading")).toHaveText("50 м баттерфляй");
  // Girls' 50 m butterfly: only the girl of 12 is available; the boy and the man of 21 are not.
  await expect(detail(page).getByRole("listitem")).toHaveText([/Соколова Анна/]);
  await detail(page).getByRole("button", { name: "Все", exact: true }).click();
  const rows = detail(page).getByRole("listitem");
  await expect(rows).toHaveCount(3);
  await expect(rows.filter({ hasText: "Морозов Илья" })).toContainText("2015 г.р. · М · Без разряда · не допущен");
  // The row says which fails, gender or age; the check's own sentence stays in the tooltip.
  await expect(rows.filter({ hasText: "Морозов Илья" }).getByText("Не подходит по полу")).toHaveAttribute(
    "title",
    "Дистанция для другого пола.",
  );
  await expect(rows.filter({ hasText: "Орлов Павел" })).toContainText("не допущен");

  await detail(page).getByRole("button", { name: "Заявить Соколова Анна на 50 м Баттерфляй №1" }).click();
  const time = detail(page).getByRole("textbox", { name: "Время Соколова Анна 50 м Баттерфляй" });
  await expect(time).toHaveValue("NT");
  await time.click();
  await page.keyboard.type("3421");
  await expect(time).toHaveValue("34.21");
  await page.keyboard.press("Tab");
  await detail(page).getByRole("combobox", { name: "Статус Соколова Анна 50 м Баттерфляй" }).selectOption("X");
  await expect(programme(page).locator('[aria-current="true"] .sg-item-count')).toHaveText("1");

  // The boys' event next: the boy of 11 is entered, the man of 21 is not offered.
  await detail(page).getByRole("button", { name: "Следующая дистанция" }).click();
  await expect(detail(page).getByText(/^№ 2 · .*Юноши/)).toBeVisible();
  await expect(rows.filter({ hasText: "Орлов Павел" }).getByText("Не подходит по возрасту: 21 год")).toBeVisible();
  await detail(page).getByRole("button", { name: "Заявить Морозов Илья на 50 м Баттерфляй №2" }).click();
  const boyTime = detail(page).getByRole("textbox", { name: "Время Морозов Илья 50 м Баттерфляй" });
  await boyTime.click();
  await page.keyboard.type("4105");
  await page.keyboard.press("Tab");
  await detail(page).getByRole("combobox", { name: "Статус Морозов Илья 50 м Баттерфляй" }).selectOption("WDR");
  await expect(work(page).getByText("33 дистанции · 2 заявки")).toBeVisible();

  // The masters' events: the girl of 12 is barred by age, the man of 21 is entered and removed.
  await detail(page).getByRole("button", { name: "Следующая дистанция" }).click();
  await expect(rows.filter({ hasText: "Соколова Анна" })).toContainText("не допущен");
  await detail(page).getByRole("button", { name: "Следующая дистанция" }).click();
  const masters = detail(page).getByRole("button", { name: "Заявить Орлов Павел на 50 м Баттерфляй №4" });
  await masters.click();
  await expect(detail(page).getByText(/ · 1 заявка$/)).toBeVisible();
  await detail(page).getByRole("button", { name: "Убрать Орлов Павел с 50 м Баттерфляй" }).click();
  await expect(masters).toBeVisible();

  await page.reload();
  await expect(work(page).getByText("33 дистанции · 2 заявки")).toBeVisible();
  const draft = JSON.parse((await stored(page))!).data;
  expect(draft.clubs[0].athletes.map((a: { lastName: string; entries: unknown[] }) => [a.lastName, a.entries])).toEqual(
    [
      ["Соколова", [{ eventId: "1060", entryTime: "34.21", special: "X" }]],
      ["Морозов", [{ eventId: "1062", entryTime: "41.05", status: "WDR" }]],
      ["Орлов", []],
    ],
  );
  await detail(page).getByRole("button", { name: "Все", exact: true }).click();
  await expect(detail(page).getByRole("textbox", { name: "Время Соколова Анна 50 м Баттерфляй" })).toHaveValue("34.21");
});

test("the filters, the day strip and the empty states", async ({ page }) => {
  await clubWithAthletes(page);
  const toolbar = page.getByRole("region", { name: "Фильтры стартового листа" });
  // One competition day: no "Все дни" button.
  await expect(page.getByRole("group", { name: "День соревнований" }).getByRole("button")).toHaveText([
    "День 117.01.2026",
  ]);
  await toolbar.getByRole("searchbox", { name: "Поиск дистанции" }).fill("юноши");
  await expect(programme(page).getByRole("button").first()).toContainText("Юноши");
  await toolbar.getByRole("searchbox", { name: "Поиск дистанции" }).fill("нет такой");
  await expect(programme(page)).toContainText("По фильтрам дистанций не найдено.");
  await expect(detail(page)).toContainText("Выберите день или измените фильтры программы.");
  await programme(page).getByRole("button", { name: "Сбросить фильтры" }).click();
  await expect(toolbar.getByRole("searchbox", { name: "Поиск дистанции" })).toHaveValue("");
  await expect(
    page.getByRole("group", { name: "День соревнований" }).getByRole("button", { pressed: true }),
  ).toHaveCount(0);

  await detail(page).getByRole("button", { name: "Заявлены" }).click();
  await expect(detail(page)).toContainText("На эту дистанцию пока никто не заявлен.");
  await detail(page).getByRole("button", { name: "Показать доступных спортсменов" }).click();
  await detail(page).getByRole("searchbox", { name: "Поиск спортсмена" }).fill("Петров");
  await expect(detail(page)).toContainText("По запросу «Петров» спортсменов не найдено.");
  // The search is shared with the roster column, and switching the mode empties it.
  await page.getByRole("group", { name: "Режим работы" }).getByRole("button", { name: "По спортсмену" }).click();
  await expect(page.getByRole("searchbox", { name: "Найти спортсмена в списке" })).toHaveValue("");
  await expect(work(page).getByRole("heading", { name: "Заявки спортсмена" })).toBeVisible();
});
