import { expect, test, type Page } from "@playwright/test";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import {
  addAthleteByKeyboard,
  byEvent as detail,
  chooseFile,
  createClubByKeyboard,
  invitePath,
  notice,
  storedDraft,
  withStoredDraft,
  work,
} from "./fixtures/sheet.ts";

// Rank marks beside entry times, entry limits and the printed entry list.
test.use({ locale: "ru-RU" });

const byAthlete = (page: Page) => page.getByRole("region", { name: "Дистанции выбранного спортсмена" });
const mode = (page: Page, name: string) =>
  page.getByRole("group", { name: "Режим работы" }).getByRole("button", { name }).click();
const shots = "test-results/standards";

async function shoot(page: Page, name: string) {
  mkdirSync(shots, { recursive: true });
  for (const [width, height] of [
    [1320, 860],
    [390, 844],
  ]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: `${shots}/${name}-${width}.png`, fullPage: true });
  }
  await page.setViewportSize({ width: 1320, height: 860 });
}

test("the real invitation's rank standards beside the entry time, in both modes", async ({ page }) => {
  await page.setViewportSize({ width: 1320, height: 860 });
  await page.goto("/");
  await chooseFile(page, invitePath);
  await detail(page).getByRole("button", { name: "Создать команду" }).click();
  await createClubByKeyboard(page, "Спортивная школа «Олимп»", "СШ Олимп");
  await expect(notice(page)).toHaveText("Данные команды сохранены");
  await page.keyboard.press("Escape");
  await work(page).getByRole("button", { name: "Спортсмен", exact: true }).click();
  await addAthleteByKeyboard(page, {
    lastName: "Соколова",
    firstName: "Анна",
    birthDigits: "12072014",
    gender: "Женский",
  });
  await page.keyboard.press("Escape");

  // Girls' 50 m butterfly at 12: мс 27.30, кмс 28.45, I 30.95 apply; "NT" has no mark.
  await detail(page).getByRole("button", { name: "Заявить Соколова Анна на 50 м Баттерфляй №1" }).click();
  const time = detail(page).getByRole("textbox", { name: "Время Соколова Анна 50 м Баттерфляй" });
  await expect(time).not.toHaveAttribute("aria-describedby");
  await time.click();
  await page.keyboard.type("2929");
  await expect(time).toHaveValue("29.29");
  await expect(time).toHaveAccessibleDescription("I до кмс −0.84");
  const row = detail(page).getByRole("listitem").filter({ hasText: "Соколова Анна" });
  await expect(row.locator(".kv-mark")).toHaveText(/^I\s*до кмс −0\.84$/);
  await page.keyboard.press("Backspace");
  await page.keyboard.type("0");
  await expect(time).toHaveValue("29.20");
  await expect(row.locator(".kv-mark-next")).toHaveText("до кмс −0.75");
  await page.keyboard.press("Tab");
  await shoot(page, "by-event");

  await mode(page, "По спортсмену");
  const card = byAthlete(page).getByRole("listitem").filter({ hasText: "Баттерфляй" }).first();
  await expect(card.locator(".kv-mark")).toHaveText(/^I\s*до кмс −0\.75$/);
  await expect(card.getByRole("textbox")).toHaveAccessibleDescription("I до кмс −0.75");
  await shoot(page, "by-athlete");

  // The classic editor's entries of the same draft.
  await page.goto("/?legacy=1");
  await page
    .getByRole("navigation", { name: "Порядок работы" })
    .getByRole("button", { name: /^Заявки/ })
    .click();
  await page.getByRole("button", { name: /^Соколова Анна \d/ }).click();
  const legacy = page.getByRole("region", { name: "Заявки спортсмена" });
  await expect(legacy.getByRole("textbox", { name: /^Время/ })).toHaveAccessibleDescription("I до кмс −0.75");
  await shoot(page, "legacy");
});

// A draft of our own: a meet limit of two starts, a session limit of one, two entries a club on
// event 1, a qualifying time on event 1 and a deadline.
const limited = structuredClone(storedDraft);
const draft = limited.data as Record<string, unknown> & typeof storedDraft.data;
Object.assign(draft, { maxEntriesAthlete: 2, deadline: "2026-12-10" });
draft.sessions = [
  { id: "s1", number: "1", name: "Утро", date: "2026-12-19" },
  { id: "s2", number: "2", name: "Вечер", date: "2026-12-19", maxEntriesAthlete: 1 } as never,
];
draft.events = [
  { ...draft.events[0], maxEntries: 1, timeStandardRefs: [{ listId: "q" }, { listId: "r", marker: "КМС" }] } as never,
  { ...draft.events[0], id: "2", number: "2", name: "100 м — Вольный стиль", distance: 100, sessionId: "s2" },
  { ...draft.events[0], id: "3", number: "3", name: "200 м — Вольный стиль", distance: 200, sessionId: "s2" },
];
Object.assign(draft, {
  timeStandardLists: [
    {
      id: "q",
      name: "Отбор",
      code: "ОТБ",
      course: "LCM",
      gender: "F",
      type: "MAXIMUM",
      standards: [{ distance: 50, stroke: "FREE", time: "00:00:32.00" }],
    },
    {
      id: "r",
      name: "Норматив КМС",
      course: "LCM",
      gender: "F",
      type: "MINIMUM",
      standards: [{ distance: 50, stroke: "FREE", time: "00:00:29.50" }],
    },
  ],
});
const anna = draft.clubs[0].athletes[0] as { entries: unknown[] };
anna.entries = [
  { eventId: "1", entryTime: "00:00:33.10" },
  { eventId: "2", entryTime: "NT" },
  { eventId: "3", entryTime: "NT" },
];
draft.clubs[0].athletes.push({
  id: "a2",
  lastName: "Орлова",
  firstName: "Вера",
  birthDate: "2013-03-02",
  gender: "F",
  entries: [{ eventId: "1", entryTime: "00:00:29.40" }] as never[],
});

test("limits warn at the entry and before export, which the coach can go past", async ({ page }) => {
  await withStoredDraft(page, limited);
  await page.setViewportSize({ width: 1320, height: 860 });
  await page.goto("/");
  await expect(page.getByRole("region", { name: "Контекст заявки" })).toContainText("Заявки до 10.12.2026");

  const rows = detail(page).getByRole("listitem");
  const sokolova = rows.filter({ hasText: "Соколова Анна" });
  await expect(sokolova.locator(".kv-mark-warning")).toHaveText([
    "не выполнен норматив ОТБ",
    "больше 2 стартов на соревнованиях",
    "больше 1 заявки команды на дистанции",
  ]);
  await expect(rows.filter({ hasText: "Орлова Вера" }).locator(".kv-mark")).toHaveText(/^КМС\s*больше 1/);

  await mode(page, "По спортсмену");
  await expect(byAthlete(page).getByText("3 заявлено · 3 из 2 стартов").filter({ visible: true })).toBeVisible();
  await expect(byAthlete(page).getByRole("button", { name: /Вечер/ })).toContainText("2 из 1 старта");
  await shoot(page, "limits");

  await page.getByRole("button", { name: "Скачать заявку LENEX" }).click();
  const question = page.getByRole("dialog", { name: "Заявка превышает лимиты соревнования" });
  await expect(question).toContainText("Соколова Анна: 3 из 2 стартов на соревнованиях");
  await expect(question).toContainText("Соколова Анна, Вечер: 2 из 1 старта");
  await expect(question).toContainText("№ 1 · 50 м вольный стиль: 2 из 1 заявки команды");
  await question.getByRole("button", { name: "Отмена" }).click();
  await expect(question).toBeHidden();

  const saving = page.waitForEvent("download");
  await page.getByRole("button", { name: "Скачать заявку LENEX" }).click();
  await question.getByRole("button", { name: "Скачать всё равно" }).click();
  expect((await saving).suggestedFilename()).toBe("СШ Олимп_заявка.lxf");
});

// The same with a medley relay and one team on it, for the printed list.
const withRelay = structuredClone(limited);
withRelay.data.events.push({
  ...withRelay.data.events[0],
  id: "4",
  number: "4",
  name: "4 × 50 м — Комплекс",
  stroke: "MEDLEY",
  relayCount: 4,
} as never);
Object.assign(withRelay.data.clubs[0], {
  relays: [
    {
      number: 1,
      gender: "F",
      ageMin: -1,
      ageMax: -1,
      ageTotalMin: -1,
      ageTotalMax: -1,
      entries: [
        {
          eventId: "4",
          entryTime: "00:02:31.00",
          positions: [
            { number: 1, athleteId: "a2" },
            { number: 2, athleteId: withRelay.data.clubs[0].athletes[0].id },
          ],
        },
      ],
    },
  ],
});

test("the printed entry list: the club, each athlete's events, times and standards on A4", async ({ page }) => {
  await withStoredDraft(page, withRelay);
  await page.goto("/");
  await page.evaluate(() => {
    window.print = () => {};
  });
  await page.getByRole("button", { name: "Печать" }).click();
  await page.getByRole("button", { name: "Список заявки" }).click();
  await page.emulateMedia({ media: "print" });
  await expect(page.getByRole("button", { name: "Скачать заявку LENEX" })).toBeHidden();
  const sheet = page.locator(".sg-print");
  await expect(sheet.getByRole("heading", { level: 1 })).toHaveText("Спортивная школа «Олимп»");
  await expect(sheet.locator("tbody tr").first()).toHaveText(
    /^1\s*50 м Вольный стиль\s*Девушки\s*Утро · 19\.12\.2026\s*33\.10/,
  );
  await expect(sheet.locator("tbody tr").filter({ hasText: "29.40" })).toContainText("КМС");
  await expect(sheet.getByRole("heading", { level: 2 }).last()).toHaveText("Эстафеты");
  await expect(sheet.locator("tbody tr").last()).toHaveText(
    /^4\s*4 × 50 м комплекс\s*\S.*19\.12\.2026\s*2:31\.00\s*Команда 1 · Орлова Вера, Соколова Анна, —, —$/,
  );
  const pdf = await page.pdf({ preferCSSPageSize: true });
  mkdirSync(shots, { recursive: true });
  writeFileSync(`${shots}/print.pdf`, pdf);
  // A4 portrait: 595 × 842 points.
  expect(pdf.toString("latin1")).toMatch(/\/MediaBox \[0 0 59\d(\.\d+)? 84\d(\.\d+)?\]/);
  if (existsSync("/usr/bin/pdftoppm"))
    execFileSync("pdftoppm", ["-png", "-r", "60", `${shots}/print.pdf`, `${shots}/print`]);
  await page.emulateMedia({ media: "screen" });
  await page.evaluate(() => window.dispatchEvent(new Event("afterprint")));
  await expect(sheet).toHaveCount(0);
});
