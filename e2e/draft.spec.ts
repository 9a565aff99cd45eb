import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, expect, test, type Browser, type Page } from "@playwright/test";
import {
  byEvent,
  chooseFile,
  createClubByKeyboard,
  invitePath,
  notice,
  stored,
  storedDraft,
  withStoredDraft,
} from "./fixtures/sheet.ts";

// The stored draft as a coach meets it: the chosen club kept, pages in step, a change that
// survives the browser being killed, undo and redo.
test.use({ locale: "ru-RU" });

const clubButton = (page: Page) => page.getByRole("button", { name: /^Команда .+: выбрать или изменить$/ });
const clubPanel = (page: Page) => page.getByRole("dialog", { name: "Управление командами" });
const draftOf = async (page: Page) => JSON.parse((await stored(page))!).data;

// An invitation that carries the organiser's own club, its athlete entered with a stored time.
const withOrganiserClub = {
  name: "invite.lef",
  mimeType: "application/xml",
  buffer: Buffer.from(`<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0"><CONSTRUCTOR name="Организатор"/><MEETS><MEET name="Кубок Барракуды" city="Москва" course="SCM">
<AGEDATE type="YEAR" value="2026-12-19"/>
<SESSIONS><SESSION number="1" date="2026-12-19"><EVENTS>
<EVENT eventid="1" number="1" gender="F"><SWIMSTYLE distance="50" stroke="FREE"/></EVENT>
</EVENTS></SESSION></SESSIONS>
<CLUBS><CLUB name="Барракуда" shortname="Барракуда"><ATHLETES>
<ATHLETE athleteid="7" lastname="Рыбкина" firstname="Ольга" gender="F" birthdate="2013-02-03">
<ENTRIES><ENTRY eventid="1" entrytime="00:00:41.50"/></ENTRIES></ATHLETE>
</ATHLETES></CLUB></CLUBS></MEET></MEETS></LENEX>`),
};

test("the coach's club stays current after a reload, and leaving a time field changes nothing", async ({ page }) => {
  await page.goto("/");
  await chooseFile(page, withOrganiserClub);
  await expect(notice(page)).toContainText("Приглашение загружено");
  await expect(clubButton(page)).toContainText("Барракуда");
  await clubButton(page).click();
  await clubPanel(page).getByRole("button", { name: "Создать команду" }).click();
  await createClubByKeyboard(page, "Спортивная школа «Нептун»", "СШ Нептун");
  await expect(notice(page)).toHaveText("Данные команды сохранены");
  await page.keyboard.press("Escape");
  await expect(clubButton(page)).toContainText("СШ Нептун");

  await page.reload();
  await expect(clubButton(page)).toContainText("СШ Нептун");

  // The organiser's club chosen: its stored time survives a field focused and left.
  await clubButton(page).click();
  await clubPanel(page)
    .getByRole("button", { name: /^Барракуда/ })
    .click();
  const time = byEvent(page).getByRole("textbox", { name: /^Время Рыбкина Ольга/ });
  await expect(time).toHaveValue("00:41.50");
  const before = await stored(page);
  await time.focus();
  await page.keyboard.press("Tab");
  await page.waitForTimeout(300);
  expect(JSON.parse((await stored(page))!).data).toEqual(JSON.parse(before!).data);
  expect((await draftOf(page)).clubs[0].athletes[0].entries[0].entryTime).toBe("00:41.50");
});

test("two tabs each add an athlete: both are there after a reload", async ({ context }) => {
  const first = await context.newPage();
  await withStoredDraft(first);
  await first.goto("/");
  await expect(clubButton(first)).toContainText("СШ Олимп");
  const second = await context.newPage();
  await second.goto("/");
  await expect(clubButton(second)).toContainText("СШ Олимп");

  const add = async (page: Page, lastName: string) => {
    await page
      .getByRole("region", { name: "Контекст заявки" })
      .getByRole("button", { name: /спортсмен/ })
      .click();
    await page.getByRole("button", { name: "Добавить спортсмена" }).click();
    await page.getByLabel("Фамилия *").fill(lastName);
    await page.getByLabel("Имя *").fill("Вера");
    await page.getByLabel("Дата рождения *").fill("2013-05-01");
    await page.getByRole("radio", { name: "Женский" }).click();
    await page.getByLabel("Имя *").press("Enter");
    await expect(notice(page)).toHaveText("Данные спортсмена сохранены");
    await page.keyboard.press("Escape");
  };
  await add(first, "Белова");
  await add(second, "Зайцева");
  await expect(second.getByRole("button", { name: /3 спортсмена/ })).toBeVisible();
  await expect(first.getByRole("button", { name: /3 спортсмена/ })).toBeVisible();
  await first.reload();
  await expect(first.getByRole("button", { name: /3 спортсмена/ })).toBeVisible();
  const names = (await draftOf(first)).clubs[0].athletes.map((a: { lastName: string }) => a.lastName);
  expect(names).toEqual(["Соколова", "Белова", "Зайцева"]);
});

test.describe("a browser killed a second after a change", () => {
  let profile: string;
  let browser: ChildProcess | null = null;
  test.beforeEach(() => {
    profile = mkdtempSync(join(tmpdir(), "kvilta-kill-"));
  });
  test.afterEach(async () => {
    const running = browser;
    if (running && running.exitCode === null && running.signalCode === null) {
      const gone = new Promise((resolve) => running.once("exit", resolve));
      running.kill("SIGKILL");
      await gone;
    }
    try {
      rmSync(profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch {
      // A child of the killed browser may still be writing its profile; the folder is only temporary.
    }
  });

  async function launch(port: number): Promise<Browser> {
    browser = spawn(
      "/usr/bin/chromium",
      [
        "--headless=new",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--no-first-run",
        `--user-data-dir=${profile}`,
        `--remote-debugging-port=${port}`,
        "about:blank",
      ],
      { stdio: "ignore" },
    );
    for (let i = 0; ; i++) {
      try {
        return await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
      } catch (failure) {
        if (i > 100) throw failure;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  }

  test("keeps the change at the next start", async ({ baseURL }) => {
    const port = 9200 + Math.floor(Math.random() * 700);
    let cdp = await launch(port);
    let page = await cdp.contexts()[0].newPage();
    await page.goto(baseURL!);
    await chooseFile(page, invitePath);
    await expect(notice(page)).toContainText("Приглашение загружено");
    await page.waitForTimeout(11_000);
    await clubButton(page).click();
    await clubPanel(page).getByRole("button", { name: "Создать команду" }).click();
    await createClubByKeyboard(page, "Спортивная школа «Нептун»", "СШ Нептун");
    await expect(notice(page)).toHaveText("Данные команды сохранены");
    await page.waitForTimeout(1000);
    const killed = browser!;
    const gone = new Promise((resolve) => killed.once("exit", resolve));
    killed.kill("SIGKILL");
    await gone;

    cdp = await launch(port + 1);
    page = await cdp.contexts()[0].newPage();
    await page.goto(baseURL!);
    await expect(clubButton(page)).toContainText("СШ Нептун");
    await cdp.close();
  });
});

test("undo and redo across a deleted entry and a relay team", async ({ page }) => {
  const relay = {
    id: "3",
    number: "3",
    name: "4 × 50 м — Вольный стиль",
    distance: 50,
    stroke: "FREE",
    gender: "X",
    sessionId: "s1",
    relayCount: 4,
  };
  const data = structuredClone(storedDraft.data);
  data.events.push(relay);
  data.clubs[0].athletes[0].entries = [{ eventId: "1", entryTime: "00:41.50" }] as never[];
  await withStoredDraft(page, { data, isDemo: false });
  await page.goto("/");
  const programme = page.getByRole("navigation", { name: "Выбор дистанции" });
  const teams = page.getByRole("region", { name: "Эстафетные команды" });
  const leg = teams.getByRole("combobox", { name: "Этап 1 команды 1" });

  await programme.getByRole("button", { name: /4 × 50 м/ }).click();
  await teams.getByRole("button", { name: "Добавить эстафетную команду" }).click();
  await leg.selectOption({ label: "Соколова Анна · 2014" });
  await programme.getByRole("button", { name: /^1/ }).first().click();
  const time = byEvent(page).getByRole("textbox", { name: /^Время Соколова Анна/ });
  await expect(time).toHaveValue("00:41.50");
  await byEvent(page)
    .getByRole("button", { name: /^Убрать Соколова Анна/ })
    .click();
  await expect(notice(page)).toContainText("Старт удалён: Соколова Анна, № 1");
  await expect(time).toHaveCount(0);

  await page.keyboard.press("Control+z");
  await expect(time).toHaveValue("00:41.50");
  await programme.getByRole("button", { name: /4 × 50 м/ }).click();
  await page.keyboard.press("Control+z");
  await expect(leg.locator("option:checked")).not.toHaveText("Соколова Анна · 2014");
  await page.keyboard.press("Control+z");
  await expect(teams.getByRole("heading", { level: 4 })).toHaveCount(0);

  await page.keyboard.press("Control+Shift+z");
  await expect(teams.getByRole("heading", { level: 4 })).toHaveCount(1);
  await page.keyboard.press("Control+y");
  await expect(leg.locator("option:checked")).toHaveText("Соколова Анна · 2014");
  await page.keyboard.press("Control+Shift+z");
  await page.reload();
  await programme.getByRole("button", { name: /4 × 50 м/ }).click();
  await expect(leg.locator("option:checked")).toHaveText("Соколова Анна · 2014");
  expect((await draftOf(page)).clubs[0].athletes[0].entries).toEqual([]);

  // "Вернуть" of the notice takes a deletion back.
  await programme.getByRole("button", { name: /4 × 50 м/ }).click();
  await teams.getByRole("button", { name: "Убрать команду 1" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Убрать" }).click();
  await expect(notice(page)).toContainText("Эстафетная команда 1 убрана");
  await notice(page).getByRole("button", { name: "Вернуть" }).click();
  await expect(notice(page)).toContainText("Данные восстановлены");
  await expect(leg.locator("option:checked")).toHaveText("Соколова Анна · 2014");
});
