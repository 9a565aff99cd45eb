// The team section in the web edition: the rail, the browser's answer about keeping the storage,
// and the roster import of a real entries file into a team whose own club shares a file club's name.
import { existsSync, readFileSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { loadCore } from "../build/wasm/lenex-core.mjs";
import { waitForEditor } from "./fixtures/kvilta.ts";
import { axeViolations } from "./fixtures/sheet.ts";

// A real entries file, the coach's own club named as one of its clubs, the club the coach chooses,
// and an athlete of the same-named club who is on the coach's team.
const files = [
  {
    file: "mytishchi-entries.lxf",
    own: "Москва",
    chosen: "Мытищи",
    chosenLabel: "Мытищи",
    known: { lastName: "Бабаева", firstName: "Александра", birthDate: "2012-06-09", gender: "F" },
  },
  {
    file: "example-entries.lxf",
    own: "Kingston Blue Marlins",
    chosen: "Kelowna AquaJets",
    chosenLabel: "Kelowna AquaJets Kelowna",
    known: { lastName: "Layton-Matthews", firstName: "Ryan", birthDate: "2008-05-07", gender: "M" },
  },
];
const core = await loadCore();
const fixtures = ["../../shared/fixtures/lenex/", "../../../shared/fixtures/lenex/"]
  .map((path) => new URL(path, import.meta.url))
  .find((url) => existsSync(url))!;
/** The reader's sentence when the core this build carries refuses the file, else "". */
async function refusal(file: string): Promise<string> {
  try {
    await core.openLenexFile({ name: file, bytes: readFileSync(new URL(file, fixtures)) }, "results");
    return "";
  } catch (error) {
    return (error as Error).message;
  }
}

/** The team database written through the store of the built team module, then the page reloaded. */
async function withTeam(page: Page, clubs: unknown[]) {
  await page.goto("/?e2e");
  await waitForEditor(page);
  await page.evaluate(async (clubs) => {
    const team = await window.__kviltaTest!.loadModule("team");
    const held = await team.readTeamDatabase();
    await team.writeTeamDatabase({ revision: held.revision, clubs: clubs as never });
  }, clubs);
  await page.reload();
  await waitForEditor(page);
}

async function loadRoster(page: Page, file: string) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Загрузить состав" }).click();
  (await chooser).setFiles({ name: file, mimeType: "application/zip", buffer: readFileSync(new URL(file, fixtures)) });
}

for (const { file, own, chosen, chosenLabel, known } of files) {
  test(`${file}: the web edition's team section imports the clubs the coach chooses, not a stranger of the same name`, async ({
    page,
  }) => {
    const refused = await refusal(file);
    test.skip(refused !== "", `the reader of this build refuses the file: ${refused}`);
    await withTeam(page, [{ id: "own", name: own, athletes: [{ id: "card-1", ...known, entries: [] }] }]);
    await page.getByRole("navigation", { name: "Разделы" }).getByRole("button", { name: "Команда" }).click();
    await expect(page.getByRole("status").filter({ hasText: "Браузер" })).toBeVisible();
    await loadRoster(page, file);

    await expect(page.getByRole("heading", { name: "Выберите клубы" })).toBeVisible();
    await expect(page.getByRole("checkbox", { name: new RegExp(`^${own}.*Похоже`) })).not.toBeChecked();
    await expect(page.getByText(`Похоже на клуб «${own}» из команды`)).toHaveCount(1);
    await expect(page.getByText("Выбрано клубов — 0")).toBeVisible();
    await expect(page.getByRole("button", { name: "К спортсменам" })).toBeDisabled();
    for (const width of [1320, 390]) {
      await page.setViewportSize({ width, height: 860 });
      expect(await axeViolations(page), `clubs at ${width}`).toEqual([]);
    }

    await page.getByRole("checkbox", { name: chosenLabel, exact: true }).check();
    await page.getByRole("button", { name: "К спортсменам" }).click();
    await expect(page.getByRole("heading", { name: "Выберите спортсменов" })).toBeVisible();
    const save = page.getByRole("button", { name: "Сохранить состав" });
    // The coach's athlete, known from the same-named club, comes after the chosen club's rows, ticked
    // as known; an entries file brings no swims, so saving waits and says why.
    const knownBox = page
      .getByRole("row", { name: new RegExp(known.lastName) })
      .getByRole("checkbox")
      .first();
    await expect(knownBox).toBeChecked();
    await expect(page.getByRole("row").last()).toContainText(known.lastName);
    await expect(save).toBeDisabled();
    await expect(save).toHaveAccessibleDescription(
      "Отмеченные спортсмены уже есть в команде, а стартов для них в файле нет.",
    );
    await page.getByRole("button", { name: "Снять выбор" }).click();
    await expect(save).toHaveAccessibleDescription("Отметьте спортсменов, которых нужно сохранить.");
    // "Выбрать всех" ticks the chosen club's rows only.
    await page.getByRole("button", { name: "Выбрать всех" }).click();
    await expect(knownBox).not.toBeChecked();
    const footer = page.locator(".tm-footer");
    const ticked = Number(/Выбрано (\d+) из/.exec((await footer.textContent()) ?? "")![1]);
    expect(ticked).toBeGreaterThan(0);
    await expect(save).toBeEnabled();
    for (const width of [1320, 390]) {
      await page.setViewportSize({ width, height: 860 });
      expect(await axeViolations(page), `athletes at ${width}`).toEqual([]);
    }
    await save.click();

    // Stored in the browser's team store: the coach's club untouched, the chosen club new.
    await expect(page.getByRole("heading", { name: "Выберите спортсменов" })).toHaveCount(0);
    const stored = await page.evaluate(async () => {
      const team = await window.__kviltaTest!.loadModule("team");
      return (await team.readTeamDatabase()).clubs.map((club) => [club.name, club.athletes.length]);
    });
    expect(stored).toEqual([
      [own, 1],
      [chosen, ticked],
    ]);
  });
}
