import { expect, test, type Page } from "@playwright/test";
import { demoMeet } from "../app/draft/demo.ts";
import {
  addAthleteByKeyboard,
  axeViolations,
  chooseFile,
  createClubByKeyboard,
  invitePath,
  meetName,
  notice,
  stored,
  storedDraft,
  withStoredDraft,
} from "./fixtures/sheet.ts";

// The classic editor's shell: the replacement question, a refused save, both editors on one
// draft, the drawer of narrow windows, and axe on every section.
test.use({ locale: "ru-RU" });

const nav = (page: Page) => page.getByRole("navigation", { name: "Порядок работы" });
const section = (page: Page, name: string) => nav(page).getByRole("button", { name: new RegExp(`^${name}`) });
const meetLine = (page: Page) => page.locator(".le-meet-name");

async function openInvitation(page: Page) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Загрузить Lenex" }).click();
  await (await chooser).setFiles(invitePath);
}

const firstRow = (page: Page) =>
  page.getByRole("region", { name: "Спортсмены" }).getByRole("listitem").first().getByRole("button");

const renamedDemo = () => {
  const meet = demoMeet();
  meet.clubs[0].athletes[0] = { ...meet.clubs[0].athletes[0], firstName: "Другое" };
  return meet;
};

test.describe("opening a file over a draft", () => {
  const cases: [name: string, record: unknown, asks: boolean][] = [
    ["a draft of its own with a club asks first", storedDraft, true],
    ["a changed demo asks first", { data: renamedDemo(), isDemo: true }, true],
    ["a draft without clubs is replaced at once", { data: { ...storedDraft.data, clubs: [] }, isDemo: false }, false],
  ];
  for (const [name, record, asks] of cases) {
    test(name, async ({ page }) => {
      await withStoredDraft(page, record);
      await page.goto("/?legacy=1");
      const previous = (record as typeof storedDraft).data.name;
      await expect(meetLine(page)).toHaveText(previous);
      const before = await stored(page);
      await openInvitation(page);
      if (!asks) {
        await expect(notice(page)).toHaveText("Lenex загружен: 33 дистанции");
        await expect(meetLine(page)).toHaveText(meetName);
        return;
      }
      const question = page.getByRole("dialog", { name: `Открыть «${meetName}»?` });
      await expect(question).toContainText(
        `Новый файл заменит команды и заявки соревнования «${previous}». Чтобы сохранить заявку, нажмите «Отмена», затем «Скачать заявку».`,
      );
      await question.getByRole("button", { name: "Отмена" }).click();
      await expect(question).toHaveCount(0);
      await expect(meetLine(page)).toHaveText(previous);
      expect(await stored(page)).toBe(before);
      await expect(page.getByRole("button", { name: "Загрузить Lenex" })).toBeEnabled();

      await openInvitation(page);
      await page.getByRole("dialog").getByRole("button", { name: "Заменить заявку" }).click();
      await expect(notice(page)).toHaveText("Lenex загружен: 33 дистанции");
      await expect(meetLine(page)).toHaveText(meetName);
      expect(JSON.parse((await stored(page))!)).toMatchObject({ isDemo: false, data: { name: meetName, clubs: [] } });
    });
  }
});

test("a save the store refuses is reported, the draft stays in memory and the next change is stored", async ({
  page,
}) => {
  await page.addInitScript(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args: Parameters<IDBObjectStore["put"]>) {
      if ((window as { storeFull?: boolean }).storeFull) throw new DOMException("full", "QuotaExceededError");
      return put.apply(this, args);
    };
  });
  await page.goto("/?legacy=1");
  await expect(page.getByText("Это тестовые данные")).toBeVisible();
  await expect.poll(() => stored(page)).not.toBeNull();
  const before = await stored(page);
  await page.evaluate(() => ((window as { storeFull?: boolean }).storeFull = true));
  await page.getByRole("button", { name: "Добавить 100 м — Брасс девушки" }).click();
  await expect(notice(page)).toHaveText("Черновик не сохранился. Скачайте заявку до закрытия окна.");
  await expect(notice(page)).toHaveAttribute("role", "alert");
  await expect(page.getByRole("button", { name: "В заявке 100 м — Брасс девушки" })).toBeDisabled();
  expect(await stored(page)).toBe(before);

  await page.evaluate(() => ((window as { storeFull?: boolean }).storeFull = false));
  await page.getByRole("button", { name: "Добавить 200 м — Комплексное плавание девушки" }).click();
  await expect(notice(page)).toHaveText("200 м — Комплексное плавание добавлена в заявку");
  const entries = JSON.parse((await stored(page))!).data.clubs[0].athletes[0].entries.map(
    (e: { eventId: string }) => e.eventId,
  );
  expect(entries).toEqual(["1", "3", "7", "11", "5", "9"]);
});

test("both editors hand one draft back and forth across reloads", async ({ page }) => {
  // The sheet: a club with one athlete on the real invitation.
  await page.goto("/");
  await chooseFile(page, invitePath);
  await page
    .getByRole("region", { name: "Заявки на выбранную дистанцию" })
    .getByRole("button", { name: "Создать команду" })
    .click();
  await createClubByKeyboard(page, "Спортивная школа «Олимп»", "СШ Олимп");
  await page.keyboard.press("Escape");
  await page
    .getByRole("region", { name: "Заявочный лист" })
    .getByRole("button", { name: "Спортсмен", exact: true })
    .click();
  await addAthleteByKeyboard(page, {
    lastName: "Соколова",
    firstName: "Анна",
    birthDigits: "12072014",
    gender: "Женский",
  });
  await page.keyboard.press("Escape");

  // The classic editor shows it and enters her with a time.
  await page.goto("/?legacy=1");
  await expect(meetLine(page)).toHaveText(meetName);
  await expect(page.getByText("Текущее соревнование · 17.01.2026")).toBeVisible();
  await section(page, "Заявки").click();
  await expect(page.locator(".le-clubbar-name")).toHaveText("Спортивная школа «Олимп»");
  await firstRow(page).click();
  await page.getByRole("button", { name: "Добавить дистанцию" }).click();
  await page
    .getByRole("dialog")
    .getByRole("listitem")
    .filter({ hasText: "№ 1 ·" })
    .getByRole("button", { name: "Добавить" })
    .click();
  await page.getByRole("button", { name: "Готово" }).click();
  const classicTime = page.getByRole("textbox", { name: "Время 50 м — Баттерфляй" });
  await classicTime.click();
  await page.keyboard.type("3421");
  await page.keyboard.press("Tab");

  // The sheet shows the entry; its change comes back to the classic editor.
  await page.goto("/");
  const sheetTime = page.getByRole("textbox", { name: "Время Соколова Анна 50 м Баттерфляй" });
  await expect(sheetTime).toHaveValue("34.21");
  await sheetTime.click();
  await page.keyboard.press("ControlOrMeta+a");
  await page.keyboard.type("3500");
  await page.keyboard.press("Tab");
  await expect(sheetTime).toHaveValue("35.00");
  await page.goto("/?legacy=1");
  await section(page, "Заявки").click();
  await firstRow(page).click();
  await expect(page.getByRole("textbox", { name: "Время 50 м — Баттерфляй" })).toHaveValue("35.00");
});

test.describe("a narrow window", () => {
  test.use({ viewport: { width: 390, height: 844 } });

  test("the sections are a drawer behind the menu button", async ({ page }) => {
    await page.goto("/?legacy=1");
    const menu = page.getByRole("button", { name: "Открыть разделы" });
    await expect(menu).toHaveAttribute("aria-expanded", "false");
    await expect(nav(page)).toBeHidden();
    await menu.click();
    await expect(menu).toHaveAttribute("aria-expanded", "true");
    await expect(nav(page)).toBeVisible();
    await section(page, "Заявки").click();
    await expect(nav(page)).toBeHidden();
    await expect(page.getByRole("heading", { level: 1 })).toHaveText("Заявочные времена");
    // One panel at a time: the athlete list, then her entries, then back.
    await expect(page.getByRole("region", { name: "Заявки спортсмена" })).toBeHidden();
    await firstRow(page).click();
    await expect(page.getByRole("region", { name: "Спортсмены" })).toBeHidden();
    await page.getByRole("button", { name: "К спортсменам" }).click();
    await expect(page.getByRole("region", { name: "Спортсмены" })).toBeVisible();

    await menu.click();
    // The backdrop beside the drawer.
    await page.getByRole("button", { name: "Закрыть разделы" }).click({ position: { x: 370, y: 420 } });
    await expect(nav(page)).toBeHidden();
    await expect(menu).toHaveAttribute("aria-expanded", "false");
  });
});

test("wide windows show the sections without a menu button", async ({ page }) => {
  await page.setViewportSize({ width: 1320, height: 860 });
  await page.goto("/?legacy=1");
  await expect(nav(page)).toBeVisible();
  await expect(page.getByRole("button", { name: "Открыть разделы" })).toBeHidden();
});

test("axe finds nothing on any section, nor in the dialogs", async ({ page }) => {
  await page.goto("/?legacy=1");
  // The classic editor's export button keeps its given name, «Экспорт Lenex», beside its label
  // «Скачать заявку».
  const given = ["label-content-name-mismatch"];
  for (const name of ["Программа", "Команды", "Спортсмены", "Заявки"]) {
    await section(page, name).click();
    expect(await axeViolations(page, given), name).toEqual([]);
  }
  await firstRow(page).click();
  await page.getByRole("button", { name: "Добавить дистанцию" }).click();
  await page.getByLabel("Показать также недоступные по возрасту или полу").check();
  expect(await axeViolations(page, given), "distance picker").toEqual([]);
  await page.keyboard.press("Escape");
  await page.getByRole("button", { name: "Изменить", exact: true }).click();
  expect(await axeViolations(page, given), "athlete dialog").toEqual([]);
  await page.keyboard.press("Escape");
  await section(page, "Команды").click();
  await page.getByRole("button", { name: "Новая команда" }).click();
  expect(await axeViolations(page, given), "club dialog").toEqual([]);
});

test.describe("export refusals", () => {
  const withEntry = (entry: object) => {
    const record = structuredClone(storedDraft);
    Object.assign(record.data.clubs[0].athletes[0], { entries: [entry] });
    return record;
  };
  const cases: [name: string, record: unknown, message: RegExp | string][] = [
    [
      "a draft without events",
      { data: { ...storedDraft.data, events: [] }, isDemo: false },
      "В программе нет дистанций. Загрузите приглашение Lenex.",
    ],
    ["a club without entries", storedDraft, "Выберите команду и добавьте хотя бы одну дистанцию перед экспортом."],
    [
      "an entry marked H",
      withEntry({ eventId: "1", entryTime: "34.21", special: "H" }),
      /^Отметка H в заявке на дистанцию № 1 · /,
    ],
  ];
  for (const [name, record, message] of cases) {
    test(name, async ({ page }) => {
      await withStoredDraft(page, record);
      await page.goto("/?legacy=1");
      await page.getByRole("button", { name: "Экспорт Lenex" }).click();
      await expect(notice(page)).toHaveText(message);
      await expect(notice(page)).toHaveAttribute("role", "alert");
    });
  }
});

test("deleting an athlete asks the browser first", async ({ page }) => {
  await page.goto("/?legacy=1");
  await section(page, "Спортсмены").click();
  const card = page.getByRole("button", { name: /^Изменить / }).first();
  const name = (await card.getAttribute("aria-label"))!.replace("Изменить ", "");
  const questions: string[] = [];
  let consent = false;
  page.on("dialog", (dialog) => {
    questions.push(dialog.message());
    void (consent ? dialog.accept() : dialog.dismiss());
  });
  await card.click();
  await page.getByRole("dialog").getByRole("button", { name: "Удалить" }).click();
  await expect(page.getByRole("dialog")).toBeVisible();
  consent = true;
  await page.getByRole("dialog").getByRole("button", { name: "Удалить" }).click();
  await expect(notice(page).locator(".kv-notice-text")).toHaveText("Спортсмен удалён");
  await expect(notice(page).getByRole("button", { name: "Вернуть" })).toBeVisible();
  await expect(page.getByRole("button", { name: `Изменить ${name}` })).toHaveCount(0);
  expect(questions).toEqual([
    `Удалить спортсмена ${name} и все его заявки?`,
    `Удалить спортсмена ${name} и все его заявки?`,
  ]);
});

test("a file the intake refuses leaves the draft and says why", async ({ page }) => {
  await page.goto("/?legacy=1");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Выбрать файл" }).click();
  await (await chooser).setFiles({ name: "заявка.txt", mimeType: "text/plain", buffer: Buffer.from("нет") });
  await expect(notice(page)).toHaveText("Выберите файл .lef, .xml или .lxf.");
  await expect(page.getByText("Это тестовые данные")).toBeVisible();
  await expect(page.getByRole("button", { name: "Загрузить Lenex" })).toBeEnabled();
});

test("the athlete dialog: nothing without a birth date; saving drops the roster link and swims", async ({ page }) => {
  const record = structuredClone(storedDraft);
  Object.assign(record.data.clubs[0].athletes[0], { teamId: "team-1", swims: [], license: "II" });
  await withStoredDraft(page, record);
  await page.goto("/?legacy=1");
  await section(page, "Спортсмены").click();
  await page.getByRole("button", { name: "Добавить спортсмена" }).first().click();
  const dialog = page.getByRole("dialog", { name: "Добавить спортсмена" });
  await dialog.getByLabel("Фамилия *").fill("Орлов");
  await dialog.getByLabel("Имя *").fill("Павел");
  const before = await stored(page);
  await dialog.getByRole("button", { name: "Добавить спортсмена" }).click();
  await expect(dialog).toBeVisible();
  expect(await stored(page)).toBe(before);
  await page.keyboard.press("Escape");

  await page.getByRole("button", { name: "Изменить Соколова Анна" }).click();
  await page
    .getByRole("dialog", { name: "Паспорт спортсмена" })
    .getByRole("button", { name: "Сохранить изменения" })
    .click();
  await expect(notice(page)).toHaveText("Спортсмен сохранён");
  expect(JSON.parse((await stored(page))!).data.clubs[0].athletes[0]).toEqual({
    id: "a1",
    lastName: "Соколова",
    firstName: "Анна",
    birthDate: "2014-07-12",
    gender: "F",
    license: "II",
    // A rank written in the license field, as before the rank had its own, is taken up by it.
    rank: "II",
    entries: [],
  });
});
