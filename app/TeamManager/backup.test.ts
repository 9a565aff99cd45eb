// The copy of the base: an exact round trip, and every kind of file that is not a good copy refused
// with its sentence; the reminder to make one.
import { describe, expect, it } from "vitest";
import {
  backupBytes,
  backupReminder,
  damagedText,
  foreignText,
  newerText,
  readBackup,
  restoredDatabase,
  restorePrompt,
} from "./backup.ts";
import type { TeamDatabase } from "./store.ts";
import { testAthlete, testClub, testSwim } from "./testRecords.ts";

const database: TeamDatabase = {
  revision: 12,
  backupAt: "2026-11-01T08:00:00.000Z",
  clubs: [
    testClub({
      code: "DLF",
      athletes: [
        testAthlete({
          id: "a1",
          namePrefix: "Ёлкин",
          license: "КМС",
          swims: [testSwim(), testSwim({ time: "NT", status: "DSQ" })],
        }),
        testAthlete({ id: "a2", lastName: 'O\'Брайен "Ли"', firstName: "Ян\u00a0\u2028", swims: [] }),
        testAthlete({ id: "a3" }),
      ],
    }),
    testClub({ id: "c2", name: "Волна", athletes: [] }),
  ],
  standards: [
    {
      id: "s1",
      file: "нормативы.lxf",
      importedAt: "2026-09-01T00:00:00.000Z",
      lists: [
        {
          id: "7",
          name: "Норматив I разряд",
          code: "I",
          course: "SCM",
          gender: "F",
          type: "MINIMUM",
          minAge: 9,
          standards: [{ distance: 50, stroke: "FLY", relayCount: 1, time: "00:00:30.95" }],
        },
      ],
    },
  ],
};

const gzip = async (content: string | Uint8Array<ArrayBuffer>) =>
  new Uint8Array(
    await new Response(new Blob([content]).stream().pipeThrough(new CompressionStream("gzip"))).arrayBuffer(),
  );
const fileOf = (fields: Record<string, unknown>) =>
  JSON.stringify({ format: "kvilta-team", version: 1, savedAt: "2026-12-18T10:00:00.000Z", database, ...fields });

describe("the copy of the base", () => {
  it("round-trips exactly, and a restore keeps the revision held now", async () => {
    const bytes = await backupBytes(database, "2026-12-18T10:00:00.000Z");
    expect([bytes[0], bytes[1]]).toEqual([0x1f, 0x8b]);
    const copy = await readBackup(bytes);
    expect(copy).toStrictEqual({ format: "kvilta-team", version: 1, savedAt: "2026-12-18T10:00:00.000Z", database });
    expect(restoredDatabase(copy, { revision: 3, clubs: [] })).toStrictEqual({ ...database, revision: 3 });
    expect(restorePrompt(copy).body).toBe(
      "Копия от 18.12.2026: 2 клуба, 3 спортсмена, 2 результата. Всё, что сейчас в базе команды, будет заменено.",
    );
  });

  it("reads a record stored before rank lists and copies", async () => {
    const old = { revision: 2, clubs: [testClub({ athletes: [testAthlete()] })] };
    expect((await readBackup(await gzip(fileOf({ database: old })))).database).toStrictEqual(old);
  });

  it.each([
    ["an empty file", async () => new Uint8Array(), foreignText],
    ["a LENEX archive", async () => new Uint8Array([0x50, 0x4b, 3, 4, 0, 0]), foreignText],
    ["plain JSON, not compressed", async () => new TextEncoder().encode(fileOf({})), foreignText],
    ["a cut-off copy", async () => (await gzip(fileOf({}))).slice(0, 60), damagedText],
    ["compressed text that is not JSON", () => gzip("{ not json"), damagedText],
    ["compressed bytes that are not UTF-8", () => gzip(new Uint8Array([0x7b, 0xff, 0x7d])), damagedText],
    ["another program's JSON", () => gzip(JSON.stringify({ clubs: [] })), foreignText],
    ["another format's name", () => gzip(fileOf({ format: "kvilta-draft" })), foreignText],
    ["a newer version", () => gzip(fileOf({ version: 2 })), newerText],
    ["version 0", () => gzip(fileOf({ version: 0 })), damagedText],
    ["no database", () => gzip(fileOf({ database: undefined })), damagedText],
    ["clubs that are not a list", () => gzip(fileOf({ database: { revision: 1, clubs: {} } })), damagedText],
    ["a negative revision", () => gzip(fileOf({ database: { ...database, revision: -1 } })), damagedText],
    [
      "an athlete without a name",
      () => gzip(fileOf({ database: { revision: 1, clubs: [testClub({ athletes: [{ id: "x" } as never] })] } })),
      damagedText,
    ],
    [
      "a swim whose time is a number",
      () =>
        gzip(
          fileOf({
            database: {
              revision: 1,
              clubs: [testClub({ athletes: [testAthlete({ swims: [{ ...testSwim(), time: 34.21 } as never] })] })],
            },
          }),
        ),
      damagedText,
    ],
    ["rank lists that are not a list", () => gzip(fileOf({ database: { ...database, standards: {} } })), damagedText],
  ])("refuses %s", async (_, bytes, sentence) => {
    await expect(readBackup(await bytes())).rejects.toThrow(sentence);
  });
});

describe("the reminder to make a copy", () => {
  const now = new Date("2026-12-18T12:00:00Z");
  const withCopy = (backupAt?: string): TeamDatabase => ({ ...database, backupAt });
  it.each([
    [
      "no copy yet",
      withCopy(undefined),
      "Копия базы ещё не сохранялась. Сохраните её, чтобы не потерять результаты сезона.",
    ],
    ["a copy of 10 days", withCopy("2026-12-08T12:00:00Z"), ""],
    ["a copy of exactly 30 days", withCopy("2026-11-18T12:00:00Z"), ""],
    [
      "a copy of 31 days",
      withCopy("2026-11-17T12:00:00Z"),
      "Последняя копия базы сохранена 17.11.2026, больше 30 дней назад.",
    ],
    ["an empty base", { revision: 0, clubs: [] }, ""],
  ])("%s", (_, base, text) => {
    expect(backupReminder(base, now)).toBe(text);
  });
});
