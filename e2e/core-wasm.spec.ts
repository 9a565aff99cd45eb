import { expect, test } from "@playwright/test";

// The probe page opens the invitation through openLenexFile with the built module, under a
// content security policy that allows WebAssembly but no eval.
test("the core module opens an invitation in the browser", async ({ page }) => {
  const problems: string[] = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    // The page asks for no icon; the browser's own request for one is not the page's problem.
    if (message.type() === "error" && !message.location().url.endsWith("/favicon.ico")) problems.push(message.text());
  });
  await page.goto("/__build/e2e/core-probe/index.html?file=/__fixtures/lenex/mytishchi-invite.lxf");
  await expect(page.locator("#events")).toHaveText("33");
  await expect(page.locator("#failure")).toHaveText("");
  expect(problems).toEqual([]);
});
