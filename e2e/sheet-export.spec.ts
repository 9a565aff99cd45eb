import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { loadCore } from "../build/wasm/lenex-core.mjs";
import {
  byEvent,
  chooseFile,
  club,
  download,
  exportButton,
  invitePath,
  notice,
  typeTime,
  work,
  type NewAthlete,
} from "./fixtures/sheet.ts";

// The whole job in the web edition: the organiser's invitation in, the club's entries file out,
// read back through the core.
test.use({ locale: "ru-RU" });

const athletes: NewAthlete[] = [
  { lastName: "Соколова", firstName: "Анна", birthDigits: "12072014", gender: "Женский" },
  { lastName: "Морозов", firstName: "Илья", birthDigits: "19032015", gender: "Мужской" },
  { lastName: "Орлов", firstName: "Павел", birthDigits: "10012005", gender: "Мужской" },
];

const byAthlete = (page: Page) => page.getByRole("region", { name: "Дистанции выбранного спортсмена" });
const mode = (page: Page, name: string) =>
  page.getByRole("group", { name: "Режим работы" }).getByRole("button", { name }).click();

/** The names in a zip archive's central directory. */
function archiveNames(bytes: Uint8Array): string[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = bytes.length - 22;
  while (view.getUint32(end, true) !== 0x06054b50) end -= 1;
  const names: string[] = [];
  let at = view.getUint32(end + 16, true);
  for (let i = 0; i < view.getUint16(end + 10, true); i++) {
    const length = view.getUint16(at + 28, true);
    names.push(new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + length)));
    at += 46 + length + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
  }
  return names;
}

test("invitation, club, athletes, entries in both modes, export, read back", async ({ page }) => {
  await page.goto("/");
  await chooseFile(page, invitePath);
  await club(page, "Другая школа", [athletes[0]]);
  await byEvent(page).getByRole("button", { name: "Заявить Соколова Анна на 50 м Баттерфляй №1" }).click();
  await club(page, "СШ «Олимп»/Юниор", athletes);

  // By event: the girl of 12 on the girls' 50 m butterfly with a typed time, the boy on the boys' with NT.
  await byEvent(page).getByRole("button", { name: "Заявить Соколова Анна на 50 м Баттерфляй №1" }).click();
  await expect(await typeTime(page, "Время Соколова Анна 50 м Баттерфляй", "3421")).toHaveValue("34.21");
  await byEvent(page).getByRole("button", { name: "Следующая дистанция" }).click();
  await byEvent(page).getByRole("button", { name: "Заявить Морозов Илья на 50 м Баттерфляй №2" }).click();
  await expect(await typeTime(page, "Время Морозов Илья 50 м Баттерфляй", "NT")).toHaveValue("NT");
  await byEvent(page).getByRole("combobox", { name: "Статус Морозов Илья 50 м Баттерфляй" }).selectOption("WDR");

  // By athlete: the man of 21 on two masters' events, one of them out of competition.
  await mode(page, "По спортсмену");
  await page
    .getByRole("navigation", { name: "Состав команды" })
    .getByRole("button", { name: /Орлов Павел/ })
    .click();
  await expect(byAthlete(page).getByRole("heading", { level: 3 })).toHaveText("Орлов Павел");
  await byAthlete(page).getByRole("button", { name: "Заявить Орлов Павел на 50 м Баттерфляй №4" }).click();
  await expect(await typeTime(page, "Время Орлов Павел 50 м Баттерфляй", "2950")).toHaveValue("29.50");
  await byAthlete(page).getByRole("button", { name: "Заявить Орлов Павел на 100 м Вольный стиль №8" }).click();
  await expect(await typeTime(page, "Время Орлов Павел 100 м Вольный стиль", "10523")).toHaveValue("1:05.23");
  await byAthlete(page).getByRole("combobox", { name: "Статус Орлов Павел 100 м Вольный стиль" }).selectOption("X");
  await expect(work(page).getByText("33 дистанции · 4 заявки")).toBeVisible();

  const saved = await download(page);
  await expect(notice(page)).toHaveText("Файл заявки .lxf подготовлен");
  expect(saved.name).toBe("СШ «Олимп»Юниор_заявка.lxf");
  expect(archiveNames(saved.bytes)).toEqual(["entries.lef"]);
  const copy = test.info().outputPath("entries.lxf");
  writeFileSync(copy, saved.bytes);
  const check = spawnSync("build/bin/lenex", ["check", copy], { encoding: "utf8" });
  expect([check.status, check.stderr]).toEqual([0, ""]);

  const core = await loadCore();
  const meet = await core.openLenexFile(saved, "entries");
  const invitation = await core.openLenexFile(
    { name: "invite.lxf", bytes: new Uint8Array(readFileSync(invitePath)) },
    "entries",
  );
  expect(meet.clubs.map((c) => c.shortName)).toEqual(["СШ «Олимп»/Юниор"]);
  const document = meet.sourceXml!;
  const entries = [...document.matchAll(/<ENTRY [^>]*>/g)].map((m) => m[0]);
  expect(entries).toHaveLength(4);
  const attributes = (tag: string) =>
    Object.fromEntries([...tag.matchAll(/(\w+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
  expect(
    entries.map((tag) => {
      const { eventid, entrytime, status = "" } = attributes(tag);
      return [eventid, entrytime, status];
    }),
  ).toEqual([
    ["1060", "00:00:34.21", ""],
    ["1062", "NT", "WDR"],
    ["2135", "00:00:29.50", ""],
    ["2157", "00:01:05.23", "EXH"],
  ]);
  // Every entry names the age group of its event that holds the athlete's age on 31.12.2026.
  const ages = [12, 11, 21, 21];
  entries.forEach((tag, i) => {
    const { eventid, agegroupid } = attributes(tag);
    const event = document.match(new RegExp(`<EVENT eventid="${eventid}"[\\s\\S]*?</EVENT>`))![0];
    const group = attributes(event.match(new RegExp(`<AGEGROUP agegroupid="${agegroupid}"[^>]*>`))![0]);
    expect([Number(group.agemin) <= ages[i], ages[i] <= Number(group.agemax)]).toEqual([true, true]);
  });
  // Outside CLUBS the organiser's document tree is the invitation's, byte for byte (the writer
  // gives its own declaration line).
  const clubs = /<CLUBS>[\s\S]*<\/CLUBS>/;
  const tree = (text: string) => text.slice(text.indexOf("<LENEX"));
  expect(document).toMatch(/^<\?xml version="1.0" encoding="UTF-8"\?>\n<LENEX/);
  expect(tree(document).replace(clubs, "")).toBe(tree(invitation.sourceXml!));
  expect(core.writeLenex(meet)).toContain("<CLUBS>");
});

test("refusals: no club, no entries, the mark H, an athlete no longer eligible; each names what to mend", async ({
  page,
}) => {
  await page.goto("/");
  await chooseFile(page, invitePath);
  await exportButton(page).click();
  await expect(notice(page)).toHaveText("Не удалось скачать заявку. Сначала создайте или выберите команду.");
  await club(page, "Олимп", athletes.slice(0, 2));
  await exportButton(page).click();
  await expect(notice(page)).toHaveText(
    "Не удалось скачать заявку. Нет заявленных дистанций. Добавьте хотя бы один старт и повторите скачивание.",
  );
  await expect(notice(page).getByRole("button", { name: /^Открыть/ })).toHaveCount(0);

  await byEvent(page).getByRole("button", { name: "Заявить Соколова Анна на 50 м Баттерфляй №1" }).click();
  await byEvent(page).getByRole("combobox", { name: "Статус Соколова Анна 50 м Баттерфляй" }).selectOption("H");
  await exportButton(page).click();
  await expect(notice(page)).toHaveAttribute("role", "alert");
  await expect(notice(page).locator(".kv-notice-text")).toHaveText(/^Не удалось скачать заявку. .*H/);
  await notice(page).getByRole("button", { name: "Открыть заявку" }).click();
  await expect(notice(page)).toHaveCount(0);
  await expect(byAthlete(page).getByRole("heading", { level: 3 })).toHaveText("Соколова Анна");
  const status = byAthlete(page).getByRole("combobox", { name: "Статус Соколова Анна 50 м Баттерфляй" });
  await expect(status).toHaveValue("H");
  await status.selectOption("normal");

  // A birth date moved past the age groups: the writer refuses, the notice opens the athlete.
  await mode(page, "По спортсмену");
  await page
    .getByRole("navigation", { name: "Состав команды" })
    .getByRole("button", { name: /Морозов Илья/ })
    .click();
  await byAthlete(page).getByRole("button", { name: "Заявить Морозов Илья на 50 м Баттерфляй №2" }).click();
  await byAthlete(page).getByRole("button", { name: "Редактировать спортсмена" }).click();
  const date = page.getByLabel("Дата рождения *");
  await date.focus();
  await page.keyboard.type("19031990");
  await page.getByLabel("Лицензия").press("Enter");
  await expect(notice(page)).toHaveText("Данные спортсмена сохранены");
  await page.keyboard.press("Escape");
  await mode(page, "По дистанции");
  await exportButton(page).click();
  await expect(notice(page).locator(".kv-notice-text")).toHaveText(/^Не удалось скачать заявку. .*Морозов/);
  await notice(page)
    .getByRole("button", { name: /^Открыть/ })
    .click();
  await expect(byAthlete(page).getByRole("heading", { level: 3 })).toHaveText("Морозов Илья");
  await byAthlete(page).getByRole("button", { name: "Убрать Морозов Илья с 50 м Баттерфляй" }).click();
  const saving = page.waitForEvent("download");
  await exportButton(page).click();
  expect((await saving).suggestedFilename()).toBe("Олимп_заявка.lxf");
  await expect(notice(page)).toHaveText("Файл заявки .lxf подготовлен");
});
