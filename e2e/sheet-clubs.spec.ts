import { expect, test, type Page } from "@playwright/test";
import { installFakeHost } from "./fixtures/kvilta.ts";
import {
  axeViolations,
  chooseFile,
  clubButton,
  invitePath,
  notice,
  stored,
  withStoredDraft,
} from "./fixtures/sheet.ts";

const panel = (page: Page) => page.getByRole("dialog", { name: /^Управление/ });
const rosterButton = (page: Page) =>
  page.getByRole("region", { name: "Контекст заявки" }).getByRole("button", { name: /спортсмен/ });

async function openInvitation(page: Page) {
  await page.goto("/");
  await chooseFile(page, invitePath);
  await expect(notice(page)).toContainText("Приглашение загружено");
}

async function addAthlete(page: Page, lastName: string, firstName: string, birthDate: string, gender = "Мужской") {
  await panel(page).getByRole("button", { name: "Добавить спортсмена" }).click();
  await expect(page.getByRole("heading", { name: "Новый спортсмен" })).toBeVisible();
  await page.getByLabel("Фамилия *").fill(lastName);
  await page.getByLabel("Имя *").fill(firstName);
  await page.getByLabel("Дата рождения *").fill(birthDate);
  await page.getByRole("radio", { name: gender }).check();
  await page.getByLabel("Имя *").press("Enter");
  await expect(notice(page)).toHaveText("Данные спортсмена сохранены");
}

const rows = (page: Page) => panel(page).getByRole("listitem");

test("a club with athletes, from creating to removing, on a real invitation", async ({ page }) => {
  await openInvitation(page);
  await rosterButton(page).click();
  const form = panel(page);
  await expect(form).toHaveAccessibleName("Управление командами");
  await expect(form.getByRole("heading", { name: "Создать команду" })).toBeVisible();
  await expect(form).toContainText("Эти данные попадут в заявку на соревнования.");
  await expect(form).toContainText("Спортсмены и заявки сохранятся при изменении команды.");
  const name = page.getByLabel("Название команды *");
  await expect(name).toBeFocused();
  await expect(name).toHaveAttribute("placeholder", "Спортивная школа «Олимп»");
  const nation = page.getByLabel("Страна");
  await expect(nation).toHaveValue("RUS");
  await nation.fill("");
  await nation.pressSequentially("rusx");
  await expect(nation).toHaveValue("RUS");
  await name.fill("Спортивная школа «Олимп»");
  await page.getByLabel("Сокращение").fill("СШ Олимп");
  await page.getByLabel("Город").fill("Мытищи");
  await page.getByLabel("Город").press("Enter");
  await expect(notice(page)).toHaveText("Данные команды сохранены");
  await expect(form.getByRole("heading", { name: "Команды" })).toBeVisible();
  await expect(rows(page)).toHaveText(["Спортивная школа «Олимп»Мытищи · 0 спортсменов"]);
  await page.keyboard.press("Escape");
  await expect(clubButton(page)).toContainText("СШ Олимп");

  await rosterButton(page).click();
  await expect(panel(page)).toHaveAccessibleName("Управление спортсменами");
  await expect(panel(page)).toContainText("Спортивная школа «Олимп»");
  await addAthlete(page, "Соколова", "Анна", "2014-07-12", "Женский");
  await addAthlete(page, "Морозов", "Илья", "2015-03-19");
  await addAthlete(page, "Волкова", "Мария", "2012-09-04", "Женский");
  await expect(rows(page)).toHaveText([
    "Соколова Анна12.07.2014 · Ж · 0 дистанций",
    "Морозов Илья19.03.2015 · М · 0 дистанций",
    "Волкова Мария04.09.2012 · Ж · 0 дистанций",
  ]);
  await expect(rosterButton(page)).toContainText("3 спортсмена");
  // The athlete saved last is current.
  await expect(panel(page).locator('[aria-current="true"]')).toContainText("Волкова Мария");

  await page.getByRole("button", { name: "Редактировать спортсмена Морозов Илья" }).click();
  await expect(page.getByRole("heading", { name: "Изменить спортсмена" })).toBeVisible();
  await expect(page.getByLabel("Фамилия *")).toBeFocused();
  await expect(page.getByRole("radio", { name: "Мужской" })).toBeChecked();
  await page.getByLabel("Отчество").fill("Петрович");
  await page.getByLabel("Разряд").selectOption("II");
  await page.getByLabel("Лицензия").fill(" 12-345 ");
  await page.getByLabel("Лицензия").press("Enter");
  await expect(notice(page)).toHaveText("Данные спортсмена сохранены");
  await expect(rows(page).nth(1)).toContainText("Морозов Илья Петрович");
  await expect(panel(page).locator('[aria-current="true"]')).toContainText("Морозов Илья Петрович");
  await expect
    .poll(async () => JSON.parse((await stored(page))!).data.clubs[0].athletes[1])
    .toMatchObject({ lastName: "Морозов", namePrefix: "Петрович", license: "12-345", rank: "II", gender: "M" });

  // From the form: "Отмена" in the question keeps the form open.
  await page.getByRole("button", { name: "Редактировать спортсмена Морозов Илья" }).click();
  await page.getByRole("button", { name: "Удалить спортсмена" }).click();
  const question = page.getByRole("dialog", { name: "Удалить спортсмена?" });
  await expect(question).toContainText("Морозов Илья Петрович исчезнет из состава вместе с заявленными дистанциями.");
  await question.getByRole("button", { name: "Отмена" }).click();
  await expect(page.getByRole("heading", { name: "Изменить спортсмена" })).toBeVisible();

  // Deleting the current athlete makes the first other one current and returns to the list.
  await page.getByRole("button", { name: "Удалить спортсмена" }).click();
  await question.getByRole("button", { name: "Удалить" }).click();
  await expect(notice(page)).toHaveText("Спортсмен удалёнВернуть");
  await expect(panel(page).getByRole("heading", { name: "Спортсмены" })).toBeVisible();
  await expect(rows(page)).toHaveCount(2);
  await expect(panel(page).locator('[aria-current="true"]')).toContainText("Соколова Анна");

  await page.getByRole("button", { name: "Убрать из заявки Соколова Анна" }).click();
  await page.getByRole("dialog", { name: "Удалить спортсмена?" }).getByRole("button", { name: "Удалить" }).click();
  await expect(rows(page)).toHaveText(["Волкова Мария04.09.2012 · Ж · 0 дистанций"]);
  await expect(rosterButton(page)).toContainText("1 спортсмен");

  await page.keyboard.press("Escape");
  await clubButton(page).click();
  await page.getByRole("button", { name: "Убрать из заявки Спортивная школа «Олимп»" }).click();
  const removal = page.getByRole("dialog", { name: "Убрать «Спортивная школа «Олимп»» из заявки?" });
  await expect(removal.locator("p")).toHaveText("Из листа исчезнут все спортсмены команды и их старты.");
  await removal.getByRole("button", { name: "Убрать" }).click();
  await expect(rows(page)).toHaveCount(0);
  await expect(notice(page)).toHaveText("Команда «Спортивная школа «Олимп»» убрана из заявкиВернуть");
  await page.keyboard.press("Escape");
  await expect(clubButton(page)).toContainText("Создать команду");
  await expect(rosterButton(page)).toContainText("0 спортсменов");
  await expect.poll(async () => JSON.parse((await stored(page))!).data.clubs).toEqual([]);
});

test("forms refuse to save without their required fields and say which", async ({ page }) => {
  await openInvitation(page);
  await clubButton(page).click();
  await panel(page).getByRole("button", { name: "Создать команду" }).click();
  const name = page.getByLabel("Название команды *");
  await name.fill("   ");
  await page.getByRole("button", { name: "Сохранить" }).click();
  await expect(name).toHaveAttribute("aria-invalid", "true");
  await expect(name).toHaveAccessibleDescription("Заполните это поле.");
  await expect(name).toBeFocused();
  await expect(notice(page)).not.toHaveText("Данные команды сохранены");
  await name.fill("Волна");
  await name.press("Enter");
  await page.keyboard.press("Escape");

  await rosterButton(page).click();
  await panel(page).getByRole("button", { name: "Добавить спортсмена" }).click();
  await page.getByLabel("Имя *").fill("Анна");
  await page.getByRole("button", { name: "Сохранить" }).click();
  for (const [label, missing] of [
    ["Фамилия *", true],
    ["Имя *", false],
    ["Дата рождения *", true],
  ] as const) {
    if (missing) await expect(page.getByLabel(label)).toHaveAttribute("aria-invalid", "true");
    else await expect(page.getByLabel(label)).not.toHaveAttribute("aria-invalid");
    if (missing) await expect(page.getByLabel(label)).toHaveAccessibleDescription("Заполните это поле.");
  }
  await expect(page.getByLabel("Фамилия *")).toBeFocused();
  await expect(page.getByRole("heading", { name: "Новый спортсмен" })).toBeVisible();

  // A date the core refuses: its sentence beside the field, nothing saved.
  await page.getByLabel("Фамилия *").fill("Соколова");
  const date = page.getByLabel("Дата рождения *");
  await date.evaluate((input: HTMLInputElement) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, "20140-07-12");
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await page.getByLabel("Фамилия *").press("Enter");
  await expect(date).toHaveAccessibleDescription("Неверная дата рождения: 20140-07-12");
  await expect(date).toBeFocused();
  await expect.poll(async () => JSON.parse((await stored(page))!).data.clubs[0].athletes).toEqual([]);
});

test("a club of athletes built by keyboard alone", async ({ page }) => {
  await openInvitation(page);
  await notice(page).getByRole("button", { name: "Закрыть уведомление" }).click();
  const tabTo = async (name: string | RegExp) => {
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press("Tab");
      const focused = await page.evaluate(() => document.activeElement?.textContent ?? "");
      if (typeof name === "string" ? focused === name : name.test(focused)) return;
    }
    throw new Error(`no ${name} by Tab`);
  };
  await page.locator("body").focus();
  await tabTo(/спортсменов$/);
  await page.keyboard.press("Enter");
  await expect(page.getByLabel("Название команды *")).toBeFocused();
  await page.keyboard.type("Волна");
  await page.keyboard.press("Enter");
  await expect(notice(page)).toHaveText("Данные команды сохранены");
  await page.keyboard.press("Escape");
  await expect(panel(page)).toHaveCount(0);
  await expect(rosterButton(page)).toBeFocused();

  for (const [last, first, birth] of [
    ["Соколова", "Анна", "07122014"],
    ["Волкова", "Мария", "09042012"],
  ]) {
    await page.keyboard.press("Enter");
    await expect(panel(page).getByRole("button", { name: "К листу" })).toBeFocused();
    await tabTo("Добавить спортсмена");
    await page.keyboard.press("Enter");
    await expect(page.getByLabel("Фамилия *")).toBeFocused();
    await page.keyboard.type(last);
    await page.keyboard.press("Tab");
    await page.keyboard.type(first);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    await page.keyboard.type(birth);
    // Gender is one radio group: one tab stop, the arrows choose.
    const male = page.getByRole("radio", { name: "Мужской" });
    for (let i = 0; i < 10 && !(await male.evaluate((el) => el === document.activeElement)); i++) {
      await page.keyboard.press("Tab");
    }
    await expect(male).toBeFocused();
    await page.keyboard.press("ArrowRight");
    await expect(page.getByRole("radio", { name: "Женский" })).toBeChecked();
    await tabTo("Сохранить");
    await page.keyboard.press("Enter");
    await expect(notice(page)).toHaveText("Данные спортсмена сохранены");
    await page.keyboard.press("Escape");
    await expect(rosterButton(page)).toBeFocused();
  }
  await expect(rosterButton(page)).toContainText("2 спортсмена");
  const stage = async () => JSON.parse((await stored(page))!).data.clubs[0].athletes;
  await expect
    .poll(async () =>
      (await stage()).map((a: { lastName: string; birthDate: string; gender: string }) => [
        a.lastName,
        a.birthDate,
        a.gender,
      ]),
    )
    .toEqual([
      ["Соколова", "2014-07-12", "F"],
      ["Волкова", "2012-09-04", "F"],
    ]);
});

test("the side panel keeps the keyboard with a form open and under a question", async ({ page }) => {
  await withStoredDraft(page);
  await page.goto("/");
  await clubButton(page).click();
  await page.getByRole("button", { name: "Редактировать команду Спортивная школа «Олимп»" }).click();
  await expect(page.getByLabel("Название команды *")).toBeFocused();
  await expect(page.getByLabel("Страна")).toHaveValue("RUS");
  const back = panel(page).getByRole("button", { name: "К листу" });
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  await expect(back).toBeFocused();
  await page.keyboard.press("Shift+Tab");
  await expect(panel(page).getByRole("button", { name: "Сохранить" })).toBeFocused();
  await page.keyboard.press("Tab");
  await expect(back).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(panel(page)).toHaveCount(0);
  await expect(clubButton(page)).toBeFocused();

  // Escape in a question over the panel closes only the question; the focus goes to "К листу".
  await clubButton(page).click();
  await page.getByRole("button", { name: "Убрать из заявки Спортивная школа «Олимп»" }).click();
  const question = page.getByRole("dialog", { name: /^Убрать/ });
  await expect(question.getByRole("button", { name: "Отмена" })).toBeFocused();
  await page.keyboard.press("Tab");
  await expect(question.getByRole("button", { name: "Убрать" })).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(question).toHaveCount(0);
  await expect(panel(page)).toBeVisible();
  await expect(back).toBeFocused();
  await page.keyboard.press("Escape");
  await expect(panel(page)).toHaveCount(0);
  await expect(clubButton(page)).toBeFocused();
  await expect(clubButton(page)).toContainText("СШ Олимп");
});

test("choosing a club from the list closes the panel; in the desktop edition the question keeps the roster", async ({
  page,
}) => {
  await installFakeHost(page, { resolve: null });
  await withStoredDraft(page);
  await page.goto("/");
  await clubButton(page).click();
  await panel(page).getByRole("button", { name: "Создать команду" }).click();
  await page.getByLabel("Название команды *").fill("Волна");
  await page.getByLabel("Название команды *").press("Enter");
  await expect(rows(page)).toHaveText([
    "Спортивная школа «Олимп»Регион не указан · 1 спортсмен",
    "ВолнаРегион не указан · 0 спортсменов",
  ]);
  await expect(clubButton(page)).toContainText("Волна");
  await page.getByRole("button", { name: /^Спортивная школа «Олимп»/ }).click();
  await expect(panel(page)).toHaveCount(0);
  await expect(clubButton(page)).toContainText("СШ Олимп");
  await expect(rosterButton(page)).toContainText("1 спортсмен");

  await clubButton(page).click();
  await page.getByRole("button", { name: "Убрать из заявки Волна" }).click();
  await expect(page.getByRole("dialog", { name: "Убрать «Волна» из заявки?" }).locator("p")).toHaveText(
    "Из листа исчезнут все спортсмены команды и их старты. Состав в разделе «Команда» сохранится.",
  );
  await page.getByRole("button", { name: "Убрать", exact: true }).click();
  await expect(rows(page)).toHaveCount(1);
  await expect(clubButton(page)).toContainText("СШ Олимп");
});

for (const [name, width, height] of [
  ["desktop", 1320, 860],
  ["phone", 390, 844],
] as const) {
  test(`no axe violations on both forms and both lists (${name})`, async ({ page }) => {
    await page.setViewportSize({ width, height });
    await withStoredDraft(page);
    await page.goto("/");
    await clubButton(page).click();
    expect(await axeViolations(page)).toEqual([]);
    await page.getByRole("button", { name: "Редактировать команду Спортивная школа «Олимп»" }).click();
    await page.getByLabel("Название команды *").fill("");
    await page.getByRole("button", { name: "Сохранить" }).click();
    expect(await axeViolations(page)).toEqual([]);
    await page.keyboard.press("Escape");
    await rosterButton(page).click();
    expect(await axeViolations(page)).toEqual([]);
    await page.getByRole("button", { name: "Редактировать спортсмена Соколова Анна" }).click();
    await page.getByLabel("Фамилия *").fill("");
    await page.getByRole("button", { name: "Сохранить" }).click();
    expect(await axeViolations(page)).toEqual([]);
    await page.getByRole("button", { name: "Удалить спортсмена" }).click();
    expect(await axeViolations(page)).toEqual([]);
  });
}
