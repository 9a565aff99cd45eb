import { describe, expect, it } from "vitest";
import { loadCore } from "../../build/wasm/lenex-core.mjs";
import { demoMeet, lessonDraft } from "./demo.ts";
import { draftKey, emptyDraft, loadDraft, saveDraft } from "./store.ts";

const { eventLabel } = await loadCore();

function storageWith(value: string | null) {
  const items = new Map<string, string>();
  if (value !== null) items.set(draftKey, value);
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, text: string) => void items.set(key, text),
  };
}

const changedDemo = demoMeet();
changedDemo.clubs[0].athletes[0] = { ...changedDemo.clubs[0].athletes[0], firstName: "Ольга" };
const ownDraft = { ...emptyDraft(), name: "Кубок", events: [], clubs: [] };

describe("loading the stored draft", () => {
  const empty = { data: emptyDraft(), isDemo: false };
  it.each([
    ["nothing stored", null, empty],
    ["not JSON", "{data:", empty],
    ["JSON but not an object", "17", empty],
    ["no data", JSON.stringify({ isDemo: false }), empty],
    ["data without events", JSON.stringify({ data: { clubs: [] }, isDemo: false }), empty],
    ["data without clubs", JSON.stringify({ data: { events: [] }, isDemo: false }), empty],
    ["an untouched demo", JSON.stringify({ data: demoMeet(), isDemo: true }), empty],
    ["a changed demo", JSON.stringify({ data: changedDemo, isDemo: true }), { data: changedDemo, isDemo: true }],
    [
      "the demo not marked as demo",
      JSON.stringify({ data: demoMeet(), isDemo: false }),
      { data: demoMeet(), isDemo: false },
    ],
    ["a draft of its own", JSON.stringify({ data: ownDraft, isDemo: false }), { data: ownDraft, isDemo: false }],
  ])("%s", (_, stored, loaded) => {
    expect(loadDraft(storageWith(stored))).toEqual(loaded);
  });

  it("a store that cannot be read gives the empty draft", () => {
    const broken = {
      getItem: () => {
        throw new DOMException("denied", "SecurityError");
      },
    };
    expect(loadDraft(broken)).toEqual({ data: emptyDraft(), isDemo: false });
  });
});

describe("saving the draft", () => {
  it("writes data and isDemo, leaving absent members out, and reads back the same", () => {
    const storage = storageWith("old");
    const draft = {
      ...emptyDraft(),
      sourceXml: undefined,
      clubs: [{ id: "c", name: "Дельфин", nation: undefined, athletes: [] }],
    };
    expect(saveDraft(storage, draft, false)).toBe(true);
    expect(storage.items.get(draftKey)).toBe(
      '{"data":{"name":"","city":"","startDate":"","endDate":"","course":"","sessions":[],"events":[],"clubs":[{"id":"c","name":"Дельфин","athletes":[]}]},"isDemo":false}',
    );
    expect(loadDraft(storage).data.clubs[0]).toEqual({ id: "c", name: "Дельфин", athletes: [] });
  });

  it("keeps the clubs' relay teams", () => {
    const storage = storageWith(null);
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
    const draft = { ...emptyDraft(), clubs: [{ id: "c", name: "Дельфин", athletes: [], relays }] };
    expect(saveDraft(storage, draft, false)).toBe(true);
    expect(loadDraft(storage).data).toEqual(draft);
  });

  it("answers false when the store refuses", () => {
    const full = {
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
    };
    expect(saveDraft(full, emptyDraft(), false)).toBe(false);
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
