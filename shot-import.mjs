import { chromium } from "playwright-core";
import { readFileSync } from "node:fs";
const base = "http://127.0.0.1:4426";
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu"] });
for (const [w, h] of [[1320, 860], [390, 844]]) {
  const context = await browser.newContext({ viewport: { width: w, height: h } });
  const page = await context.newPage();
  await page.goto(base + "/?e2e");
  await page.locator("#root > *").first().waitFor();
  await page.evaluate(async () => {
    const team = await window.__kviltaTest.loadModule("team");
    const held = await team.readTeamDatabase();
    await team.writeTeamDatabase({ revision: held.revision, clubs: [{ id: "own", name: "Kingston Blue Marlins", athletes: [
      { id: "c1", lastName: "Layton-Matthews", firstName: "Ryan", birthDate: "2008-05-07", gender: "M", entries: [] },
      { id: "c2", lastName: "Smith", firstName: "Anna", birthDate: "2009-01-01", gender: "F", entries: [] }] },
      { id: "old", name: "Прежний клуб", athletes: [] }] });
  });
  await page.reload();
  await page.locator("#root > *").first().waitFor();
  await page.getByRole("navigation", { name: "Разделы" }).getByRole("button", { name: "Команда" }).click();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Загрузить состав" }).click();
  await (await chooser).setFiles({ name: "example-entries.lxf", mimeType: "application/zip", buffer: readFileSync("/work/shared/fixtures/lenex/example-entries.lxf") });
  await page.getByRole("heading", { name: "Выберите клубы" }).waitFor();
  await page.getByRole("searchbox").fill("Kingston");
  await page.waitForTimeout(400);
  await page.screenshot({ path: `/tmp/import-clubs-${w}.png` });
  await page.getByRole("searchbox").fill("");
  await page.getByRole("checkbox", { name: "Kelowna AquaJets Kelowna", exact: true }).check();
  await page.getByRole("button", { name: "К спортсменам" }).click();
  await page.getByRole("heading", { name: "Выберите спортсменов" }).waitFor();
  await page.waitForTimeout(400);
  await page.screenshot({ path: `/tmp/import-athletes-${w}.png` });
  await context.close();
}
for (const [w, h] of [[1320, 860], [390, 844]]) {
  const page = await browser.newPage({ viewport: { width: w, height: h } });
  await page.goto(base + "/desktop/#windows");
  await page.waitForTimeout(800);
  await page.locator("#windows").scrollIntoViewIfNeeded();
  await page.screenshot({ path: `/tmp/desktop-windows-${w}.png` });
  await page.evaluate(() => document.querySelector("#windows li:nth-child(3)").scrollIntoView());
  await page.waitForTimeout(300);
  await page.screenshot({ path: `/tmp/desktop-windows-b-${w}.png` });
  await page.close();
}
await browser.close();
