import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { loadCore } from "../build/wasm/lenex-core.mjs";
import type { Athlete, Meet } from "../app/core/index.ts";
import { axeViolations, byEvent, invitePath, stored, withStoredDraft } from "./fixtures/sheet.ts";

// The sheet as a coach works it on the real invitation: times typed as digits, three athletes
// entered by keyboard alone, both printed forms, and axe over what changed.
test.use({ locale: "ru-RU" });

const shots = "test-results/coach";
const invitation: Meet = await (
  await loadCore()
).openLenexFile({ name: "mytishchi-invite.lxf", bytes: new Uint8Array(readFileSync(invitePath)) }, "entries");
const eventId = (number: string) => invitation.events.find((event) => event.number === number)!.id;
// № 1 girls' 50 m butterfly, № 5 girls' 100 m freestyle, 8 to 18 years.
const fly50 = eventId("1");
const free100 = eventId("5");

const girl = (id: string, lastName: string, birthDate: string, entries: Athlete["entries"] = []): Athlete => ({
  id,
  lastName,
  firstName: "Анна",
  birthDate,
  gender: "F",
  entries,
});

function draftWith(athletes: Athlete[]) {
  const data: Meet = { ...invitation, clubs: [{ id: "c1", name: "Спортивная школа «Олимп»", athletes }] };
  return { data, isDemo: false };
}

const programme = (page: Page) => page.getByRole("navigation", { name: "Выбор дистанции" });
const focusedName = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    return el?.getAttribute("aria-label") ?? el?.textContent ?? "";
  });

/** Tab (or Shift+Tab) until the focused element's name matches; fails after 60 steps. */
async function tabTo(page: Page, name: RegExp, back = false) {
  for (let i = 0; i < 60; i++) {
    if (name.test(await focusedName(page))) return;
    await page.keyboard.press(back ? "Shift+Tab" : "Tab");
  }
  throw new Error(`No focus stop named ${name}`);
}

test.describe("typed digits", () => {
  // Event, keys typed over the whole text, shown while typing, shown after leaving, and the line
  // under the field: a refusal while typing, or why the text left cannot be read.
  const cases: [string, string, string, string, string][] = [
    [fly50, "3421", "34.21", "34.21", ""],
    [fly50, "10230", "1:02.30", "1:02.30", ""],
    [free100, "5834", "58.34", "58.34", ""],
    [free100, "1053", "1:05.3", "1:05.30", ""],
    [free100, "102", "1:02", "1:02.00", ""],
    [free100, "а", "1:02.00", "1:02.00", "В поле времени — только цифры, «:», «.» или NT."],
    [free100, "6834", "6:83.4", "6:83.4", "Неверное заявочное время: 6:83.4"],
  ];

  test("become the times shown, with the reason under a field that refuses them", async ({ page }) => {
    await withStoredDraft(
      page,
      draftWith([
        girl("a1", "Соколова", "2013-03-01", [
          { eventId: fly50, entryTime: "NT" },
          { eventId: free100, entryTime: "NT" },
        ]),
      ]),
    );
    await page.goto("/");
    for (const [event, digits, typing, shown, line] of cases) {
      await programme(page)
        .getByRole("button", { name: event === fly50 ? /^1\s*50 м/ : /^5\s*100 м/ })
        .click();
      const race = event === fly50 ? "50 м Баттерфляй" : "100 м Вольный стиль";
      const field = byEvent(page).getByRole("textbox", { name: `Время Соколова Анна ${race}` });
      await field.click();
      await page.keyboard.press("Control+A");
      await page.keyboard.type(digits);
      await expect(field, `${digits} on ${race}`).toHaveValue(typing);
      const why = byEvent(page).locator(".kv-time-why");
      const refused = /\D/.test(digits);
      if (refused) await expect(why).toHaveText(line);
      await page.keyboard.press("Tab");
      await expect(field, `${digits} on ${race}, left`).toHaveValue(shown);
      if (line && !refused) await expect(why).toHaveText(line);
      if (!line) await expect(why).toHaveCount(0);
    }
  });

  test("faster than the world record are kept, with a warning beside them", async ({ page }) => {
    await withStoredDraft(
      page,
      draftWith([girl("a1", "Соколова", "2013-03-01", [{ eventId: fly50, entryTime: "NT" }])]),
    );
    await page.goto("/");
    const field = byEvent(page).getByRole("textbox", { name: "Время Соколова Анна 50 м Баттерфляй" });
    await field.click();
    await page.keyboard.type("0350");
    await page.keyboard.press("Tab");
    await expect(field).toHaveValue("03.50");
    await expect(byEvent(page).locator(".kv-mark-warning")).toHaveText("Быстрее мирового рекорда — проверьте время");
    await expect
      .poll(async () => JSON.parse((await stored(page))!).data.clubs[0].athletes[0].entries[0].entryTime)
      .toBe("03.50");
  });
});

test("three athletes entered by keyboard alone, one by one and ticked together", async ({ page }) => {
  await withStoredDraft(
    page,
    draftWith([
      girl("a1", "Соколова", "2013-03-01"),
      girl("a2", "Белова", "2012-06-10"),
      girl("a3", "Орлова", "2014-09-20"),
    ]),
  );
  await page.goto("/");
  await page.locator("body").focus();
  // The programme is one tab stop: the current event's button, and the next Tab leaves the list.
  await tabTo(page, /^1\s*50 м · Баттерфляй/);
  await page.keyboard.press("Tab");
  expect(await page.evaluate(() => !!document.activeElement?.closest(".sg-programme"))).toBe(false);
  await page.keyboard.press("Shift+Tab");
  for (let i = 0; i < 4; i++) await page.keyboard.press("ArrowDown");
  await expect(byEvent(page).getByRole("heading")).toHaveText("100 м вольный стиль");
  await expect(programme(page).getByRole("button", { name: /^5\s*100 м/ })).toBeFocused();
  // Enter goes to the event's rows.
  await page.keyboard.press("Enter");
  await expect(byEvent(page).getByRole("checkbox", { name: "Отметить Соколова Анна" })).toBeFocused();

  for (const [name, digits, time] of [
    ["Соколова Анна", "5834", "58.34"],
    ["Белова Анна", "1053", "1:05.30"],
    ["Орлова Анна", "10230", "1:02.30"],
  ]) {
    await tabTo(page, new RegExp(`^Заявить ${name} на 100 м`));
    await page.keyboard.press("Enter");
    const field = byEvent(page).getByRole("textbox", { name: `Время ${name} 100 м Вольный стиль` });
    await expect(field).toBeFocused();
    await page.keyboard.type(digits);
    await page.keyboard.press("Tab");
    await expect(field).toHaveValue(time);
  }

  // Back in the programme: the first event, every athlete ticked, "Заявить отмеченных".
  await tabTo(page, /^5\s*100 м/, true);
  await page.keyboard.press("Home");
  await page.keyboard.press("Enter");
  await expect(byEvent(page).getByRole("checkbox", { name: "Отметить Соколова Анна" })).toBeFocused();
  await page.keyboard.press("Shift+Tab");
  await expect(byEvent(page).getByRole("checkbox", { name: "Отметить всех доступных" })).toBeFocused();
  await page.keyboard.press("Space");
  await page.keyboard.press("Tab");
  await expect(page.locator(":focus")).toHaveText("Заявить отмеченных (3)");
  await page.keyboard.press("Enter");
  await expect(byEvent(page).getByRole("textbox", { name: "Время Соколова Анна 50 м Баттерфляй" })).toBeFocused();
  await page.keyboard.type("3421");

  await expect
    .poll(async () =>
      JSON.parse((await stored(page))!).data.clubs[0].athletes.map((a: Athlete) =>
        a.entries.map((e) => [e.eventId, e.entryTime]),
      ),
    )
    .toEqual([
      [
        [free100, "58.34"],
        [fly50, "34.21"],
      ],
      [
        [free100, "1:05.30"],
        [fly50, "NT"],
      ],
      [
        [free100, "1:02.30"],
        [fly50, "NT"],
      ],
    ]);
});

test.describe("printed forms", () => {
  const draft = draftWith([
    {
      ...girl("a1", "Соколова", "2013-03-01", [
        { eventId: fly50, entryTime: "00:00:31.20" },
        { eventId: free100, entryTime: "00:01:08.40", status: "SICK" },
      ]),
      rank: "КМС",
    },
    { ...girl("a2", "Белова", "2012-06-10", [{ eventId: fly50, entryTime: "00:00:32.05", status: "EXH" }]), rank: "I" },
    girl("a3", "Орлова", "2014-09-20", [
      { eventId: fly50, entryTime: "00:00:40.00", status: "WDR" },
      { eventId: free100, entryTime: "NT", status: "RJC" },
    ]),
  ]);

  async function open(page: Page, form: string) {
    await page.getByRole("button", { name: "Печать" }).click();
    await page.getByRole("button", { name: form }).click();
    await page.emulateMedia({ media: "print" });
  }

  // Printing ends the form: its texts are read before.
  async function print(page: Page, file: string) {
    const pdf = await page.pdf({ preferCSSPageSize: true });
    mkdirSync(shots, { recursive: true });
    writeFileSync(`${shots}/${file}.pdf`, pdf);
    // A4 portrait: 595 × 842 points.
    expect(pdf.toString("latin1")).toMatch(/\/MediaBox \[0 0 59\d(\.\d+)? 84\d(\.\d+)?\]/);
    // The pages as images, to look at.
    execFileSync("pdftoppm", ["-png", "-r", "70", `${shots}/${file}.pdf`, `${shots}/${file}`]);
    expect(existsSync(`${shots}/${file}-1.png`)).toBe(true);
  }

  async function done(page: Page) {
    await page.emulateMedia({ media: "screen" });
    await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
    await expect(page.locator(".sg-print")).toHaveCount(0);
  }

  test("the entry list with statuses, groups, sessions and totals; the named entry with the doctor's column", async ({
    page,
  }) => {
    await withStoredDraft(page, draft);
    await page.goto("/");
    await page.evaluate(() => {
      window.print = () => {};
    });

    await open(page, "Список заявки");
    const list = page.locator(".sg-print");
    await expect(list.getByRole("heading", { level: 2 })).toHaveText([
      "1. Соколова Анна · 2013 г.р. · Ж · КМС",
      "2. Белова Анна · 2012 г.р. · Ж · I",
      "3. Орлова Анна · 2014 г.р. · Ж",
    ]);
    await expect(list.locator("tbody tr").first()).toHaveText(
      /^1\s*50 м Баттерфляй\s*Девушки 13 лет\s*Сессия 1 · 17\.01\.2026\s*31\.20\s*II$/,
    );
    for (const status of ["WDR · снят", "SICK · болен", "X · вне конкурса", "RJC · отклонён"]) {
      await expect(list.locator("tbody tr").filter({ hasText: status })).toHaveCount(1);
    }
    await expect(list.locator(".sg-print-totals")).toHaveText("Итого: 3 спортсмена · 5 стартов · 0 эстафетных команд");
    await print(page, "list");
    await done(page);

    await open(page, "Именная заявка");
    const named = page.locator(".sg-print");
    await expect(named.getByRole("heading", { level: 1 })).toHaveText("Именная заявка");
    await expect(named).toContainText("«Мытищи CUP - 1 этап», 17.01.2026");
    await expect(named.locator("thead th")).toHaveText([
      "№",
      "Фамилия и имя",
      "Год рождения",
      "Разряд",
      "Дистанции",
      "Допуск врача",
    ]);
    await expect(named.locator("tbody tr").first().locator("td")).toHaveText([
      "1",
      "Соколова Анна",
      "2013",
      "КМС",
      "50 м Баттерфляй — 31.20",
      "",
    ]);
    // Withdrawn, sick and rejected entries are no start: Орлова has none left.
    await expect(named.locator("tbody tr")).toHaveCount(2);
    await expect(named.locator(".sg-print-signs p")).toHaveText([
      /^Допущено\s+человек$/,
      /^Врач\s+\/ ФИО$/,
      /^Представитель команды\s+\/ ФИО, телефон$/,
      /^Руководитель организации\s+\/ ФИО\s*М\.П\.$/,
    ]);
    await print(page, "named");
    await done(page);
  });
});

test("axe finds nothing on the changed screens at both widths", async ({ page }) => {
  await withStoredDraft(
    page,
    draftWith([
      girl("a1", "Соколова", "2013-03-01", [{ eventId: fly50, entryTime: "NT" }]),
      girl("a2", "Белова", "2012-06-10"),
    ]),
  );
  for (const [width, height] of [
    [1320, 860],
    [390, 844],
  ]) {
    await page.setViewportSize({ width, height });
    await page.goto("/");
    const field = byEvent(page).getByRole("textbox", { name: "Время Соколова Анна 50 м Баттерфляй" });
    await field.click();
    await page.keyboard.type("6834");
    await page.keyboard.press("Tab");
    await byEvent(page).getByRole("checkbox", { name: "Отметить Белова Анна" }).check();
    await page.getByRole("button", { name: "Печать" }).click();
    await page.screenshot({ path: `${shots}/sheet-${width}.png`, fullPage: true });
    expect(await axeViolations(page), `sheet at ${width}`).toEqual([]);
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Спортсмен", exact: true }).click();
    await expect(page.getByRole("radio", { name: "Мужской" })).toBeChecked();
    await page.screenshot({ path: `${shots}/athlete-form-${width}.png`, fullPage: true });
    expect(await axeViolations(page), `athlete form at ${width}`).toEqual([]);
  }
});

test("an export refusal that names its cause stays until it is closed; a plain notice goes", async ({ page }) => {
  await withStoredDraft(
    page,
    draftWith([girl("a1", "Соколова", "2013-03-01", [{ eventId: fly50, entryTime: "6:83.4" }])]),
  );
  await page.goto("/");
  await page.getByRole("button", { name: "Скачать заявку LENEX" }).click();
  const notice = page.locator(".kv-notice");
  await expect(notice.locator(".kv-notice-text")).toHaveText(/^Не удалось скачать заявку\. .*6:83\.4/);
  await page.waitForTimeout(5000);
  await expect(notice.getByRole("button", { name: "Открыть заявку" })).toBeVisible();
  await notice.getByRole("button", { name: "Закрыть уведомление" }).click();
  await expect(notice).toHaveCount(0);

  await page.getByRole("button", { name: "Спортсмен", exact: true }).click();
  await page.getByLabel("Фамилия *").fill("Белова");
  await page.getByLabel("Имя *").fill("Вера");
  await page.getByLabel("Дата рождения *").fill("2012-06-10");
  await page.getByLabel("Имя *").press("Enter");
  await expect(notice).toHaveText("Данные спортсмена сохранены");
  await expect(notice).toHaveCount(0, { timeout: 6000 });
});
