import { mkdirSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { axeViolations, byEvent, chooseFile, exportButton, notice } from "./fixtures/sheet.ts";

// A file whose relay teams the export would refuse opens as it is, and each team's card says
// what is wrong with it, in the writer's own words, before any export.
test.use({ locale: "ru-RU" });

const shots = "test-results/relay-checks";

const athlete = (id: string, last: string, first: string, gender: string, year: number) =>
  `<ATHLETE athleteid="${id}" lastname="${last}" firstname="${first}" gender="${gender}" birthdate="${year}-05-01"/>`;
const position = (athleteId: string, number: number) => `<RELAYPOSITION athleteid="${athleteId}" number="${number}"/>`;
const relay = (number: number, gender: string, eventId: string, positions: string[], bounds = "") =>
  `<RELAY number="${number}" gender="${gender}"${bounds}><ENTRIES><ENTRY eventid="${eventId}" entrytime="NT">` +
  `<RELAYPOSITIONS>${positions.join("")}</RELAYPOSITIONS></ENTRY></ENTRIES></RELAY>`;

// Ages on 2026-12-31 by year: the girls 13, 13, 14 and 16, the boy 13.
const document = `<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0"><MEETS><MEET name="Кубок эстафет" city="Тула" course="SCM">
<AGEDATE type="YEAR" value="2026-12-31"/>
<SESSIONS><SESSION number="1" date="2026-12-19"><EVENTS>
<EVENT eventid="1064" number="3" gender="F"><SWIMSTYLE distance="50" stroke="FREE" relaycount="1"/></EVENT>
<EVENT eventid="1065" number="4" gender="F"><SWIMSTYLE distance="50" stroke="FREE" relaycount="4"/>
<AGEGROUPS><AGEGROUP agegroupid="1" agemin="11" agemax="14"/><AGEGROUP agegroupid="2" agemin="15" agemax="18"/></AGEGROUPS>
</EVENT></EVENTS></SESSION></SESSIONS>
<CLUBS><CLUB name="Дельфин"><ATHLETES>
${athlete("1", "Соколова", "Анна", "F", 2013)}${athlete("2", "Белова", "Вера", "F", 2013)}
${athlete("3", "Зайцева", "Ольга", "F", 2012)}${athlete("4", "Лебедева", "Галина", "F", 2010)}
${athlete("5", "Морозов", "Илья", "M", 2013)}
</ATHLETES><RELAYS>
${relay(1, "F", "1065", [position("1", 1), position("2", 2), position("3", 3), position("4", 4)])}
${relay(2, "F", "1065", [position("1", 1), position("2", 5), position("2", 2), position("5", 2)])}
${relay(2, "F", "1065", [], ' agemin="16" agemax="13"')}
${relay(3, "F", "1064", [position("3", 1)])}
</RELAYS></CLUB></CLUBS></MEET></MEETS></LENEX>`;

const teams = (page: Page) => page.getByRole("region", { name: "Эстафетные команды" });
const problems = (page: Page, n: number) => teams(page).getByRole("list", { name: `Ошибки команды ${n}` });
const lines = (list: ReturnType<typeof problems>) => list.getByRole("listitem");

async function open(page: Page) {
  await page.goto("/");
  await chooseFile(page, { name: "relays.lef", mimeType: "application/xml", buffer: Buffer.from(document) });
}

test("each team's card shows what the export would refuse, and the export says the first of it", async ({ page }) => {
  await open(page);
  await page
    .getByRole("navigation", { name: "Выбор дистанции" })
    .getByRole("button", { name: /4 × 50 м/ })
    .click();
  await expect(byEvent(page).getByRole("heading", { level: 3 })).toHaveText("4 × 50 м вольный стиль");
  // Ages 13 to 16: each fits a group of the event, the team fits none.
  await expect(lines(problems(page, 1))).toHaveText(["Команда вне возрастных групп дистанции."]);
  const twice = "У клуба Дельфин две эстафетные команды №2.";
  await expect(lines(problems(page, 2).first())).toHaveText([
    twice,
    "Неверный номер этапа: 5.",
    "Этап 2 указан дважды.",
    "Этапов заполнено: 2 из 4.",
    "Спортсмен Соколова Анна уже заявлен в эстафете №1 на эту дистанцию.",
    "Спортсмен Белова Вера уже заявлен в эстафете №1 на эту дистанцию.",
    "Спортсмен Белова Вера указан в команде дважды.",
    "Спортсмен Морозов Илья не подходит команде по полу.",
  ]);
  await expect(lines(problems(page, 2).last())).toHaveText([
    twice,
    "Наименьший возраст команды 16 больше наибольшего 13.",
  ]);
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: `${shots}/cards-1320.png`, fullPage: true });
  expect(await axeViolations(page)).toEqual([]);

  await exportButton(page).click();
  await expect(notice(page)).toHaveText(
    "Не удалось скачать заявку. Недопустимая заявка эстафеты №1 клуба Дельфин на дистанцию № 4 · 4 × 50 м вольный стиль: Команда вне возрастных групп дистанции.",
  );
});

test("a team a file entered on an individual event shows there and is removed from there", async ({ page }) => {
  await page.setViewportSize({ width: 390, height: 844 });
  await open(page);
  await page
    .getByRole("combobox", { name: "Выбрать дистанцию" })
    .selectOption({ label: "№3 · 50 м · Вольный стиль · Девушки" });
  await expect(byEvent(page).getByRole("heading", { level: 3 })).toHaveText("50 м вольный стиль");
  await expect(teams(page).getByText("ЭСТАФЕТНЫЕ КОМАНДЫ НА ЛИЧНОЙ ДИСТАНЦИИ")).toBeVisible();
  await expect(lines(problems(page, 3))).toHaveText(["Дистанция не эстафетная."]);
  // The athlete rows stay: the event is still entered athlete by athlete.
  await expect(byEvent(page).getByRole("button", { name: /^Заявить Соколова Анна/ })).toBeVisible();
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: `${shots}/individual-390.png`, fullPage: true });
  await teams(page).getByRole("button", { name: "Убрать команду 3" }).click();
  await page.getByRole("dialog", { name: "Убрать команду 3?" }).getByRole("button", { name: "Убрать" }).click();
  await expect(teams(page)).toHaveCount(0);
});
