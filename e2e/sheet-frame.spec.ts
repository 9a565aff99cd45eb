import { readFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { installFakeHost, waitForEditor } from "./fixtures/kvilta.ts";
import {
  axeViolations,
  chooseFile,
  clubButton,
  inviteLoaded,
  invitePath,
  meetName,
  notice,
  openFileButton,
  stored,
  withStoredDraft,
} from "./fixtures/sheet.ts";

async function dropInvitation(page: Page, target: string) {
  const transfer = await page.evaluateHandle(async () => {
    const bytes = await (await fetch("/__fixtures/lenex/mytishchi-invite.lxf")).arrayBuffer();
    const data = new DataTransfer();
    data.items.add(new File([bytes], "mytishchi-invite.lxf"));
    return data;
  });
  await page.dispatchEvent(target, "dragover", { dataTransfer: transfer });
  await expect(page.locator(target)).toHaveClass(/sg-drag-over/);
  await page.dispatchEvent(target, "drop", { dataTransfer: transfer });
}

test.describe("start page", () => {
  test("first start in the web edition: the start page with its texts and links", async ({ page }) => {
    await page.goto("/");
    const start = page.getByRole("region", { name: "Начало работы" });
    await expect(start.getByRole("heading", { name: "Начните с приглашения" })).toBeVisible();
    await expect(start.getByRole("button", { name: "Открыть приглашение" })).toBeEnabled();
    await expect(start).toContainText("или перетащите файл сюда");
    await expect(start).toContainText("LENEX · .lxf / .lef / .xml");
    const help = start.getByRole("navigation", { name: "Справка по заявкам" }).getByRole("link");
    expect(await help.evaluateAll((links) => links.map((a) => [a.textContent, a.getAttribute("href")]))).toEqual([
      ["Как подготовить заявку", "/guide/"],
      ["Что такое LXF и LEF", "/formats/"],
      ["Возможности для тренера", "/desktop/"],
    ]);
    const installer = page.getByRole("link", { name: "Скачать для Windows" });
    // No Windows package yet: the link leads to installing the web edition.
    await expect(installer).toHaveAttribute("href", "/desktop/#windows");
    await expect(installer).not.toHaveAttribute("download");
    const publisher = page.getByRole("link", { name: "Morvel — сайт разработчика, откроется в новой вкладке" });
    await expect(publisher).toHaveAttribute("target", "_blank");
    await expect(page.getByRole("region", { name: "Контекст заявки" })).toHaveCount(0);
    await expect(page.getByRole("link", { name: "Инструкция" })).toHaveCount(0);
    await expect
      .poll(async () => JSON.parse((await stored(page)) ?? "null"))
      .toEqual({
        data: { name: "", city: "", startDate: "", endDate: "", course: "", sessions: [], events: [], clubs: [] },
        isDemo: false,
      });
  });

  test("the desktop edition's start page", async ({ page }) => {
    await installFakeHost(page, { resolve: null });
    await page.goto("/");
    const start = page.getByRole("region", { name: "Начало работы" });
    await expect(start.getByRole("heading", { name: "Откройте файл LENEX" })).toBeVisible();
    await expect(start).toContainText("Или перетащите сюда .lxf, .lef или .xml");
    await expect(start.getByRole("button", { name: "Выбрать файл" })).toBeVisible();
    await expect(start.getByRole("navigation")).toHaveCount(0);
    await expect(page.getByRole("link", { name: "Скачать для Windows" })).toHaveCount(0);
    await expect(page.locator(".sg-mark")).toHaveCount(0);
  });
});

test.describe("opening files", () => {
  test("through the chooser: the meet is shown and kept over a reload", async ({ page }) => {
    await page.goto("/");
    await chooseFile(page, invitePath);
    await expect(notice(page)).toHaveText(inviteLoaded);
    await expect(notice(page)).toHaveAttribute("role", "status");
    await expect(page.locator(".sg-meet-name")).toHaveText(meetName);
    const context = page.getByRole("region", { name: "Контекст заявки" });
    await expect(context.getByRole("button", { name: "Команда Создать команду: выбрать или изменить" })).toContainText(
      "Создать команду",
    );
    await expect(context).toContainText("0 спортсменов");
    await expect(context).toContainText("· 33 дистанции");
    // The web edition has the team section too.
    await expect(page.getByRole("button", { name: "Из состава команды" })).toBeVisible();
    await expect(page.getByRole("link", { name: "Инструкция" })).toHaveAttribute("href", "/guide/");
    await expect(page.getByRole("link", { name: "Для Windows" })).toHaveAttribute("href", "/desktop/#windows");

    // The same file again opens again (the chooser forgets it after each attempt).
    await notice(page).getByRole("button", { name: "Закрыть уведомление" }).click();
    await expect(notice(page)).toHaveCount(0);
    await chooseFile(page, invitePath);
    await expect(notice(page)).toHaveText(inviteLoaded);

    await page.reload();
    await expect(page.locator(".sg-meet-name")).toHaveText(meetName);
    await expect(notice(page)).toHaveCount(0);
  });

  test("by a drop on the start panel", async ({ page }) => {
    await page.goto("/");
    await waitForEditor(page);
    const transfer = await page.evaluateHandle(() => new DataTransfer());
    await page.dispatchEvent(".sg-start-panel", "dragover", { dataTransfer: transfer });
    await expect(page.locator(".sg-start-panel")).not.toHaveClass(/sg-drag-over/);
    await dropInvitation(page, ".sg-start-panel");
    await expect(notice(page)).toHaveText(inviteLoaded);
    await expect(page.locator(".sg-meet-name")).toHaveText(meetName);
  });

  test("a drag that leaves the panel clears its look", async ({ page }) => {
    await page.goto("/");
    await waitForEditor(page);
    const transfer = await page.evaluateHandle(() => {
      const data = new DataTransfer();
      data.items.add(new File(["x"], "x.lef"));
      return data;
    });
    await page.dispatchEvent(".sg-start-panel", "dragover", { dataTransfer: transfer });
    await expect(page.locator(".sg-start-panel")).toHaveCSS("border-top-width", "2px");
    await expect(page.locator(".sg-start-panel")).toHaveCSS("background-color", "rgb(255, 248, 244)");
    await page.dispatchEvent(".sg-start-panel", "dragleave", { dataTransfer: transfer, relatedTarget: null });
    await expect(page.locator(".sg-start-panel")).not.toHaveClass(/sg-drag-over/);
  });

  test("a second invitation over a draft with a club asks first", async ({ page }) => {
    await withStoredDraft(page);
    await page.goto("/");
    await expect(page.locator(".sg-meet-name")).toHaveText("Кубок Тулы");
    const before = await stored(page);
    await chooseFile(page, invitePath);
    const dialog = page.getByRole("dialog", { name: `Открыть «${meetName}»?` });
    await expect(dialog).toContainText(
      "Новый файл заменит команды и заявки в листе «Кубок Тулы». Чтобы сохранить заявку, нажмите «Отмена», затем «Скачать».",
    );
    await expect(dialog.getByRole("button", { name: "Отмена" })).toBeFocused();
    await expect(openFileButton(page)).toBeEnabled();
    await dialog.getByRole("button", { name: "Отмена" }).click();
    await expect(dialog).toHaveCount(0);
    await expect(page.locator(".sg-meet-name")).toHaveText("Кубок Тулы");
    await expect(clubButton(page)).toContainText("СШ Олимп");
    expect(await stored(page)).toBe(before);

    await chooseFile(page, invitePath);
    await expect(dialog).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("dialog")).toHaveCount(0);
    await expect(page.locator(".sg-meet-name")).toHaveText("Кубок Тулы");

    await chooseFile(page, invitePath);
    await page.getByRole("button", { name: "Заменить лист" }).click();
    await expect(notice(page)).toHaveText(inviteLoaded);
    await expect(page.locator(".sg-meet-name")).toHaveText(meetName);
    await expect
      .poll(async () => JSON.parse((await stored(page))!))
      .toMatchObject({ data: { name: meetName, clubs: [] }, isDemo: false });
  });

  const refusals: [what: string, file: { name: string; mimeType: string; buffer: Buffer }, sentence: string][] = [
    [
      "a file of the wrong kind",
      { name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("x") },
      "Выберите файл .lef, .xml или .lxf.",
    ],
    [
      "a document that is not LENEX",
      { name: "other.xml", mimeType: "application/xml", buffer: Buffer.from('<?xml version="1.0"?><HTML/>') },
      "",
    ],
  ];
  for (const [what, file, sentence] of refusals) {
    test(`${what} shows its sentence and keeps the draft`, async ({ page }) => {
      await withStoredDraft(page);
      await page.goto("/");
      await expect(page.locator(".sg-meet-name")).toHaveText("Кубок Тулы");
      const before = await stored(page);
      await chooseFile(page, file);
      const alert = page.getByRole("alert");
      await expect(alert).toContainText(`Не удалось открыть «${file.name}». ${sentence}`);
      expect(await alert.textContent()).toMatch(/^Не удалось открыть «[^»]+»\. [А-ЯЁA-Z].*\.$/);
      await expect(page.locator(".sg-meet-name")).toHaveText("Кубок Тулы");
      await expect(clubButton(page)).toContainText("СШ Олимп");
      await expect(openFileButton(page)).toHaveText("Открыть файл");
      expect(await stored(page)).toBe(before);
    });
  }

  test("an unreadable stored record gives the start page and is overwritten only by a save", async ({ page }) => {
    await withStoredDraft(page, { data: { events: [] }, isDemo: false });
    await page.goto("/");
    await expect(page.getByRole("region", { name: "Начало работы" })).toBeVisible();
    await expect.poll(async () => JSON.parse((await stored(page))!).data?.clubs).toEqual([]);
  });

  test("a full store shows the quota notice and keeps the draft in memory", async ({ page }) => {
    await page.goto("/");
    await waitForEditor(page);
    // The store refuses every write from now on, as a full one does.
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = () => {
        throw new DOMException("Квота исчерпана", "QuotaExceededError");
      };
    });
    await chooseFile(page, invitePath);
    await expect(page.getByRole("alert")).toHaveText("Черновик не сохранился. Скачайте заявку до закрытия окна.");
    await expect(page.locator(".sg-meet-name")).toHaveText(meetName);
    expect(JSON.parse((await stored(page))!).data.name).toBe("");
  });
});

test.describe("files from outside", () => {
  test("the desktop launch file opens with the meet shown", async ({ page }) => {
    const bytes = [...readFileSync(invitePath)];
    await installFakeHost(page, { resolve: ["mytishchi-invite.lxf", bytes] });
    await page.goto("/");
    await expect(notice(page)).toHaveText(inviteLoaded);
    await expect(page.locator(".sg-meet-name")).toHaveText(meetName);
    await expect(page.getByRole("button", { name: "Из состава команды" })).toBeVisible();
    await expect(page.locator(".sg-facts")).toHaveCount(0);
    await page.getByRole("button", { name: "Из состава команды" }).click();
    // The pick page, or its loading placeholder under the same heading while the section loads.
    await expect(page.getByRole("heading", { name: "Кого добавить в заявку?" })).toBeVisible();
  });

  test("a launch file the host cannot give shows its notice", async ({ page }) => {
    await installFakeHost(page, { reject: "Проверьте размер файла и доступ к нему." });
    await page.goto("/");
    await expect(page.getByRole("alert")).toHaveText("Не удалось прочитать файл. Откройте его вручную в редакторе.");
    await expect(page.getByRole("region", { name: "Начало работы" })).toBeVisible();
  });

  test("the browser's hand-over: one file opens, several are refused", async ({ page }) => {
    await page.addInitScript(() => {
      const w = window as unknown as { launchQueue: object; handOver: (names: string[]) => void };
      let consumer: (params: { files: { getFile(): Promise<File> }[] }) => void = () => {};
      // Chromium has its own launchQueue, which only an installed web app is handed files through.
      Object.defineProperty(w, "launchQueue", { value: { setConsumer: (c: typeof consumer) => (consumer = c) } });
      w.handOver = (names) =>
        consumer({
          files: names.map((name) => ({
            getFile: async () => new File([await (await fetch(`/__fixtures/lenex/${name}`)).arrayBuffer()], name),
          })),
        });
    });
    await page.goto("/");
    await waitForEditor(page);
    const handOver = (names: string[]) =>
      page.evaluate((n) => (window as unknown as { handOver: (n: string[]) => void }).handOver(n), names);
    await handOver(["mytishchi-invite.lxf", "mytishchi-results.lxf"]);
    await expect(page.getByRole("alert")).toHaveText("Откройте по одному файлу за раз.");
    await expect(page.getByRole("region", { name: "Начало работы" })).toBeVisible();
    await handOver(["mytishchi-invite.lxf"]);
    await expect(notice(page)).toHaveText(inviteLoaded);
  });
});

test.describe("frame", () => {
  test("notices live 4200 ms, and a new one starts the time again", async ({ page }) => {
    await page.clock.install();
    await withStoredDraft(page);
    await page.goto("/");
    await chooseFile(page, { name: "a.txt", mimeType: "text/plain", buffer: Buffer.from("x") });
    await expect(page.getByRole("alert")).toBeVisible();
    await page.clock.runFor(3000);
    await chooseFile(page, { name: "a.txt", mimeType: "text/plain", buffer: Buffer.from("x") });
    await page.clock.runFor(4000);
    await expect(page.getByRole("alert")).toBeVisible();
    await page.clock.runFor(300);
    await expect(page.getByRole("alert")).toHaveCount(0);
  });

  test("the side panel keeps the keyboard while it is open", async ({ page }) => {
    await withStoredDraft(page);
    await page.goto("/");
    const clubs = clubButton(page);
    await clubs.focus();
    await page.keyboard.press("Enter");
    const panel = page.getByRole("dialog", { name: "Управление командами" });
    const back = panel.getByRole("button", { name: "К листу" });
    await expect(back).toBeFocused();
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).overflow)).toBe("hidden");

    const focusable = panel.locator("button:not(:disabled), input, a[href]");
    const last = focusable.last();
    await page.keyboard.press("Shift+Tab");
    await expect(last).toBeFocused();
    await page.keyboard.press("Tab");
    await expect(back).toBeFocused();
    for (let i = 0; i < (await focusable.count()) + 2; i++) {
      await page.keyboard.press("Tab");
      expect(await panel.evaluate((p) => p.contains(document.activeElement))).toBe(true);
    }

    await page.keyboard.press("Escape");
    await expect(panel).toHaveCount(0);
    await expect(clubs).toBeFocused();
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).overflow)).toBe("visible");

    await page.getByRole("button", { name: "1 спортсмен" }).click();
    const athletes = page.getByRole("dialog", { name: "Управление спортсменами" });
    await expect(athletes).toBeVisible();
    // The backdrop beside the rail.
    await page.mouse.click(200, 400);
    await expect(athletes).toHaveCount(0);

    await clubs.click();
    await panel.getByRole("button", { name: "Закрыть панель" }).click();
    await expect(panel).toHaveCount(0);
    await clubs.click();
    await back.click();
    await expect(panel).toHaveCount(0);
  });
});

const sizes: [name: string, width: number, height: number][] = [
  ["desktop", 1320, 860],
  ["phone", 390, 844],
];

test.describe("accessibility", () => {
  for (const [name, width, height] of sizes) {
    test(`no axe violations on the start page and the sheet (${name})`, async ({ page }) => {
      await page.setViewportSize({ width, height });
      await page.goto("/");
      await waitForEditor(page);
      expect(await axeViolations(page)).toEqual([]);
      await chooseFile(page, invitePath);
      await expect(notice(page)).toBeVisible();
      expect(await axeViolations(page)).toEqual([]);
      await clubButton(page).click();
      expect(await axeViolations(page)).toEqual([]);
    });
  }
});
