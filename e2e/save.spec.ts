import { readFile } from "node:fs/promises";
import { expect, test, type Page } from "@playwright/test";
import { installFakeHost, waitForEditor } from "./fixtures/kvilta.ts";

const archiveName = "Дельфин_заявка.lxf";
const documentName = "Дельфин_заявка.lef";
const documentText = '<?xml version="1.0" encoding="UTF-8"?><LENEX version="3.0"><MEETS/></LENEX>';

async function open(page: Page) {
  await page.goto("/?e2e");
  await waitForEditor(page);
}

function saveArchive(page: Page, bytes: number[], name: string) {
  return page.evaluate(
    async ([bytes, name]) => {
      const { saveLxfArchive } = await window.__kviltaTest!.nativeSave();
      return saveLxfArchive(new Uint8Array(bytes), name);
    },
    [bytes, name] as const,
  );
}

test.describe("save bridge in the desktop host", () => {
  test("the archive goes to save_lenex_archive as bytes with the name unchanged", async ({ page }) => {
    await installFakeHost(page);
    await open(page);
    await expect(page).toHaveTitle("Квилта — редактор заявок");
    expect(await saveArchive(page, [0x50, 0x4b, 0, 255, 128], archiveName)).toBe(true);
    // The sheet asks for the launch file at start; only the save is looked at here.
    const calls = await page.evaluate(() =>
      window.__hostCalls
        .filter((c) => c.command !== "launch_file")
        .map(({ command, args, argumentCount }) => {
          const { bytes, filename } = args as { bytes: Uint8Array; filename: string };
          return { command, bytes: [bytes.constructor.name, ...bytes], filename, argumentCount };
        }),
    );
    expect(calls).toEqual([
      {
        command: "save_lenex_archive",
        bytes: ["Uint8Array", 0x50, 0x4b, 0, 255, 128],
        filename: archiveName,
        argumentCount: 3,
      },
    ]);
  });

  test("a cancelled dialog answers false, a failure rejects with the host's text", async ({ page }) => {
    await installFakeHost(page, { resolve: false });
    await open(page);
    expect(await saveArchive(page, [1], archiveName)).toBe(false);

    const failing = await page.context().newPage();
    await installFakeHost(failing, { reject: "Отказано в доступе (os error 5)" });
    await open(failing);
    const outcome = await failing.evaluate(async () => {
      const { saveLenexFile } = await window.__kviltaTest!.nativeSave();
      return saveLenexFile("<LENEX/>", "заявка.lef").then(
        (value) => ({ value }),
        (error: unknown) => ({ error }),
      );
    });
    expect(outcome).toEqual({ error: "Отказано в доступе (os error 5)" });
    expect(
      await failing.evaluate(() =>
        window.__hostCalls.filter((c) => c.command !== "launch_file").map((c) => [c.command, c.args]),
      ),
    ).toEqual([["save_lenex", { text: "<LENEX/>", filename: "заявка.lef" }]]);
  });
});

test.describe("save bridge in a browser", () => {
  const downloads: [operation: string, name: string, type: string, content: Buffer][] = [
    ["saveLxfArchive", archiveName, "application/zip", Buffer.from([0x50, 0x4b, 3, 4, 0, 255])],
    ["saveLenexFile", documentName, "application/xml;charset=utf-8", Buffer.from(documentText, "utf8")],
  ];
  for (const [operation, name, type, content] of downloads) {
    test(`${operation} downloads ${name} as ${type}`, async ({ page }) => {
      await page.addInitScript(() => {
        const original = URL.createObjectURL;
        (window as unknown as { __blobTypes: string[] }).__blobTypes = [];
        URL.createObjectURL = (blob: Blob) => {
          (window as unknown as { __blobTypes: string[] }).__blobTypes.push(blob.type);
          return original(blob);
        };
      });
      await open(page);
      const downloaded = page.waitForEvent("download");
      const answer = await page.evaluate(
        async ([operation, name, bytes, text]) => {
          const bridge = await window.__kviltaTest!.nativeSave();
          return operation === "saveLxfArchive"
            ? bridge.saveLxfArchive(new Uint8Array(bytes), name)
            : bridge.saveLenexFile(text, name);
        },
        [operation, name, [...content], content.toString("utf8")] as const,
      );
      expect(answer).toBe(true);
      const download = await downloaded;
      expect(download.suggestedFilename()).toBe(name);
      expect(await readFile(await download.path())).toEqual(content);
      expect(await page.evaluate(() => (window as unknown as { __blobTypes: string[] }).__blobTypes)).toEqual([type]);
      await expect(page.locator('a[download][href^="blob:"]')).toHaveCount(0);
    });
  }
});
