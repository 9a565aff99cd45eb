// The rail, the placeholder, the notice and the match dialog in the real browser, on a page of
// their own built here from the module's sources.
import AxeBuilder from "@axe-core/playwright";
import react from "@vitejs/plugin-react";
import { expect, test, type Page } from "@playwright/test";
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
  expect(violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(", ")}`)).toEqual([]);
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
    test(`in a lesson's team page ${width} px wide ${across ? "runs across the top" : "stays at the left"}`, async ({ page }) => {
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
