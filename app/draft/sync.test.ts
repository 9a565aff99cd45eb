import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it } from "vitest";
import type { Athlete, Meet } from "../core/index.ts";
import { emptyDraft, openDraftStore, type DraftRecord, type DraftStore } from "./store.ts";
import { DraftSync, storeRefusedText, type Channel, type PageDraft } from "./sync.ts";

const person = (id: string, lastName: string, entries: Athlete["entries"] = []): Athlete => ({
  id,
  lastName,
  firstName: "Анна",
  birthDate: "2012-01-01",
  gender: "F",
  entries,
});
const base: Meet = {
  ...emptyDraft(),
  name: "Кубок",
  events: [
    { id: "1", number: "3", name: "50 м вольный стиль", distance: 50, stroke: "FREE", gender: "F", sessionId: "s" },
  ],
  clubs: [{ id: "c", name: "Дельфин", athletes: [person("x", "Соколова", [{ eventId: "1", entryTime: "NT" }])] }],
  sourceXml: "<LENEX/>",
};

let factory: IDBFactory;
beforeEach(() => {
  factory = new IDBFactory();
});

async function until(done: () => boolean | Promise<boolean>) {
  for (let i = 0; i < 400 && !(await done()); i++) await new Promise((r) => setTimeout(r, 5));
  expect(await done()).toBe(true);
}

/** One page: its own connection, its own state, what the sync told it. */
async function page(record: DraftRecord | null, channel: Channel | null = null) {
  const store = await openDraftStore(factory);
  const seen = { notices: [] as string[], refused: 0 };
  let state: PageDraft = {
    draft: record?.data ?? base,
    isDemo: false,
    currentClubId: "c",
    currentAthleteId: "x",
  };
  const sync = new DraftSync(
    store,
    state,
    record,
    {
      adopt: (draft, isDemo, notice) => {
        state = { ...state, draft, isDemo };
        if (notice) seen.notices.push(notice);
      },
      refused: () => void (seen.refused += 1),
    },
    channel,
  );
  return {
    store,
    seen,
    sync,
    get draft() {
      return state.draft;
    },
    change(change: (meet: Meet) => Meet) {
      state = { ...state, draft: change(state.draft) };
      sync.changed(state);
    },
  };
}

const athletesOf = (meet: Meet | undefined) => meet?.clubs[0].athletes.map((a) => a.lastName) ?? [];
const addAthlete = (id: string, lastName: string) => (meet: Meet) => ({
  ...meet,
  clubs: [{ ...meet.clubs[0], athletes: [...meet.clubs[0].athletes, person(id, lastName)] }],
});

async function startingRecord(): Promise<DraftRecord> {
  const first = await page(null);
  await until(async () => (await first.store.read())?.revision === 1);
  first.sync.close();
  return (await first.store.read())!;
}

describe("pages sharing one draft", () => {
  it("a page that stored second applies its change onto the first one's and both are kept", async () => {
    const record = await startingRecord();
    const a = await page(record);
    const b = await page(record);
    // Both store what they start from: the second finds the first's record and takes it.
    await until(async () => (await a.store.read())?.revision === 2);
    await new Promise((r) => setTimeout(r, 50));
    a.change(addAthlete("y", "Петрова"));
    await until(async () => athletesOf((await a.store.read())?.data).includes("Петрова"));
    b.change(addAthlete("z", "Иванова"));
    await until(async () => athletesOf((await a.store.read())?.data).length === 3);
    expect(athletesOf((await a.store.read())!.data)).toEqual(["Соколова", "Петрова", "Иванова"]);
    expect(athletesOf(b.draft)).toEqual(["Соколова", "Петрова", "Иванова"]);
    expect((await a.store.read())!.data.sourceXml).toBe("<LENEX/>");
    expect(b.seen.notices).toEqual([]);
  });

  it("a change whose athlete the other page deleted is dropped with a notice naming it", async () => {
    const record = await startingRecord();
    const a = await page(record);
    const b = await page(record);
    // Both store what they start from: the second finds the first's record and takes it.
    await until(async () => (await a.store.read())?.revision === 2);
    await new Promise((r) => setTimeout(r, 50));
    a.change((meet) => ({ ...meet, clubs: [{ ...meet.clubs[0], athletes: [] }] }));
    await until(async () => athletesOf((await a.store.read())?.data).length === 0);
    b.change((meet) => ({
      ...meet,
      clubs: [
        {
          ...meet.clubs[0],
          athletes: [person("x", "Соколова", [{ eventId: "1", entryTime: "34.20" }]), person("y", "Петрова")],
        },
      ],
    }));
    await until(() => b.seen.notices.length > 0);
    expect(b.seen.notices).toEqual([
      "В другом окне удалили спортсмена «Соколова Анна», поэтому не сохранено: старт «Соколова Анна» на № 3 · 50 м вольный стиль.",
    ]);
    await until(async () => athletesOf((await a.store.read())?.data).length === 1);
    expect(athletesOf((await a.store.read())!.data)).toEqual(["Петрова"]);
  });

  it("a page that hears of a newer revision takes it at once", async () => {
    const record = await startingRecord();
    const [left, right] = [new BroadcastChannel("drafts"), new BroadcastChannel("drafts")];
    const a = await page(record, left);
    const b = await page(record, right);
    a.change(addAthlete("y", "Петрова"));
    await until(() => athletesOf(b.draft).includes("Петрова"));
    left.close();
    right.close();
  });

  it("a refused write is said, and the next change stores the page again", async () => {
    const record = await startingRecord();
    const real = await openDraftStore(factory);
    let refuse = true;
    const flaky: DraftStore = {
      ...real,
      write: (...args) =>
        refuse ? Promise.reject(new DOMException("full", "QuotaExceededError")) : real.write(...args),
    };
    const seen: string[] = [];
    let state: PageDraft = { draft: record.data, isDemo: false, currentClubId: "c", currentAthleteId: "x" };
    const sync = new DraftSync(
      flaky,
      state,
      record,
      { adopt: () => undefined, refused: () => seen.push(storeRefusedText) },
      null,
    );
    await until(() => seen.length === 1);
    refuse = false;
    state = { ...state, draft: addAthlete("y", "Петрова")(state.draft) };
    sync.changed(state);
    await until(async () => athletesOf((await real.read())?.data).includes("Петрова"));
    expect((await real.read())!.revision).toBe(record.revision + 1);
  });
});
