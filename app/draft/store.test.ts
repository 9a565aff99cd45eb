import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it } from "vitest";
import { loadCore } from "../../build/wasm/lenex-core.mjs";
import type { Meet } from "../core/index.ts";
import { demoMeet, lessonDraft } from "./demo.ts";
import {
  draftKey,
  emptyDraft,
  meetPart,
  openDraftStore,
  prepareDraft,
  sheetDraft,
  type DraftRecord,
  type StoredMeet,
} from "./store.ts";

const { eventLabel } = await loadCore();

let factory: IDBFactory;
beforeEach(() => {
  factory = new IDBFactory();
});

function localWith(text: string | null) {
  const items = new Map<string, string>();
  if (text !== null) items.set(draftKey, text);
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    removeItem: (key: string) => void items.delete(key),
  };
}

/** The raw values of the draft database, as another reader would find them. */
async function rawValues(): Promise<Record<string, unknown>> {
  const db = await new Promise<IDBDatabase>((resolve) => {
    const open = factory.open("marlindesk", 1);
    open.onsuccess = () => resolve(open.result);
  });
  const store = db.transaction("draft").objectStore("draft");
  const get = (key: string) =>
    new Promise<unknown>((resolve) => {
      const req = store.get(key);
      req.onsuccess = () => resolve(req.result);
    });
  const values = { record: await get("record"), source: await get("source"), meet: await get("meet") };
  db.close();
  return values;
}

const relays = [
  {
    number: 2,
    name: "Дельфин 2",
    gender: "X",
    ageMin: -1,
    ageMax: 14,
    ageTotalMin: -1,
    ageTotalMax: 50,
    entries: [
      {
        eventId: "4",
        entryTime: "2:10.00",
        status: "EXH" as const,
        ageGroupId: "g",
        positions: [
          { number: 1, athleteId: "a" },
          { number: -1, athleteId: "b" },
        ],
      },
    ],
  },
];
/** An older record: the source document inside the draft, athletes with swims, a relay team. */
const older: { data: Meet; isDemo: boolean } = {
  data: {
    ...emptyDraft(),
    name: "Кубок",
    deadline: "2026-12-01",
    clubs: [
      {
        id: "c",
        name: "Дельфин",
        athletes: [
          {
            id: "a",
            lastName: "Соколова",
            firstName: "Анна",
            birthDate: "2014-07-12",
            gender: "F",
            entries: [{ eventId: "1", entryTime: "00:41.50", special: null }],
            teamId: "t1",
          },
        ],
        relays,
      },
    ],
    sourceXml: '<?xml version="1.0"?><LENEX version="3.0"/>',
  },
  isDemo: false,
};

describe("what the sheet starts from", () => {
  const record = (data: unknown, isDemo = false) => ({ revision: 1, data, isDemo }) as DraftRecord;
  const empty = { data: emptyDraft(), isDemo: false };
  const changedDemo = demoMeet();
  changedDemo.clubs[0].athletes[0] = { ...changedDemo.clubs[0].athletes[0], firstName: "Ольга" };
  it.each([
    ["nothing stored", null, empty],
    ["data without events", record({ clubs: [] }), empty],
    ["data without clubs", record({ events: [] }), empty],
    ["an untouched demo", record(demoMeet(), true), empty],
    ["a changed demo", record(changedDemo, true), record(changedDemo, true)],
    ["the demo not marked as demo", record(demoMeet()), record(demoMeet())],
  ])("%s", (_, stored, expected) => {
    expect(sheetDraft(stored)).toEqual(expected);
  });
});

describe("the draft store", () => {
  it("keeps the rest of the meet and the source document under their own keys, the record small", async () => {
    const store = await openDraftStore(factory);
    const meet = meetPart(older.data, "m1");
    const record: DraftRecord = {
      ...older,
      revision: 0,
      currentClubId: "c",
      currentAthleteId: "",
      sourceId: "s1",
      meetId: "m1",
    };
    expect(await store.write(record, 0, { source: { id: "s1", text: older.data.sourceXml! }, meet })).toBe("stored");
    const values = (await rawValues()) as { record: unknown; source: unknown; meet: StoredMeet };
    expect(values.record).toEqual({
      revision: 1,
      clubs: older.data.clubs,
      isDemo: false,
      currentClubId: "c",
      source: "s1",
      meet: "m1",
    });
    expect(values.source).toEqual({ id: "s1", text: older.data.sourceXml });
    expect(values.meet.meet.sourceXml).toBeUndefined();
    expect(await store.read()).toEqual({ ...record, revision: 1, currentAthleteId: undefined });
    // A write of the clubs alone keeps the parts.
    const changed = { ...record, revision: 1, data: { ...record.data, clubs: [] } };
    expect(await store.write(changed, 1)).toBe("stored");
    expect(await store.read()).toEqual({ ...changed, revision: 2, currentAthleteId: undefined });
    store.close();
  });

  it("never stores over a revision other than the one named", async () => {
    const store = await openDraftStore(factory);
    const first: DraftRecord = { revision: 0, data: { ...emptyDraft(), name: "Первый" }, isDemo: false, meetId: "m" };
    expect(await store.write(first, 0, { meet: meetPart(first.data, "m") })).toBe("stored");
    expect(await store.write({ ...first, data: { ...emptyDraft(), name: "Старый" } }, 0)).toBe("conflict");
    expect((await store.read())?.data.name).toBe("Первый");
    store.close();
  });
});

describe("moving an older record", () => {
  it("keeps its data exactly and then removes it from local storage", async () => {
    const local = localWith(JSON.stringify(older));
    const prepared = await prepareDraft(factory, local);
    expect(prepared.record).toMatchObject({ revision: 1, ...older });
    expect(local.items.has(draftKey)).toBe(false);
    prepared.store?.close();
    const again = await prepareDraft(factory, localWith(null));
    expect(again.record?.data).toEqual(older.data);
    expect(again.record?.isDemo).toBe(false);
    again.store?.close();
  });

  it("leaves the older record as it was when the move fails", async () => {
    const text = JSON.stringify(older);
    const local = localWith(text);
    const store = await openDraftStore(factory);
    const failing = { ...store, write: () => Promise.reject(new DOMException("full", "QuotaExceededError")) };
    // The store opens and reads nothing, then refuses the write.
    const prepared = await prepareDraft(factory, local, async () => failing);
    expect(local.items.get(draftKey)).toBe(text);
    expect(prepared.record?.data).toEqual(older.data);
    store.close();
  });

  it("moves nothing that is not a draft", async () => {
    const local = localWith(JSON.stringify({ data: { clubs: [] }, isDemo: false }));
    expect((await prepareDraft(factory, local)).record).toBeNull();
    expect(local.items.has(draftKey)).toBe(true);
  });
});

describe("demo meet", () => {
  it("names its events as the core labels them", () => {
    for (const event of demoMeet().events) expect(event.name).toBe(eventLabel(event.distance, event.stroke, 1));
  });

  it("has twelve events, girls first, over two sessions", () => {
    const { events } = demoMeet();
    expect(events.map((e) => `${e.id}${e.gender}${e.sessionId.slice(-1)}`).join(" ")).toBe(
      "1F1 2M1 3F1 4M1 5F1 6M1 7F2 8M2 9F2 10M2 11F2 12M2",
    );
  });

  it("is built afresh each time, and the lesson draft leaves it alone", () => {
    const lesson = lessonDraft();
    expect(lesson.name).toBe("Кубок «Дельфина»");
    expect(lesson.clubs[0].athletes[0].entries.map((e) => e.eventId)).toEqual(["3", "7", "11"]);
    expect(demoMeet().clubs[0].athletes[0].entries.map((e) => e.eventId)).toEqual(["1", "3", "7", "11"]);
    expect(demoMeet()).not.toBe(demoMeet());
  });
});
