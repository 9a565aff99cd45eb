// The rail, the placeholder, the notice and the match dialog in the real browser, on a page of
// their own built here from the module's sources.
import AxeBuilder from "@axe-core/playwright";
import react from "@vitejs/plugin-react";
import { expect, test, type Page } from "@playwright/test";
import { existsSync } from "node:fs";
import { build } from "vite";

const here = new URL(".", import.meta.url).pathname;
const base = "/__build/e2e/team-pieces/";

test.beforeAll(async () => {
  await build({
    configFile: false,
    root: here,
    base,
    logLevel: "warn",
    publicDir: false,
    plugins: [react()],
    build: { outDir: new URL("../../../build/e2e/team-pieces/", import.meta.url).pathname, emptyOutDir: true },
  });
});

async function show(page: Page, query: string) {
  await page.goto(`${base}index.html?${query}`);
  await page.getByRole("navigation", { name: "Разделы" }).waitFor();
}

const report = (page: Page) => page.getByTestId("report");

async function expectNoViolations(page: Page) {
  const { violations } = await new AxeBuilder({ page }).analyze();
  expect(
    violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(", ")}`),
  ).toEqual([]);
}

test.describe("the section rail", () => {
  test("marks the current page, passes the label pressed, has no violations", async ({ page }) => {
    await show(page, "piece=section&section=Результаты");
    const rail = page.getByRole("navigation", { name: "Разделы" });
    await expect(rail.getByRole("img", { name: "Квилта" })).toBeVisible();
    await expect(rail.locator("[aria-current='page']")).toHaveText("Результаты");
    await expect(rail).toHaveCSS("width", "104px");
    await rail.getByRole("button", { name: "Команда" }).click();
    await expect(report(page)).toHaveText("rail:Команда");
    await expectNoViolations(page);
  });

  test("is disabled while busy", async ({ page }) => {
    await show(page, "piece=section&busy=1");
    for (const name of ["Заявка", "Команда", "Результаты"]) {
      await expect(page.getByRole("button", { name })).toBeDisabled();
    }
  });

  for (const [width, across] of [
    [790, true],
    [791, false],
  ] as const) {
    test(`in a lesson's team page ${width} px wide ${across ? "runs across the top" : "stays at the left"}`, async ({
      page,
    }) => {
      await page.setViewportSize({ width, height: 700 });
      await show(page, "piece=section&section=Команда&top=1");
      const rail = page.getByRole("navigation", { name: "Разделы" });
      const box = (await rail.boundingBox())!;
      expect(across ? [box.width, box.height] : [box.width]).toEqual(across ? [width, 50] : [104]);
      await expect(rail.getByRole("img", { name: "Квилта" })).toBeVisible({ visible: !across });
    });
  }
});

test.describe("the placeholder and the failure block", () => {
  test("the loading block is busy, named after the page, and still under reduced motion", async ({ page }) => {
    await show(page, "piece=loading&section=pick");
    const block = page.getByRole("main", { name: "Загрузка раздела pick" });
    await expect(block).toHaveAttribute("aria-busy", "true");
    await expect(block.getByRole("heading")).toHaveText("Кого добавить в заявку?");
    await expect(block.locator(".tm-loading-row").first()).toHaveCSS("animation-name", "tm-pulse");
    await page.emulateMedia({ reducedMotion: "reduce" });
    await expect(block.locator(".tm-loading-row").first()).toHaveCSS("animation-name", "none");
    await expectNoViolations(page);
  });

  test("the failure block is an alert with another try", async ({ page }) => {
    await show(page, "piece=failed&section=Команда");
    await expect(page.getByRole("alert")).toContainText("Не удалось загрузить команду");
    await page.getByRole("button", { name: "Попробовать снова" }).click();
    await expect(report(page)).toHaveText("retry");
    await expectNoViolations(page);
  });
});

test("the error line and the notice with its links", async ({ page }) => {
  await show(page, "piece=notice&section=Команда");
  await expect(page.getByRole("alert")).toHaveText("База изменилась в другом окне. Откройте раздел заново.");
  const notice = page.getByRole("status");
  await expect(notice).toHaveCSS("position", "fixed");
  await notice.getByRole("button", { name: "Закрыть" }).click();
  await expect(report(page)).toHaveText("dismiss");
  await notice.getByRole("button", { name: "Вернуть" }).click();
  await expect(report(page)).toHaveText("undo");
  await expectNoViolations(page);
});

test.describe("the match dialog", () => {
  test("opens modal on the search field, finds by typed pieces and chooses with the keyboard", async ({ page }) => {
    await show(page, "piece=match&section=Команда");
    const dialog = page.getByRole("dialog", { name: "Сопоставить спортсмена" });
    await expect(page.getByRole("searchbox", { name: "Поиск по команде" })).toBeFocused();
    await expect(dialog.getByRole("button", { pressed: true })).toContainText("Иванова Анна");
    await expectNoViolations(page);

    await page.keyboard.type("2013 вол");
    await page.keyboard.press("Tab");
    await expect(dialog.locator(".tm-match-candidate:focus")).toContainText("Волна");
    await page.keyboard.press("Enter");
    await expect(report(page)).toHaveText("choice:a3");
  });

  test("Escape closes it without a choice", async ({ page }) => {
    await show(page, "piece=match&section=Команда");
    await page.getByRole("searchbox", { name: "Поиск по команде" }).waitFor();
    await page.keyboard.press("Escape");
    await expect(report(page)).toHaveText("closed");
  });
});

// The shared fixtures lie beside the checkout, or one level higher beside a worktree.
const fixtures = ["../../../../shared/fixtures/lenex/", "../../../../../shared/fixtures/lenex/"]
  .map((path) => new URL(path, import.meta.url).pathname)
  .find((path) => existsSync(path))!;

test.describe("the team section hosted beside a stand-in sheet, on the real results file", () => {
  test.describe.configure({ timeout: 60_000 });

  async function importKingston(page: Page) {
    await show(page, "piece=hosting&section=Результаты");
    await expect(page.getByRole("heading", { name: "Загрузите протокол соревнований" })).toBeVisible();
    await expectNoViolations(page);
    await page.getByLabel("Файл LENEX").first().setInputFiles(`${fixtures}example-results.lxf`);
    await expect(page.getByRole("heading", { name: "Выберите клубы" })).toBeVisible();
    await expect(page.getByRole("button", { name: "К спортсменам" })).toBeDisabled();
    await expectNoViolations(page);
    await page.getByRole("searchbox", { name: "Поиск клуба" }).fill("kingston blue");
    await page.getByRole("checkbox", { name: /Kingston Blue Marlins/ }).check();
    await page.getByRole("button", { name: "К спортсменам" }).click();
    await expect(page.getByRole("heading", { name: "Выберите спортсменов" })).toBeVisible();
    await page.getByRole("button", { name: "Выбрать всех" }).click();
    await expect(page.getByText("Выбрано 3 из 3")).toBeVisible();
    await expectNoViolations(page);
    await page.getByRole("button", { name: "Сохранить результаты" }).click();
    await expect(page.getByRole("heading", { name: "Результаты", exact: true })).toBeVisible();
  }

  const times = (page: Page) =>
    page
      .locator(".tm-table")
      .first()
      .locator("tbody tr")
      .evaluateAll((rows) =>
        rows.map((row) =>
          [...row.querySelectorAll("td")]
            .slice(0, 3)
            .map((cell) => cell.textContent)
            .join(" | "),
        ),
      );

  test("import, the history, a card's best times, a removal undone", async ({ page }) => {
    await importKingston(page);
    const meetRow = page.getByRole("row", { name: /Bell Olympic/ });
    await expect(meetRow.getByRole("cell")).toHaveText([/Bell Olympic/, "13.05.2024", "Toronto", "3", "12", ""]);
    await expectNoViolations(page);

    await meetRow.getByRole("button", { name: /^2024 Bell/ }).click();
    await expect(page.getByRole("button", { name: "Все соревнования" })).toBeVisible();
    await expect(page.locator(".tm-table tbody tr")).toHaveCount(12);
    await expectNoViolations(page);

    await page.getByRole("button", { name: "Winterborn Benjamin C" }).first().click();
    await expect(page.getByRole("heading", { name: "Winterborn Benjamin C" })).toBeVisible();
    const modes = page.getByRole("group", { name: "Результаты спортсмена" });
    await expect(modes.getByRole("button", { pressed: true })).toHaveText("Лучшее время");
    await expect(modes.getByRole("button", { name: "Все старты · 10" })).toBeVisible();
    expect(await times(page)).toEqual([
      "50 м — Вольный стиль | 50 м | 00:23.83",
      "100 м — На спине | 50 м | 00:55.78",
      "100 м — Вольный стиль | 50 м | 00:51.33",
      "200 м — На спине | 50 м | 02:06.94",
      "200 м — Вольный стиль | 50 м | 01:53.48",
    ]);
    await expectNoViolations(page);

    await page.getByRole("button", { name: "Удалить результат Winterborn Benjamin C 50 м — Вольный стиль" }).click();
    const confirm = page.getByRole("dialog", { name: "Удалить результат?" });
    await expect(confirm).toContainText("00:23.83. Лучшие времена пересчитаются.");
    await expectNoViolations(page);
    await confirm.getByRole("button", { name: "Удалить" }).click();
    const notice = page.getByRole("status").filter({ hasText: "Данные удалены" });
    await expect(notice).toBeVisible();
    await expect(
      page
        .getByRole("row", { name: /50 м — Вольный стиль/ })
        .getByRole("cell")
        .nth(2),
    ).toHaveText("00:23.87");
    await expect(modes.getByRole("button", { name: "Все старты · 9" })).toBeVisible();

    await notice.getByRole("button", { name: "Вернуть" }).click();
    await expect(page.getByRole("status").filter({ hasText: "Данные восстановлены" })).toBeVisible();
    await expect(
      page
        .getByRole("row", { name: /Bell Olympic/ })
        .getByRole("cell")
        .nth(4),
    ).toHaveText("12");
  });

  test("the team page and its forms, then three athletes picked into the entry with their best swims", async ({
    page,
  }) => {
    await importKingston(page);
    await page.getByRole("navigation", { name: "Разделы" }).getByRole("button", { name: "Команда" }).click();
    await expect(page.getByRole("row", { name: /Kingston Blue Marlins/ }).getByRole("cell")).toHaveText([
      "Kingston Blue Marlins",
      "Kingston",
      "3",
      "Добавить спортсмена",
    ]);
    await expectNoViolations(page);
    await page.getByRole("button", { name: "Создать клуб" }).click();
    await expect(page.getByRole("form")).toBeVisible();
    await expectNoViolations(page);
    await page.getByRole("button", { name: "Отмена" }).click();

    await page.getByRole("navigation", { name: "Разделы" }).getByRole("button", { name: "Заявка" }).click();
    await page.getByRole("button", { name: "Из состава команды" }).click();
    await expect(page.getByRole("heading", { name: "Кого добавить в заявку?" })).toBeVisible();
    await expect(page.getByRole("combobox", { name: "Клуб" })).toHaveValue(/.+/);
    for (const name of ["Layton-Matthews Ryan", "Eskin Meyer", "Winterborn Benjamin C"])
      await page.getByRole("checkbox", { name: new RegExp(name) }).check();
    await expectNoViolations(page);
    await page.getByRole("button", { name: "Добавить в заявку · 3" }).click();

    await expect(page.getByRole("status")).toHaveText("Команда в заявке · 3 спортсмена");
    await expect(page.getByRole("list", { name: "Спортсмены заявки" }).getByRole("listitem")).toHaveText([
      "Layton-Matthews Ryan: 100 FLY LCM 00:58.46",
      "Eskin Meyer: 100 BREAST LCM 01:05.98",
      "Winterborn Benjamin C: 100 BACK LCM 00:55.78, 100 FREE LCM 00:51.33, 200 FREE LCM 01:53.48, 200 BACK LCM 02:06.94, 50 FREE LCM 00:23.83",
    ]);
  });
});
