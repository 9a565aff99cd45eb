// Time standards through the Node face against the real module: the invitation's rank lists cross
// once per meet, and each question answers as the core decides it.
import { existsSync, readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { loadCore, type Athlete, type Meet } from "../../build/wasm/lenex-core.mjs";

const core = await loadCore();
const fixtures = ["../../../shared/fixtures/lenex/", "../../../../shared/fixtures/lenex/"]
  .map((path) => new URL(path, import.meta.url))
  .find((url) => existsSync(url))!;
const invite = await core.openLenexFile(
  { name: "mytishchi-invite.lxf", bytes: readFileSync(new URL("mytishchi-invite.lxf", fixtures)) },
  "entries",
);
const fly = invite.events.find((event) => event.id === "1060")!; // 50 m butterfly, girls
const girl: Athlete = {
  id: "1",
  firstName: "Анна",
  lastName: "Иванова",
  birthDate: "2012-05-06",
  gender: "F",
  entries: [],
};
const marks = (meet: Meet, athlete: Athlete, time: string) =>
  core
    .timeStandardsFor(meet, athlete, fly, time)
    .map((s) => `${s.label}${s.met ? "+" : "-"}`)
    .join(" ");

describe("timeStandardsFor", () => {
  it("gives the rank lists of the real invitation, fastest first", () => {
    const ranks = core.timeStandardsFor(invite, girl, fly, "00:28.00");
    expect(ranks.map((s) => s.label)).toEqual(["мс", "кмс", "I", "II", "III", "Iюн", "IIюн", "IIIюн"]);
    expect(ranks[0]).toEqual({
      listId: "2854",
      label: "мс",
      type: "MINIMUM",
      time: "00:00:27.30",
      hundredths: 2730,
      met: false,
    });
    expect(ranks[1]).toMatchObject({ label: "кмс", time: "00:00:28.45", met: true });
  });

  it.each([
    ["a time equal to МС", girl, "27.30", "мс+ кмс+ I+ II+ III+ Iюн+ IIюн+ IIIюн+"],
    ["no time", girl, "NT", "мс- кмс- I- II- III- Iюн- IIюн- IIIюн-"],
    ["text being typed", girl, "28,", "мс- кмс- I- II- III- Iюн- IIюн- IIIюн-"],
    ["an eight-year-old", { ...girl, birthDate: "2018-01-01" }, "00:45.00", "Iюн- IIюн+ IIIюн+"],
    ["a boy on the girls' lists", { ...girl, gender: "M" }, "00:28.00", ""],
  ])("answers for %s", (_case, athlete, time, expected) => {
    expect(marks(invite, athlete, time)).toBe(expected);
  });

  it("shares one frozen answer between calls asking the same", () => {
    const first = core.timeStandardsFor(invite, girl, fly, "00:29.00");
    expect(core.timeStandardsFor(invite, { ...girl }, { ...fly }, "00:29.00")).toBe(first);
    expect(Object.isFrozen(first) && Object.isFrozen(first[0])).toBe(true);
    expect(core.timeStandardsFor(invite, { ...girl, birthDate: "2016-01-01" }, fly, "00:29.00")).not.toBe(first);
  });

  it("follows the meet to its next lists and course", () => {
    expect(marks({ ...invite, course: "LCM" }, girl, "00:28.00")).toBe("");
    const single = { ...invite, timeStandardLists: invite.timeStandardLists!.filter((list) => list.id === "2851") };
    expect(marks(single, girl, "00:28.00")).toBe("кмс+");
    // A stored draft's list as typed: the module reads its times.
    const typed = single.timeStandardLists!.map((list) => ({
      ...list,
      standards: list.standards.map((standard) => ({ ...standard, time: standard.time.replace("00:00:", "") })),
    }));
    expect(core.timeStandardsFor({ ...invite, timeStandardLists: typed }, girl, fly, "28.45")).toEqual([
      { listId: "2851", label: "кмс", type: "MINIMUM", time: "00:00:28.45", hundredths: 2845, met: true },
    ]);
    expect(marks(invite, girl, "00:28.00")).toBe("мс- кмс+ I+ II+ III+ Iюн+ IIюн+ IIIюн+");
  });

  it("answers nothing without references or lists", () => {
    expect(core.timeStandardsFor(invite, girl, { ...fly, timeStandardRefs: undefined }, "00:28.00")).toEqual([]);
    expect(core.timeStandardsFor({ ...invite, timeStandardLists: undefined }, girl, fly, "00:28.00")).toEqual([]);
  });

  it("passes the meet's reckoning failure through where an age is needed", () => {
    const lower = { ...invite, sourceXml: invite.sourceXml!.replace('type="YEAR"', 'type="year"') };
    expect(() => core.timeStandardsFor(lower, girl, fly, "00:28.00")).toThrow(
      "Способ расчёта возраста year требует отдельной проверки правил соревнований.",
    );
  });
});
