// The lessons of the sheet screen: their starting states, "Сбросить", the example files, and the
// ordinary editor's stored draft left alone by every lesson.
import { readFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { installFakeHost } from "./fixtures/kvilta.ts";
import { clubButton, notice, openFileButton, stored, storedDraft, withStoredDraft } from "./fixtures/sheet.ts";

test.use({ locale: "ru-RU" });

const exportButton = (page: Page) => page.getByRole("button", { name: "Скачать заявку LENEX" });
const reset = (page: Page) => page.getByRole("button", { name: "Сбросить" });
const header = (page: Page) => page.locator(".sg-header");
const panel = (page: Page, name: string) => page.getByRole("dialog", { name });
const byEvent = (page: Page) => page.getByRole("region", { name: "Заявки на выбранную дистанцию" });
const outlineWidth = (page: Page, selector: string) =>
  page
    .locator(selector)
    .evaluateAll((all) => all.map((e) => `${getComputedStyle(e).outlineWidth} ${getComputedStyle(e).outlineOffset}`));

// key, export label, open side panel, outlined controls
const sheetLessons = [
  ["race", "Скачать .lxf", null, ".sg-add"],
  ["team", "Скачать .lxf", "Управление командами", null],
  ["person", "Скачать .lxf", "Управление спортсменами", null],
  ["export", "Скачать .lxf", null, ".sg-export"],
  ["lxf", "Скачать .lxf", null, ".sg-export"],
  ["lef", "Скачать .lef", null, ".sg-export"],
] as const;

test.describe("every sheet lesson starts on the lesson draft in the practice look", () => {
  for (const [key, label, openPanel, outlined] of sheetLessons) {
    test(key, async ({ page }) => {
      await page.goto(`/?lesson=${key}`);
      await expect(header(page)).toContainText("Кубок «Дельфина»");
      await expect(clubButton(page)).toContainText("Дельфин");
      await expect(exportButton(page)).toHaveText(label);
      await expect(reset(page)).toBeVisible();
      await expect(openFileButton(page)).toHaveCount(0);
      await expect(page.locator(".sg-footer")).toHaveCount(0);
      await expect(page.locator(".sg-toolbar")).toHaveCount(0);
      await expect(page.getByRole("navigation", { name: "Разделы" })).toHaveCount(0);
      await expect(page.locator("input[type=file]")).toHaveCount(1);
      expect(
        await header(page).evaluate((e) => [e.getBoundingClientRect().height, getComputedStyle(e).paddingLeft]),
      ).toEqual([58, "16px"]);
      if (openPanel) {
        await expect(panel(page, openPanel)).toBeVisible();
        await page.keyboard.press("Escape");
        await expect(panel(page, openPanel)).toHaveCount(0);
      } else {
        await expect(page.getByRole("dialog")).toHaveCount(0);
      }
      if (outlined) {
        const outlines = await outlineWidth(page, outlined);
        expect(outlines.length).toBeGreaterThan(0);
        for (const outline of outlines) expect(outline).toBe("2px 2px");
      } else {
        expect(await outlineWidth(page, ".sg-add, .sg-export")).not.toContain("2px 2px");
      }
      expect(await stored(page)).toBeNull();
    });
  }
});

test("race: the first event lists the girls, the first and fifth with an outlined Заявить, the third with her time", async ({
  page,
}) => {
  await page.goto("/?lesson=race");
  const event = byEvent(page);
  await expect(event.getByRole("heading", { name: "50 м вольный стиль" })).toBeVisible();
  await expect(event).toContainText("№ 1 · Первая сессия · Девушки: 9–18; Женщины: 19 и старше · 19.12.2026");
  await expect(event.getByRole("listitem").locator("strong")).toHaveText([
    "Соколова Анна",
    "Волкова Мария",
    "Новикова Полина",
  ]);
  await expect(event.getByRole("button", { name: /^Заявить (?!отмеченных)/ })).toHaveText(["Заявить", "Заявить"]);
  expect(await outlineWidth(page, ".sg-detail .sg-add")).toEqual(["2px 2px", "2px 2px"]);
  await expect(event.getByRole("button", { name: /^Заявить Соколова Анна / })).toBeVisible();
  await expect(event.getByRole("button", { name: /^Заявить Новикова Полина / })).toBeVisible();
  await expect(event.getByRole("textbox", { name: /Волкова Мария/ })).toHaveValue("29.90");
});

test("Сбросить starts the lesson again from its first state", async ({ page }) => {
  await page.goto("/?lesson=race");
  await byEvent(page)
    .getByRole("button", { name: /^Заявить Соколова Анна / })
    .click();
  await expect(byEvent(page).getByRole("button", { name: /^Заявить (?!отмеченных)/ })).toHaveCount(1);
  await reset(page).click();
  await expect(byEvent(page).getByRole("button", { name: /^Заявить (?!отмеченных)/ })).toHaveCount(2);
  expect(new URL(page.url()).search).toBe("?lesson=race");
  expect(await stored(page)).toBeNull();
});

test.describe("the example files", () => {
  for (const [key, name, message] of [
    ["lef", "example.lef", null],
    ["lxf", "example.lxf", "Файл заявки .lxf подготовлен"],
    ["export", "example.lxf", "Файл заявки .lxf подготовлен"],
  ] as const) {
    test(`${key} downloads ${name}`, async ({ page }) => {
      await page.goto(`/?lesson=${key}`);
      const saving = page.waitForEvent("download");
      await exportButton(page).click();
      const file = await saving;
      expect(file.suggestedFilename()).toBe(name);
      if (message) {
        await expect(notice(page)).toHaveText(message);
      } else {
        await page.waitForTimeout(300);
        await expect(notice(page)).toHaveCount(0);
      }
      const head = readFileSync(await file.path()).subarray(0, 5);
      expect(head.toString("latin1")).toBe(key === "lef" ? "<?xml" : "PK\u0003\u0004\u0014");
    });
  }
});

test("a keyboard-focused outlined control shows the focus outline instead", async ({ page }) => {
  await page.goto("/?lesson=export");
  await reset(page).focus();
  await page.keyboard.press("Tab");
  await expect(exportButton(page)).toBeFocused();
  expect(await outlineWidth(page, ".sg-export")).toEqual(["2px 3px"]);
});

test("at phone width the export keeps its label and Сбросить is hidden", async ({ page }) => {
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto("/?lesson=lef");
  await expect(exportButton(page)).toBeVisible();
  expect(
    await exportButton(page)
      .locator(".sg-label")
      .evaluate((e) => e.getBoundingClientRect().width),
  ).toBeGreaterThan(40);
  await expect(reset(page)).toBeHidden();
});

test("no lesson opens a file, by the chooser or by the browser's hand-over", async ({ page }) => {
  await page.addInitScript(() => {
    const handed: string[] = [];
    Object.defineProperty(window, "launchQueue", { value: { setConsumer: () => handed.push("armed") } });
    (window as unknown as { handed: string[] }).handed = handed;
  });
  await page.goto("/?lesson=team");
  await page
    .locator("input[type=file]")
    .setInputFiles({ name: "x.lef", mimeType: "application/xml", buffer: Buffer.from("<LENEX/>") });
  await page.waitForTimeout(300);
  await expect(header(page)).toContainText("Кубок «Дельфина»");
  await expect(page.getByRole("alert")).toHaveCount(0);
  expect(await page.evaluate(() => (window as unknown as { handed: string[] }).handed)).toEqual([]);
});

test("an unknown lesson key gives the ordinary editor with its stored draft", async ({ page }) => {
  await withStoredDraft(page);
  await page.goto("/?lesson=races");
  await expect(header(page)).toContainText(storedDraft.data.name);
  await expect(openFileButton(page)).toBeVisible();
  await expect(exportButton(page)).toHaveText("Скачать");
  await expect(reset(page)).toHaveCount(0);
});

test("in the desktop edition a lesson key opens the ordinary editor", async ({ page }) => {
  await installFakeHost(page, { resolve: null });
  await withStoredDraft(page);
  await page.goto("/?lesson=race");
  await expect(header(page)).toContainText(storedDraft.data.name);
  await expect(reset(page)).toHaveCount(0);
  await expect(exportButton(page)).toHaveText("Скачать");
});

test("the ordinary editor's stored draft is byte-for-byte unchanged after every lesson", async ({ page }) => {
  await withStoredDraft(page);
  await page.goto("/");
  await expect(header(page)).toContainText(storedDraft.data.name);
  const before = await stored(page);
  expect(before).not.toBeNull();
  for (const key of ["race", "team", "person", "export", "lxf", "lef", "roster", "personal", "history"]) {
    await page.goto(`/?lesson=${key}`);
    await page.locator("#root > *").first().waitFor();
    if (sheetLessons.some(([sheetKey]) => sheetKey === key))
      await expect(header(page)).toContainText("Кубок «Дельфина»");
    if (key === "race") {
      await byEvent(page)
        .getByRole("button", { name: /^Заявить Соколова Анна / })
        .click();
      await expect(byEvent(page).getByRole("button", { name: /^Заявить (?!отмеченных)/ })).toHaveCount(1);
      await page.waitForTimeout(500);
    }
    await page.evaluate(() => window.dispatchEvent(new Event("pagehide")));
    expect(await stored(page), key).toBe(before);
  }
  await page.goto("/");
  await expect(header(page)).toContainText(storedDraft.data.name);
  expect(await stored(page)).toBe(before);
});

// key, the page's heading, the rail's current item
const teamLessons = [
  ["roster", "Команда", "Команда"],
  ["history", "Результаты", "Результаты"],
  ["personal", "Соколова Анна", "Команда"],
] as const;

test.describe("every team lesson opens its page beside the rail, on the lesson team database", () => {
  for (const [key, heading, current] of teamLessons) {
    test(key, async ({ page }) => {
      await page.goto(`/?lesson=${key}`);
      const rail = page.getByRole("navigation", { name: "Разделы" });
      await expect(rail.locator('[aria-current="page"]')).toHaveText(current);
      await expect(page.getByRole("heading", { level: 1 })).toHaveText(heading);
      await expect(page.locator(".sg-screen")).toHaveCount(0);
    });
  }
});
