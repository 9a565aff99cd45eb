import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";
import { buildSheetPieces } from "./build.mjs";

// The entry sheet's pieces on a real invitation (mytishchi-invite.lxf: girls' and boys' events
// with age groups), driven by real key presses and clicks in Chromium.
test.beforeAll(async () => {
  test.setTimeout(120_000);
  await buildSheetPieces();
});

async function open(page: Page, mode = "program") {
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`/__build/e2e/sheet-pieces/index.html?mode=${mode}`);
  await expect(page.locator("body")).toHaveAttribute("data-ready", "yes");
  await expect(page.locator("#failure")).toHaveText("");
  return problems;
}

const sheet = (page: Page) => page.getByRole("region", { name: "Заявочный лист" });

test("the time field under real key presses", async ({ page }) => {
  const problems = await open(page);
  const time = page.getByRole("textbox", { name: "Время Иванова Анна 50 м Баттерфляй" });
  await time.click();
  for (const [key, shown] of [
    ["3", "3"],
    ["4", "34"],
    ["2", "34.2"],
    ["1", "34.21"],
    ["5", "3:42.15"],
  ]) {
    await page.keyboard.press(key);
    await expect(time).toHaveValue(shown);
    expect(await time.evaluate((input: HTMLInputElement) => input.selectionStart)).toBe(shown.length);
  }
  await page.keyboard.press("Tab");
  await expect(time).toHaveValue("3:42.15");

  // A 100 m event: digits read minutes first; Backspace after the point steps over it.
  await page.getByRole("combobox", { name: "Длина дистанции" }).selectOption("100");
  await page.getByRole("button", { name: "Заявить Иванова Анна на 100 м Вольный стиль №5" }).click();
  const hundred = page.getByRole("textbox", { name: "Время Иванова Анна 100 м Вольный стиль" });
  await hundred.click();
  await page.keyboard.type("10230");
  await expect(hundred).toHaveValue("1:02.30");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("Backspace");
  await expect(hundred).toHaveValue("1:03.0");
  expect(await hundred.evaluate((input: HTMLInputElement) => input.selectionStart)).toBe(3);
  await page.keyboard.press("Tab");
  await expect(hundred).toHaveValue("1:03.00");

  // A typed point switches to literal typing; an unreadable time stays and is marked.
  await hundred.click();
  await page.keyboard.press("Control+A");
  await page.keyboard.type("1.2.3");
  await expect(hundred).toHaveValue("1.2.3");
  await page.keyboard.press("Tab");
  await expect(hundred).toHaveValue("1.2.3");
  await expect(hundred).toHaveAttribute("aria-invalid", "true");
  expect(problems).toEqual([]);
});

test("entering athletes by event: scope, statuses, removal", async ({ page }) => {
  await open(page);
  const detail = page.getByRole("region", { name: "Заявки на выбранную дистанцию" });
  await expect(detail.getByRole("heading")).toHaveText("50 м баттерфляй");
  // Boys are not listed for a girls' event until the scope is "Все".
  await expect(detail.getByText("Петров Пётр")).toHaveCount(0);
  await detail.getByRole("button", { name: "Все", exact: true }).click();
  const petr = detail.getByRole("listitem").filter({ hasText: "Петров Пётр" });
  await expect(petr).toContainText("2010 г.р. · М · Без разряда · не допущен");
  await expect(petr.getByText("Не подходит по полу")).toHaveAttribute("title", "Дистанция для другого пола.");

  const status = detail.getByRole("combobox", { name: "Статус Иванова Анна 50 м Баттерфляй" });
  await status.selectOption("WDR");
  await expect(status).toHaveValue("WDR");
  await detail.getByRole("button", { name: "Заявить Сидорова Мария на 50 м Баттерфляй №1" }).click();
  await expect(detail.getByText(/2 заявки$/)).toBeVisible();
  await detail.getByRole("button", { name: "Убрать Иванова Анна с 50 м Баттерфляй" }).click();
  await expect(detail.getByRole("button", { name: "Заявить Иванова Анна на 50 м Баттерфляй №1" })).toBeVisible();
  await expect(sheet(page).getByText("33 дистанции · 1 заявка")).toBeVisible();

  await detail.getByRole("button", { name: "Следующая дистанция" }).click();
  await expect(detail.getByRole("heading")).toHaveText("50 м баттерфляй");
  await expect(detail.getByText(/^№ 2 · /)).toContainText("Юноши");
  const current = page.getByRole("navigation", { name: "Выбор дистанции" }).locator('[aria-current="true"]');
  await expect(current.locator(".sg-number")).toHaveText("2");
});

test("by athlete: folded sessions stay folded across athletes and modes", async ({ page }) => {
  await open(page, "athlete");
  const detail = page.getByRole("region", { name: "Дистанции выбранного спортсмена" });
  await expect(detail.getByRole("heading", { level: 3 })).toHaveText("Иванова Анна");
  const session = detail.getByRole("button", { name: /^Сессия 1/ });
  await session.click();
  await expect(session).toHaveAttribute("aria-expanded", "false");
  await detail.getByRole("button", { name: "Следующий спортсмен" }).click();
  await expect(detail.getByRole("heading", { level: 3 })).toHaveText("Петров Пётр");
  const mode = page.getByRole("group", { name: "Режим работы" });
  await mode.getByRole("button", { name: "По дистанции" }).click();
  await mode.getByRole("button", { name: "По спортсмену" }).click();
  await expect(detail.getByRole("button", { name: /^Сессия 1/ })).toHaveAttribute("aria-expanded", "false");

  await detail.getByRole("button", { name: /^Сессия 1/ }).click();
  await detail.getByRole("button", { name: "Все", exact: true }).click();
  await expect(detail.getByText("Не подходит по полу").first()).toHaveAttribute("title", "Дистанция для другого пола.");
  const roster = page.getByRole("navigation", { name: "Состав команды" });
  await roster.getByRole("searchbox", { name: "Найти спортсмена в списке" }).fill("сид");
  await expect(roster.getByRole("button")).toHaveText(["01Сидорова Мария2015 · Ж · 0 стартов"]);
  await expect(detail.getByRole("heading", { level: 3 })).toHaveText("Петров Пётр");
});

test.describe("at phone width", () => {
  test.use({ viewport: { width: 390, height: 844 } });

  test("drop-downs stand in for the programme list and the roster column", async ({ page }) => {
    await open(page);
    await expect(page.getByRole("navigation", { name: "Выбор дистанции" })).toBeHidden();
    const chooser = page.getByRole("combobox", { name: "Выбрать дистанцию" });
    await chooser.selectOption({ label: "№6 · 100 м · Вольный стиль · Юноши" });
    await expect(page.getByRole("region", { name: "Заявки на выбранную дистанцию" }).getByRole("heading")).toHaveText(
      "100 м вольный стиль",
    );
    await page.getByRole("button", { name: "По спортсмену" }).click();
    await expect(page.getByRole("navigation", { name: "Состав команды" })).toBeHidden();
    await page.getByRole("combobox", { name: "Спортсмен" }).selectOption({ label: "Кузнецов Илья" });
    await expect(page.getByText("2008 г.р. · Юноши · 0 заявлено")).toBeVisible();
    await expect(page.getByRole("button", { name: "Редактировать спортсмена" })).toBeHidden();
    await expect(page.getByRole("button", { name: "Изменить спортсмена" })).toBeVisible();
  });
});

test("both modes pass the accessibility checks", async ({ page }) => {
  for (const mode of ["program", "athlete"]) {
    await open(page, mode);
    const { violations } = await new AxeBuilder({ page }).include("#root").analyze();
    expect(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`)).toEqual([]);
  }
});
