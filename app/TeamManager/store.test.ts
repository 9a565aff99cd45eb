import { IDBFactory, IDBObjectStore } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Club } from "../core/index.ts";
import { conflictText, readTeamDatabase, writeTeamDatabase, type TeamDatabase } from "./store.ts";
import { testAthlete, testClub, testSwim } from "./testRecords.ts";

/** A club whose one athlete has two swims, so every write packs some. */
const club = (id: string): Club =>
  testClub({
    id,
    name: `Клуб ${id}`,
    athletes: [testAthlete({ id: `${id}-1`, swims: [testSwim(), testSwim({ meet: id, distance: 100 })] })],
  });

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

afterEach(() => {
  vi.restoreAllMocks();
});

/** Stores `revision` by writing up to it from nothing. */
async function storeRevision(revision: number, clubs: Club[]): Promise<TeamDatabase> {
  let stored: TeamDatabase = { revision: 0, clubs };
  while (stored.revision < revision) stored = await writeTeamDatabase(stored);
  return stored;
}

/** The database can be deleted at once only when no connection is left open. */
function deleteWithoutBlocking(): Promise<boolean> {
  return new Promise((resolve) => {
    const request = indexedDB.deleteDatabase("lenex-team");
    request.onblocked = () => resolve(false);
    request.onsuccess = () => resolve(true);
  });
}

describe("readTeamDatabase and writeTeamDatabase", () => {
  it("reads nothing stored as revision 0 and stores the first write as revision 1", async () => {
    expect(await readTeamDatabase()).toEqual({ revision: 0, clubs: [] });
    const given: TeamDatabase = { revision: 0, clubs: [club("a")] };
    const stored = await writeTeamDatabase(given);
    expect(stored).toEqual({ revision: 1, clubs: [club("a")] });
    expect(given.revision).toBe(0);
    expect(await readTeamDatabase()).toEqual(stored);
  });

  it("lets exactly one of two writers from the same revision succeed", async () => {
    const base = await storeRevision(5, [club("base")]);
    const outcomes = await Promise.allSettled([
      writeTeamDatabase({ ...base, clubs: [club("first")] }),
      writeTeamDatabase({ ...base, clubs: [club("second")] }),
    ]);
    const won = outcomes.filter((outcome) => outcome.status === "fulfilled");
    const lost = outcomes.filter((outcome) => outcome.status === "rejected");
    expect(won).toHaveLength(1);
    expect(lost).toHaveLength(1);
    expect(lost[0].reason).toMatchObject({ message: conflictText });
    expect(await readTeamDatabase()).toEqual(won[0].value);
    expect(won[0].value.revision).toBe(6);
  });

  it.each([
    ["an older", 4],
    ["a newer", 6],
  ])("refuses a write from %s revision and stores nothing", async (_case, revision) => {
    const stored = await storeRevision(5, [club("kept")]);
    await expect(writeTeamDatabase({ revision, clubs: [club("lost")] })).rejects.toMatchObject({
      message: conflictText,
    });
    expect(await readTeamDatabase()).toEqual(stored);
  });

  it("passes the store's own error through and stores nothing when the put fails", async () => {
    const stored = await storeRevision(1, [club("kept")]);
    const unstorable = { ...club("lost"), athletes: [() => undefined] } as unknown as Club;
    const writing = writeTeamDatabase({ revision: 1, clubs: [unstorable] });
    await expect(writing).rejects.toMatchObject({ name: "DataCloneError" });
    await expect(writing).rejects.toHaveProperty("message", expect.stringMatching(/./));
    expect(await readTeamDatabase()).toEqual(stored);
  });

  it("fails with the transaction's error when the store aborts the write", async () => {
    const stored = await storeRevision(2, [club("kept")]);
    const quota = new DOMException("", "QuotaExceededError");
    vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(() => {
      throw quota;
    });
    await expect(writeTeamDatabase({ ...stored, clubs: [] })).rejects.toBe(quota);
    vi.restoreAllMocks();
    expect(await readTeamDatabase()).toEqual(stored);
  });

  it("fails with the store's error when the database cannot be opened", async () => {
    const refused = new DOMException("Доступ к хранилищу запрещён.", "UnknownError");
    vi.spyOn(indexedDB, "open").mockImplementation(() => {
      throw refused;
    });
    await expect(readTeamDatabase()).rejects.toBe(refused);
    await expect(writeTeamDatabase({ revision: 0, clubs: [] })).rejects.toBe(refused);
  });

  it("closes the database after every read and write, also after a refused one", async () => {
    await readTeamDatabase();
    await writeTeamDatabase({ revision: 0, clubs: [] });
    await writeTeamDatabase({ revision: 0, clubs: [] }).catch(() => undefined);
    expect(await deleteWithoutBlocking()).toBe(true);
  });
});

/** Runs `work` on the store through a connection of the given version and closes it. */
function raw<T>(version: number, work: (store: IDBObjectStore) => IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open("lenex-team", version);
    open.onupgradeneeded = () => open.result.createObjectStore("team");
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const request = work(open.result.transaction("team", "readwrite").objectStore("team"));
      request.transaction!.oncomplete = () => {
        open.result.close();
        resolve(request.result);
      };
      request.transaction!.onabort = () => {
        open.result.close();
        reject(request.transaction!.error);
      };
    };
  });
}

describe("the stored shape", () => {
  it("gives back every athlete and swim as written, whatever fields they hold", async () => {
    const odd = { ...testSwim(), extra: { note: "x" }, time: undefined } as unknown as ReturnType<typeof testSwim>;
    const { status: _status, ...noStatus } = testSwim({ time: "01:02.03" });
    const athletes = [
      testAthlete({ id: "by-hand" }),
      testAthlete({ id: "empty", swims: [] }),
      testAthlete({ id: "mixed", swims: [testSwim({ distance: 200 }), odd, noStatus as ReturnType<typeof testSwim>] }),
      testAthlete({ id: "same", swims: [testSwim(), testSwim()] }),
    ];
    const database: TeamDatabase = {
      revision: 0,
      clubs: [testClub({ athletes }), testClub({ id: "none" }), club("b")],
    };
    await writeTeamDatabase(database);
    expect(await readTeamDatabase()).toStrictEqual({ ...database, revision: 1 });
  });

  it("keeps swims apart from the roster: no athlete of the stored roster holds its swims", async () => {
    await storeRevision(1, [club("a"), club("b")]);
    const stored = await raw(2, (store) => store.get("current"));
    expect(
      stored.clubs.flatMap((stored: Club) => stored.athletes).map((athlete: object) => "swims" in athlete),
    ).toEqual([false, false]);
  });

  it("gives back a field of thousands of distinct values, some swims lacking it", async () => {
    // Repeated times first, so the field starts as a list of distinct values and leaves it later.
    const swims = Array.from({ length: 3000 }, (_, index) => {
      const { time: _time, ...swim } = testSwim({ time: String(index < 100 ? index % 3 : index) });
      return index % 7 === 0 ? swim : { ...swim, time: String(index < 100 ? index % 3 : index) };
    }) as ReturnType<typeof testSwim>[];
    const database: TeamDatabase = {
      revision: 0,
      clubs: [testClub({ athletes: [testAthlete({ swims }), testAthlete({ id: "b", swims: [testSwim()] })] })],
    };
    await writeTeamDatabase(database);
    expect(await readTeamDatabase()).toStrictEqual({ ...database, revision: 1 });
  });

  it("reads a record stored at version 1, packs it once and keeps its revision for the compare", async () => {
    const old: TeamDatabase = {
      revision: 7,
      clubs: [club("old"), testClub({ id: "hand", athletes: [testAthlete()] })],
    };
    await raw(1, (store) => store.put(old, "current"));
    expect(await readTeamDatabase()).toStrictEqual(old);
    expect(await raw(2, (store) => store.get("current"))).toMatchObject({ revision: 7 });
    expect(await raw(2, (store) => store.get("swims"))).toMatchObject({ columns: expect.any(Array) });
    await expect(writeTeamDatabase({ ...old, revision: 6 })).rejects.toMatchObject({ message: conflictText });
    expect(await writeTeamDatabase({ ...old, clubs: [club("new")] })).toMatchObject({ revision: 8 });
    expect(await readTeamDatabase()).toStrictEqual({ revision: 8, clubs: [club("new")] });
  });

  it("refuses a copy that still opens version 1 once the record is packed", async () => {
    await storeRevision(1, [club("a")]);
    await expect(raw(1, (store) => store.get("current"))).rejects.toMatchObject({ name: "VersionError" });
  });

  it("keeps version 1 and its record when packing it fails", async () => {
    const old: TeamDatabase = { revision: 3, clubs: [club("old")] };
    await raw(1, (store) => store.put(old, "current"));
    const quota = new DOMException("", "QuotaExceededError");
    vi.spyOn(IDBObjectStore.prototype, "put").mockImplementation(() => {
      throw quota;
    });
    // The failed put aborts the upgrade: the read fails with that abort, which the section shows as
    // its failure to load, and nothing of version 1 is lost.
    await expect(readTeamDatabase()).rejects.toMatchObject({ name: "AbortError" });
    vi.restoreAllMocks();
    expect(await raw(1, (store) => store.get("current"))).toStrictEqual(old);
  });
});
