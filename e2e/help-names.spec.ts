// The names of buttons, headings and columns the help pages quote (marked data-ui) are names the
// built interface has: each is the accessible name of a control or heading, or its beginning, in
// one of the states a coach passes through.
import { readFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { installFakeHost, waitForEditor } from "./fixtures/kvilta.ts";
import { chooseFile, invitePath } from "./fixtures/sheet.ts";

const pages = ["guide", "formats", "desktop"];
const quoted = new Set(
  pages.flatMap((name) =>
    [
      ...readFileSync(new URL(`../build/e2e/site/${name}/index.html`, import.meta.url), "utf8").matchAll(
        /<span data-ui>([^<]+)<\/span>/g,
      ),
    ].map((match) => match[1].replace(/\s+/g, " ")),
  ),
);

/** The accessible names (and the visible labels) of the page's controls, headings and columns. */
async function namesOf(page: Page): Promise<string[]> {
  const snapshot = await page.locator("body").ariaSnapshot();
  const named = [...snapshot.matchAll(/- (?:button|link|heading|columnheader|option|checkbox|tab|radio)\s+"([^"]+)"/g)];
  const labels = await page
    .locator("button, a, label, option, th, td, h1, h2")
    .evaluateAll((nodes) => nodes.map((node) => (node.textContent ?? "").replace(/\s+/g, " ").trim()));
  return [...named.map((match) => match[1].replace(/\\"/g, '"')), ...labels];
}

const has = (names: Set<string>, quote: string) =>
  [...names].some((name) => name === quote || (name.startsWith(quote) && /^[\s:·(]/.test(name.slice(quote.length))));

test("every interface name the help pages quote exists in the built interface", async ({ page, browser }) => {
  test.setTimeout(120_000);
  expect(quoted.size).toBeGreaterThan(15);
  const names = new Set<string>();
  const collect = async () => {
    for (const name of await namesOf(page)) names.add(name);
  };
  const rail = (label: string) =>
    page.getByRole("navigation", { name: "Разделы" }).getByRole("button", { name: label }).click();

  // The desktop edition's start page.
  const desktop = await browser.newPage();
  await installFakeHost(desktop, { resolve: null });
  await desktop.goto("/");
  await waitForEditor(desktop);
  for (const name of await namesOf(desktop)) names.add(name);
  await desktop.close();

  // The lessons: the sheet with entries, the athletes panel, the export, the team's pages and card.
  for (const lesson of ["race", "team", "person", "export", "roster", "personal", "history"]) {
    await page.goto(`/?lesson=${lesson}`);
    await waitForEditor(page);
    await page.waitForTimeout(300);
    await collect();
  }

  // The web edition: the start page, an invitation, the team section and a results file's import.
  await page.goto("/");
  await waitForEditor(page);
  await collect();
  await chooseFile(page, invitePath);
  await expect(page.getByRole("region", { name: "Контекст заявки" })).toBeVisible();
  await collect();
  await rail("Команда");
  await expect(page.getByRole("button", { name: "Загрузить состав" })).toBeVisible();
  await collect();
  await rail("Результаты");
  await expect(page.getByRole("heading", { name: "Результаты" })).toBeVisible();
  await collect();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Загрузить результаты" }).click();
  const results = await (await page.request.get("/__fixtures/lenex/example-results.lxf")).body();
  await (await chooser).setFiles({ name: "example-results.lxf", mimeType: "application/zip", buffer: results });
  await expect(page.getByRole("heading", { name: "Выберите клубы" })).toBeVisible();
  await collect();
  await page.getByRole("checkbox").first().check();
  await page.getByRole("button", { name: "К спортсменам" }).click();
  await page.getByRole("button", { name: "Выбрать всех" }).click();
  await collect();
  await page.getByRole("button", { name: "Сохранить результаты" }).click();
  await rail("Заявка");
  await page.getByRole("button", { name: "Из состава команды" }).click();
  await expect(page.getByRole("heading", { name: "Кого добавить в заявку?" })).toBeVisible();
  await page.getByRole("combobox").selectOption({ index: 1 });
  await collect();

  const missing = [...quoted].filter((quote) => !has(names, quote));
  expect(missing).toEqual([]);
});
