// The coach's season in the team section of the desktop edition (a stand-in host): rank lists
// from the shared standards file on a card with history, the progress chart and its table, a copy
// of the base saved, the storage cleared and the copy restored, and a roster pasted from a table.
import { expect, test, type Page } from "@playwright/test";
import { waitForEditor } from "./fixtures/kvilta.ts";
import { axeViolations, invitePath } from "./fixtures/sheet.ts";

const standardsPath = invitePath.replace("mytishchi-invite.lxf", "mytishchi-standards.lxf");

declare global {
  interface Window {
    __savedCopies: { filename: string; bytes: number[] }[];
  }
}

/** The desktop host stood in for: no launch file, and every saved copy kept in the page. */
async function standInHost(page: Page) {
  await page.addInitScript(() => {
    window.__savedCopies = [];
    window.__KVILTA_HOST__ = true;
    window.__kviltaInvoke = (command: string, args: unknown) => {
      if (command === "save_team_copy") {
        const { bytes, filename } = args as { bytes: Uint8Array; filename: string };
        window.__savedCopies.push({ filename, bytes: [...bytes] });
        return Promise.resolve(true);
      }
      return Promise.resolve(null);
    };
  });
}

const swim = (date: string, meet: string, time: string, status = "") => ({
  meet,
  city: "Мытищи",
  start: date,
  date,
  course: "SCM",
  event: "1",
  distance: 100,
  stroke: "FREE",
  label: "100 м — Вольный стиль",
  time,
  status,
});

// A boy born in 2011 with a season of 100 m freestyle in a 25 m pool (boys' ranks: I 56.70, II 1:03.10,
// III 1:10.60): from the youth ranks up to II.
const database = {
  revision: 0,
  clubs: [
    {
      id: "c1",
      name: "Дельфин",
      city: "Мытищи",
      athletes: [
        {
          id: "a1",
          lastName: "Соколов",
          firstName: "Илья",
          birthDate: "2011-03-14",
          gender: "M",
          license: "II",
          entries: [],
          swims: [
            swim("2025-10-05", "Открытие сезона", "01:10.80"),
            swim("2025-12-14", "Кубок зимы", "01:07.40"),
            swim("2026-02-22", "Первенство области", "00:00.00", "DSQ"),
            swim("2026-03-29", "Весенние старты", "01:02.95"),
            swim("2026-05-17", "Кубок Мытищ", "00:58.90"),
            { ...swim("2026-05-17", "Кубок Мытищ", "NT", "DNS"), distance: 200, label: "200 м — Вольный стиль" },
          ],
        },
        {
          id: "a2",
          lastName: "Ершова",
          firstName: "Дарья",
          birthDate: "2012-07-02",
          gender: "F",
          entries: [],
          swims: [swim("2026-03-29", "Весенние старты", "NT", "DNS")],
        },
      ],
    },
  ],
};

async function openTeam(page: Page, seed: unknown = database) {
  await standInHost(page);
  await page.goto("/?e2e");
  await waitForEditor(page);
  if (seed) {
    await page.evaluate(async (seed) => {
      const team = await window.__kviltaTest!.loadModule("team");
      await team.writeTeamDatabase(seed as never);
    }, seed);
    await page.reload();
    await waitForEditor(page);
  }
  await page.getByRole("navigation", { name: "Разделы" }).getByRole("button", { name: "Команда" }).click();
  await expect(page.getByRole("heading", { name: "Команда", level: 1 })).toBeVisible();
}

const readStored = (page: Page) =>
  page.evaluate(async () => {
    const team = await window.__kviltaTest!.loadModule("team");
    return team.readTeamDatabase();
  });

async function loadStandards(page: Page) {
  await page.getByLabel("Файл нормативов LENEX").setInputFiles(standardsPath);
  await expect(page.getByRole("status")).toContainText("Нормативы загружены · 36 списков");
}

test("the shared standards file gives ranks on a card with history, with the chart and its table", async ({ page }) => {
  await openTeam(page);
  await loadStandards(page);
  await expect(page.getByText("mytishchi-standards.lxf")).toBeVisible();
  // Dropped again: replaced, not doubled.
  const [firstSet] = (await readStored(page)).standards!;
  const transfer = await page.evaluateHandle(async () => {
    const bytes = await (await fetch("/__fixtures/lenex/mytishchi-standards.lxf")).arrayBuffer();
    const data = new DataTransfer();
    data.items.add(new File([bytes], "mytishchi-standards.lxf"));
    return data;
  });
  await page.dispatchEvent("main.tm-section", "drop", { dataTransfer: transfer });
  await expect.poll(async () => (await readStored(page)).standards![0].id).not.toBe(firstSet.id);
  await expect(page.getByText("mytishchi-standards.lxf")).toHaveCount(1);
  expect((await readStored(page)).standards).toHaveLength(1);

  await page.getByRole("button", { name: "Дельфин" }).click();
  const roster = page.getByRole("table");
  await expect(roster.getByRole("columnheader", { name: "Высший разряд" })).toBeVisible();
  await expect(roster.getByRole("row", { name: /Соколов Илья/ }).locator(".tm-rank")).toHaveText("II");
  await page.getByRole("combobox", { name: "Разряд" }).selectOption("Без разряда");
  await expect(roster.getByRole("row")).toHaveCount(2);
  await expect(roster).toContainText("Ершова Дарья");
  await page.getByRole("combobox", { name: "Разряд" }).selectOption("");

  await page.getByRole("button", { name: "Соколов Илья", exact: true }).click();
  await expect(page.locator(".tm-rank-line")).toHaveText(
    "Высший разряд: II — 100 м — Вольный стиль, 25 м · 01:02.95 · Весенние старты · 29.03.2026",
  );
  const best = page.getByRole("table").first();
  await expect(best.getByRole("row", { name: /100 м — Вольный стиль/ })).toContainText("II · до I −2.20");

  const progress = page.getByRole("region", { name: "Прогресс" });
  await expect(progress.getByRole("img")).toBeVisible();
  await expect(progress).toContainText("Не показаны старты без времени или с дисквалификацией: 1.");
  const points = progress.getByRole("table");
  await expect(points.getByRole("row")).toHaveCount(5);
  await expect(points.getByRole("row").nth(1)).toContainText("05.10.2025Открытие сезона01:10.80");
  await expect(progress.locator(".tm-chart-point")).toHaveCount(4);
  await expect(progress.locator(".tm-chart-standard text")).not.toHaveCount(0);
  expect(await axeViolations(page)).toEqual([]);

  await page.setViewportSize({ width: 390, height: 844 });
  await expect(progress.getByRole("img")).toBeVisible();
  expect(await axeViolations(page)).toEqual([]);

  // The removal asks first and can be taken back.
  await page.setViewportSize({ width: 1320, height: 860 });
  await page.getByRole("button", { name: "К списку" }).click();
  await page.getByRole("button", { name: "Удалить нормативы «mytishchi-standards.lxf»" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Удалить" }).click();
  await expect(page.getByRole("columnheader", { name: "Высший разряд" })).toHaveCount(0);
  await page.getByRole("button", { name: "Вернуть" }).click();
  await expect(page.getByText("mytishchi-standards.lxf")).toBeVisible();
  expect((await readStored(page)).standards).toHaveLength(1);
});

test("a copy of the base, the storage cleared, the copy restored: the same base", async ({ page }) => {
  await openTeam(page);
  await expect(page.getByText("Копия базы ещё не сохранялась.", { exact: false })).toBeVisible();
  await loadStandards(page);
  await page.getByRole("button", { name: "Сохранить копию базы" }).click();
  await expect(page.getByRole("status")).toContainText("Копия базы сохранена");
  await expect(page.getByText("Копия базы ещё не сохранялась.", { exact: false })).toHaveCount(0);
  const [copy] = await page.evaluate(() => window.__savedCopies);
  expect(copy.filename).toMatch(/^Команда_копия_\d{4}-\d{2}-\d{2}\.json\.gz$/);
  const before = await readStored(page);

  await page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const request = indexedDB.deleteDatabase("lenex-team");
        request.onsuccess = resolve;
        request.onerror = reject;
      }),
  );
  await page.reload();
  await waitForEditor(page);
  await page.getByRole("navigation", { name: "Разделы" }).getByRole("button", { name: "Команда" }).click();
  await expect(page.getByRole("heading", { name: "Добавьте спортсменов" })).toBeVisible();

  const chooser = page.getByLabel("Файл копии базы");
  await chooser.setInputFiles({
    name: "damaged.json.gz",
    mimeType: "application/gzip",
    buffer: Buffer.from(copy.bytes.slice(0, 40)),
  });
  await expect(page.getByRole("alert")).toHaveText("Файл копии повреждён, база не изменена.");
  await chooser.setInputFiles({ name: copy.filename, mimeType: "application/gzip", buffer: Buffer.from(copy.bytes) });
  const dialog = page.getByRole("dialog", { name: "Восстановить базу из копии?" });
  await expect(dialog).toContainText("1 клуб, 2 спортсмена, 7 результатов");
  await dialog.getByRole("button", { name: "Восстановить" }).click();
  await expect(page.getByRole("status")).toContainText("База восстановлена из копии");
  const after = await readStored(page);
  expect(after.revision).toBe(1);
  expect({ ...after, revision: before.revision }).toEqual(before);
});

test("twenty rows pasted from a table: new, known and wrong before anything is added", async ({ page }) => {
  await openTeam(page);
  await page.getByRole("button", { name: "Дельфин" }).click();
  await page.getByRole("button", { name: "Вставить из таблицы" }).click();
  const rows = [
    "Фамилия\tИмя\tГод рождения\tПол\tРазряд",
    "Соколов\tИлья\t14.03.2011\tМ\tII",
    ...Array.from({ length: 17 }, (_, index) => `Пловцов${index}\tПётр\t${2010 + (index % 5)}\tм\tIII`),
    "Без\t\t2012\tж\t",
    "Рыбкина\tОля\t31.02.2012\tЖ\t",
  ];
  await page.getByLabel("Строки из таблицы").fill(rows.join("\n"));
  await expect(page.getByRole("status")).toHaveText("Новых — 17, уже в команде — 1, с ошибками — 2.");
  await expect(page.getByRole("row", { name: /^2 / })).toContainText("Уже в команде");
  await expect(page.getByRole("row", { name: /^20 / })).toContainText("Ошибка: нет имени");
  await expect(page.getByRole("row", { name: /^21 / })).toContainText("Ошибка: не понята дата рождения «31.02.2012»");
  expect(await axeViolations(page)).toEqual([]);
  await page.getByRole("button", { name: "Добавить · 17 спортсменов" }).click();
  await expect(page.getByRole("status")).toContainText("Добавлено из таблицы · 17 спортсменов");
  const stored = await readStored(page);
  expect(stored.clubs[0].athletes).toHaveLength(19);
  expect(stored.clubs[0].athletes.at(-1)).toMatchObject({
    lastName: "Пловцов16",
    birthDate: "2011-01-01",
    gender: "M",
  });
});
