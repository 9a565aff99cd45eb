// The help pages: lesson steps switch the embedded editor, the contents follow the scrolling, axe.
import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";

const lessonPages = [
  { path: "/guide/", keys: ["race", "team", "person", "export"] },
  { path: "/formats/", keys: ["lxf", "lef"] },
  { path: "/desktop/", keys: ["roster", "personal", "history"] },
];

// The pages name a public web-font service; the tests stay on this machine.
test.beforeEach(async ({ context }) => {
  await context.route(/^https?:\/\/(?!127\.0\.0\.1[:/])/, (route) => route.abort());
});

const frameAddress = (page: Page) =>
  page.evaluate(() => {
    const { pathname, search } = document.querySelector("iframe")!.contentWindow!.location;
    return pathname + search;
  });

const pressedKeys = (page: Page) =>
  page
    .locator(".steps [data-lesson]")
    .evaluateAll((steps) => steps.map((s) => `${s.getAttribute("data-lesson")}:${s.getAttribute("aria-pressed")}`));

for (const { path, keys } of lessonPages) {
  test(`${path}: each step switches the frame to its lesson, replacing the frame's page`, async ({ page }) => {
    await page.goto(path);
    await expect.poll(() => frameAddress(page)).toBe(`/?lesson=${keys[0]}`);
    const historyLength = await page.evaluate(() => history.length);
    for (const key of [...keys.slice(1), keys[0]]) {
      await page.locator(`.steps [data-lesson="${key}"]`).click();
      await expect.poll(() => frameAddress(page)).toBe(`/?lesson=${key}`);
      await expect(page.locator("#expand")).toHaveAttribute("href", `/?lesson=${key}`);
      expect(await pressedKeys(page)).toEqual(keys.map((k) => `${k}:${k === key}`));
      const hint = await page.locator(`.steps [data-lesson="${key}"] + .hint`).textContent();
      await expect(page.locator(".steps")).toHaveAttribute("data-tip", hint!.trim());
      await expect(page.locator(`.steps [data-lesson="${key}"] + .hint`)).toBeVisible();
      await expect(page.locator(".steps .hint:visible")).toHaveCount(1);
    }
    expect(await page.evaluate(() => history.length)).toBe(historyLength);
  });
}

test("the step already shown does not reload the frame; the full-screen link opens the current lesson", async ({
  page,
  context,
}) => {
  await page.goto("/formats/");
  await expect.poll(() => frameAddress(page)).toBe("/?lesson=lxf");
  const marker = () =>
    page.evaluate(() => (document.querySelector("iframe")!.contentWindow as Window & { marked?: boolean }).marked);
  await page.evaluate(
    () => ((document.querySelector("iframe")!.contentWindow as Window & { marked?: boolean }).marked = true),
  );
  await page.getByRole("button", { name: "01 Архив .lxf" }).click();
  await page.waitForTimeout(300);
  expect(await marker()).toBe(true);

  await page.getByRole("button", { name: "02 Документ .lef" }).click();
  await expect.poll(() => frameAddress(page)).toBe("/?lesson=lef");
  const opened = context.waitForEvent("page");
  await page.getByRole("link", { name: "На весь экран ↗" }).click();
  const tab = await opened;
  await tab.waitForLoadState("domcontentloaded");
  expect(new URL(tab.url()).search).toBe("?lesson=lef");
});

test("a link in the article switches the frame and scrolls up to the lesson block", async ({ page }) => {
  await page.goto("/guide/");
  const link = page.getByRole("link", { name: "Показать список спортсменов ↑" });
  await link.scrollIntoViewIfNeeded();
  await link.click();
  await expect.poll(() => frameAddress(page)).toBe("/?lesson=person");
  expect(await pressedKeys(page)).toEqual(["race:false", "team:false", "person:true", "export:false"]);
  await expect
    .poll(() => page.evaluate(() => Math.round(document.getElementById("example")!.getBoundingClientRect().top)))
    .toBe(0);
});

test("the table of contents marks the section in view", async ({ page }) => {
  await page.goto("/guide/");
  const marked = () => page.locator(".toc a[aria-current='location']").allTextContents();
  const scrollTo = (id: string) =>
    page.evaluate((id) => document.getElementById(id)!.scrollIntoView({ behavior: "instant" }), id);
  expect(await marked()).toEqual([]);

  await scrollTo("steps");
  await expect.poll(marked).toEqual(["Выбрать дистанции"]);
  // Just above the next section's mark line: still the same one.
  await page.evaluate(() =>
    scrollBy({ top: document.getElementById("time")!.getBoundingClientRect().top - 125, behavior: "instant" }),
  );
  await expect.poll(marked).toEqual(["Выбрать дистанции"]);
  await page.evaluate(() => scrollBy({ top: 10, behavior: "instant" }));
  await expect.poll(marked).toEqual(["Указать время"]);

  await page.evaluate(() => window.scrollTo({ top: 0, behavior: "instant" }));
  await expect.poll(marked).toEqual([]);
  await scrollTo("checklist");
  await expect.poll(marked).toEqual(["Скачать и отправить"]);
  expect(await page.getByRole("link", { name: "Наверх ↑" }).getAttribute("aria-current")).toBeNull();
});

for (const [path, last] of [
  ["/guide/", "Если что-то не получается"],
  ["/desktop/", "Установить из браузера"],
]) {
  test(`${path}: the last contents link, followed, is marked even where the page cannot scroll that far`, async ({
    page,
  }) => {
    // A tall window: the last section of /guide/ never reaches the mark line.
    await page.setViewportSize({ width: 1320, height: 1400 });
    await page.goto(path);
    const marked = () => page.locator(".toc a[aria-current='location']").allTextContents();
    await page.locator(".toc").getByRole("link", { name: last }).click();
    await expect.poll(marked).toEqual([last]);
    // Scrolling back up gives the mark back to a section that reaches the mark line.
    await page.evaluate(() => scrollBy({ top: -300, behavior: "instant" }));
    await expect.poll(marked).not.toEqual([last]);
    expect(await marked()).toHaveLength(1);
  });
}

test("on a phone the current step's hint stands under the step grid", async ({ page }) => {
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto("/desktop/");
  await page.getByRole("button", { name: "03 Результаты" }).click();
  await expect(page.locator(".steps .hint:visible")).toHaveCount(0);
  const tip = () => page.locator(".steps").evaluate((steps) => getComputedStyle(steps, "::after").content);
  await expect.poll(tip).toBe('"Откройте «Кубок осени», чтобы увидеть времена всей команды."');
  await expect(
    page.getByRole("navigation", { name: "В этой статье" }).getByRole("link", { name: "Наверх ↑" }),
  ).toBeHidden();
});

for (const viewport of [
  { width: 1320, height: 860 },
  { width: 390, height: 844 },
]) {
  test(`axe finds nothing on the help pages at ${viewport.width} px`, async ({ page }) => {
    await page.setViewportSize(viewport);
    for (const { path } of lessonPages) {
      await page.goto(path);
      // The editor inside the frame has its own axe checks.
      const { violations } = await new AxeBuilder({ page }).exclude(".example iframe").analyze();
      expect(violations.map((v) => `${path} ${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`)).toEqual(
        [],
      );
    }
  });
}
