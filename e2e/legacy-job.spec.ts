import { expect, test, type Page } from "@playwright/test";
import { invitePath, notice } from "./fixtures/sheet.ts";

// The classic editor's whole job on the real invitation (mytishchi-invite.lxf: one session, girls'
// and boys' events for ages 8 to 18, masters' events from 19, one relay; ages reckoned by year 2026).
test.use({ locale: "ru-RU" });

const nav = (page: Page) => page.getByRole("navigation", { name: "Порядок работы" });
const dialog = (page: Page) => page.getByRole("dialog");

export async function openInvitation(page: Page) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Загрузить Lenex" }).click();
  await (await chooser).setFiles(invitePath);
}

async function newClub(page: Page, name: string, shortName: string) {
  await nav(page)
    .getByRole("button", { name: /Команды/ })
    .click();
  await page.getByRole("button", { name: "Новая команда" }).click();
  await expect(dialog(page).getByLabel("Код страны")).toHaveValue("RUS");
  await dialog(page).getByLabel("Полное название *").fill(name);
  await dialog(page).getByLabel("Краткое название").fill(shortName);
  await dialog(page).getByRole("button", { name: "Сохранить команду" }).click();
  await expect(notice(page)).toHaveText("Данные команды сохранены");
}

async function newAthlete(page: Page, lastName: string, firstName: string, birthDate: string, gender: "M" | "F") {
  await page
    .getByRole("region", { name: "Спортсмены команды" })
    .getByRole("button", { name: "Добавить спортсмена" })
    .first()
    .click();
  await dialog(page).getByLabel("Фамилия *").fill(lastName);
  await dialog(page).getByLabel("Имя *").fill(firstName);
  await dialog(page).getByLabel("Дата рождения *").fill(birthDate);
  await dialog(page).getByLabel("Пол *").selectOption(gender);
  await dialog(page).getByRole("button", { name: "Добавить спортсмена" }).click();
  await expect(notice(page)).toHaveText("Спортсмен сохранён");
}

test("open an invitation, make a club with athletes, enter them with times, export the club's .lef", async ({
  page,
}) => {
  await page.goto("/?legacy=1&e2e");
  await expect(page.getByText(/^Демонстрационный турнир · /)).toBeVisible();
  await expect(page.getByText("Это тестовые данные")).toBeVisible();
  // The untouched demo goes without a question.
  await openInvitation(page);
  await expect(notice(page)).toHaveText("Lenex загружен: 33 дистанции");
  await expect(page.getByText("Текущее соревнование · 17.01.2026")).toBeVisible();
  await expect(page.getByText("Это тестовые данные")).toHaveCount(0);
  await expect(page.getByText("33 дистанции · 1 часть")).toBeVisible();

  // A second club with one entry of its own: it must stay out of the export.
  await newClub(page, "Спортивный клуб «Дельфин»", "Дельфин");
  await page.getByRole("button", { name: "К спортсменам" }).click();
  await newAthlete(page, "Волков", "Олег", "2013-04-22", "M");
  await nav(page)
    .getByRole("button", { name: /Программа/ })
    .click();
  await page.getByRole("button", { name: "Добавить 50 м — Вольный стиль юноши" }).first().click();
  await expect(notice(page)).toHaveText("50 м — Вольный стиль добавлена в заявку");

  await newClub(page, "Спортивная школа «Олимп»", "СШ Олимп");
  await page.getByRole("button", { name: "К спортсменам" }).click();
  await expect(page.getByText("В команде пока нет спортсменов")).toBeVisible();
  await newAthlete(page, "Соколова", "Анна", "2014-07-12", "F");
  await newAthlete(page, "Морозов", "Илья", "2015-03-19", "M");
  await expect(page.getByRole("heading", { level: 3 })).toHaveText([
    "2015 год рождения1 спортсмен",
    "2014 год рождения1 спортсмен",
  ]);

  // The girl through the distance picker.
  await page.getByRole("button", { name: /^Соколова Анна \d/ }).click();
  const detail = page.getByRole("region", { name: "Заявки спортсмена" });
  await expect(detail).toContainText("Дистанции пока не выбраны");
  await detail.getByRole("button", { name: "Добавить дистанцию" }).click();
  const picker = dialog(page);
  await expect(picker.getByRole("heading", { name: "Дистанции для заявки" })).toBeVisible();
  const cards = picker.getByRole("list", { name: "Подходящие дистанции" }).getByRole("listitem");
  // Age 12: the eight girls' events of ages 8 to 18, no boys', masters' or relay events.
  await expect(cards).toHaveCount(8);
  await expect(picker.getByText("8 доступно в списке")).toBeVisible();
  await picker.getByRole("group", { name: "Длина дистанции" }).getByRole("button", { name: "50 м" }).click();
  await cards.filter({ hasText: "№ 1 ·" }).getByRole("button", { name: "Добавить" }).click();
  await expect(cards.filter({ hasText: "№ 1 ·" }).getByRole("button")).toHaveText("Добавлена");
  await picker.getByLabel("Показать также недоступные по возрасту или полу").check();
  const relay = cards.filter({ hasText: "№ 33 ·" });
  await expect(relay).toContainText("Эстафеты заявляются отдельно.");
  await expect(relay.getByRole("button")).toHaveText("Недоступна");
  await expect(relay.getByRole("button")).toBeDisabled();
  await expect(cards.filter({ hasText: "№ 2 ·" })).toContainText("Не подходит по полу");
  await picker.getByRole("group", { name: "Длина дистанции" }).getByRole("button", { name: "100 м" }).click();
  await cards.filter({ hasText: "№ 5 ·" }).getByRole("button", { name: "Добавить" }).click();
  await expect(picker.getByText("2 заявлено · 33 в программе")).toBeVisible();
  await picker.getByRole("button", { name: "Готово" }).click();
  await expect(picker).toHaveCount(0);

  const fly = detail.getByRole("textbox", { name: "Время 50 м — Баттерфляй" });
  await fly.click();
  await page.keyboard.type("3421");
  await page.keyboard.press("Tab");
  await expect(fly).toHaveValue("34.21");
  const free = detail.getByRole("textbox", { name: "Время 100 м — Вольный стиль" });
  await free.click();
  await page.keyboard.type("3421");
  await page.keyboard.press("Tab");
  await expect(free).toHaveValue("3:42.10");
  await detail.getByRole("combobox", { name: "Статус заявки 100 м — Вольный стиль" }).selectOption("X");
  await expect(detail.getByText("Всего: 2")).toBeVisible();

  // The boy through the programme's add button.
  await nav(page)
    .getByRole("button", { name: /Программа/ })
    .click();
  const quick = page.getByRole("complementary", { name: "Быстрая заявка" });
  await quick.getByLabel("Выбрать спортсмена для заявки").selectOption({ label: "Морозов Илья" });
  const girls = page.getByRole("button", { name: "Добавить 50 м — Баттерфляй девушки" }).first();
  await expect(girls).toBeDisabled();
  await expect(girls).toHaveAttribute("title", "Не подходит по полу");
  await page.getByRole("button", { name: "Добавить 50 м — Баттерфляй юноши" }).first().click();
  await expect(page.getByRole("button", { name: "В заявке 50 м — Баттерфляй юноши" })).toBeDisabled();
  await quick.getByRole("button", { name: "Открыть заявку" }).click();
  const boyTime = page.getByRole("textbox", { name: "Время 50 м — Баттерфляй" });
  await boyTime.click();
  await page.keyboard.type("4105");
  await page.keyboard.press("Tab");
  await expect(boyTime).toHaveValue("41.05");

  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "Экспорт Lenex" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toBe("СШ Олимп_заявка.lef");
  await expect(notice(page)).toHaveText("Заявка Lenex сформирована и сохранена");
  const { readFile } = await import("node:fs/promises");
  const text = await readFile(await file.path(), "utf8");
  expect(text).toContain('entrytime="00:00:34.21"');
  expect(text).toContain('entrytime="00:03:42.10"');
  expect(text).toContain('entrytime="00:00:41.05"');
  const back = await page.evaluate(async (text) => {
    const core = await window.__kviltaTest!.loadModule("core");
    await core.loadCore();
    const meet = core.readLenex(text, "entries");
    return meet.clubs.map((club) => ({
      name: club.name,
      athletes: club.athletes.map((a) => [
        a.lastName,
        a.entries.map((e) => [e.eventId, e.entryTime, e.special ?? e.status ?? ""]),
      ]),
    }));
  }, text);
  expect(back).toEqual([
    {
      name: "Спортивная школа «Олимп»",
      athletes: [
        [
          "Соколова",
          [
            ["1060", "00:34.21", ""],
            ["1064", "03:42.10", "X"],
          ],
        ],
        ["Морозов", [["1062", "00:41.05", ""]]],
      ],
    },
  ]);
});
