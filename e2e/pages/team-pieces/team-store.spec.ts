// The team store in the real browser: two pages of one origin share it and its revision check.
import { expect, test, type Page } from "@playwright/test";
import { waitForEditor } from "../../fixtures/kvilta.ts";

type Database = { revision: number; clubs: { id: string; name: string; athletes: [] }[] };

async function open(page: Page) {
  await page.goto("/?e2e");
  await waitForEditor(page);
}

/** Runs one store operation in the page through the loaded team module; a failure comes back as its text. */
function store(page: Page, operation: "read" | "write", database?: Database) {
  return page.evaluate(
    async ([operation, database]) => {
      const team = await window.__kviltaTest!.loadModule("team");
      try {
        return operation === "read" ? await team.readTeamDatabase() : await team.writeTeamDatabase(database!);
      } catch (failure) {
        return (failure as Error).message;
      }
    },
    [operation, database] as const,
  );
}

const club = (id: string) => ({ id, name: `Клуб ${id}`, athletes: [] as [] });

test("two windows from revision 5: the second write fails with the sentence and the first one's data stays", async ({
  page,
}) => {
  await open(page);
  expect(await store(page, "read")).toEqual({ revision: 0, clubs: [] });
  let stored = (await store(page, "read")) as Database;
  while (stored.revision < 5) stored = (await store(page, "write", { ...stored, clubs: [club("base")] })) as Database;

  const second = await page.context().newPage();
  await open(second);
  const held = (await store(second, "read")) as Database;
  expect(held.revision).toBe(5);

  expect(await store(page, "write", { ...stored, clubs: [club("first")] })).toEqual({
    revision: 6,
    clubs: [club("first")],
  });
  expect(await store(second, "write", { ...held, clubs: [club("second")] })).toBe(
    "База изменилась в другом окне. Откройте раздел заново.",
  );
  expect(await store(second, "read")).toEqual({ revision: 6, clubs: [club("first")] });

  await second.reload();
  await waitForEditor(second);
  expect(await store(second, "read")).toEqual({ revision: 6, clubs: [club("first")] });
});

test("a database stored at version 1 reads whole, and a copy still opening version 1 is refused after", async ({
  page,
}) => {
  await open(page);
  const swim = { meet: "Кубок", city: "Тула", start: "2025-01-10", date: "2025-01-10", course: "SCM" };
  const old = {
    revision: 3,
    clubs: [
      { ...club("old"), athletes: [{ id: "a", lastName: "Иванова", swims: [swim, { ...swim, time: "00:31.20" }] }] },
    ],
  };
  // Opens the database at version 1 as an older copy does; puts `record` when given, else reads.
  const olderCopy = (record?: typeof old) =>
    page.evaluate(
      (record) =>
        new Promise((resolve) => {
          const request = indexedDB.open("lenex-team", 1);
          request.onupgradeneeded = () => request.result.createObjectStore("team");
          request.onerror = () => resolve(request.error!.name);
          request.onsuccess = () => {
            const transaction = request.result.transaction("team", "readwrite");
            const done = record ? transaction.objectStore("team").put(record, "current") : null;
            transaction.oncomplete = () => resolve(done ? "stored" : "opened");
            request.result.close();
          };
        }),
      record,
    );
  expect(await olderCopy(old)).toBe("stored");
  expect(await store(page, "read")).toEqual(old);
  expect(await olderCopy()).toBe("VersionError");
  expect(await store(page, "write", old as unknown as Database)).toEqual({ ...old, revision: 4 });
  expect(await store(page, "read")).toEqual({ ...old, revision: 4 });
});
