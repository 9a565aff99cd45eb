// @vitest-environment jsdom
// The real results and entries files through the core's Node face: the merge, and the section's
// own file loading with a file the reader refuses.
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { existsSync, readFileSync } from "node:fs";
import { afterEach, describe, expect, it, vi } from "vitest";
import { loadCore } from "../../build/wasm/lenex-core.mjs";
import type { Meet, SwimRecord } from "../core/index.ts";
import { bestSwims } from "../draft/bestTimes.ts";
import { importRows, mergeImportIntoTeam } from "./importing.ts";
import { TeamSection } from "./index.tsx";
import { emptyTeamDatabase, type TeamDatabase } from "./store.ts";

const core = await loadCore();
// The section reads its files through the browser's face; here the Node face stands in for it.
vi.mock("../core/index.ts", async () => {
  const node = await (await import("../../build/wasm/lenex-core.mjs")).loadCore();
  return {
    openLenexFile: async (file: File, mode: "results") => {
      // jsdom's files have no arrayBuffer(); its FileReader reads them.
      const bytes = await new Promise<ArrayBuffer>((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result as ArrayBuffer);
        reader.readAsArrayBuffer(file);
      });
      return node.openLenexFile({ name: file.name, bytes: new Uint8Array(bytes) }, mode);
    },
    checkDate: node.checkDate,
    LenexError: (await import("../../build/wasm/lenex-core.mjs")).LenexError,
  };
});

const fixtures = ["../../../shared/fixtures/lenex/", "../../../../shared/fixtures/lenex/"]
  .map((path) => new URL(path, import.meta.url))
  .find((url) => existsSync(url))!;
const bytesOf = (name: string) => readFileSync(new URL(name, fixtures));
const read = (name: string): Promise<Meet> => core.openLenexFile({ name, bytes: bytesOf(name) }, "results");

/** Every row of the chosen clubs ticked; all new against an empty database, exact the second time. */
function importAll(meet: Meet, clubIds: string[], database: TeamDatabase): TeamDatabase {
  const rows = importRows(meet, clubIds, database);
  return mergeImportIntoTeam(database, rows, {});
}

/** The fastest valid time of each race kind, straight from the file's swims. */
function fastest(swims: readonly SwimRecord[]): Record<string, string> {
  const best: Record<string, string> = {};
  for (const swim of swims) {
    if (swim.time === "NT" || !["", "OFFICIAL", "EXH"].includes(swim.status)) continue;
    const kind = `${swim.distance} ${swim.stroke} ${swim.course}`;
    const time = swim.time.padStart(10, "0");
    if (!best[kind] || time < best[kind]) best[kind] = time;
  }
  return best;
}

afterEach(cleanup);

describe("the real results file", async () => {
  const meet = await read("example-results.lxf");
  const clubIds = meet.clubs
    .filter((club) => club.athletes.length > 0)
    .slice(0, 12)
    .map((club) => club.id);
  const once = importAll(meet, clubIds, emptyTeamDatabase());
  const cards = once.clubs.flatMap((club) => club.athletes);

  it("fills the cards with the file's swims, and their best times are the file's", () => {
    const fileAthletes = clubIds.flatMap((id) => meet.clubs.find((club) => club.id === id)!.athletes);
    expect(cards).toHaveLength(fileAthletes.length);
    expect(cards.reduce((sum, card) => sum + card.swims!.length, 0)).toBeGreaterThan(50);
    cards.forEach((card, index) => {
      expect(fastest(bestSwims(card.swims!))).toEqual(fastest(fileAthletes[index].swims!));
    });
  });

  it("imported a second time adds nothing", () => {
    const twice = importAll(meet, clubIds, { ...once, revision: 1 });
    expect(twice.clubs).toEqual(once.clubs);
  });
});

it("an entries file gives a roster without swims", async () => {
  const meet = await read("example-entries.lxf");
  const clubIds = meet.clubs.filter((club) => club.athletes.length > 0).map((club) => club.id);
  const roster = importAll(meet, clubIds, emptyTeamDatabase());
  const cards = roster.clubs.flatMap((club) => club.athletes);
  expect([roster.clubs.length, cards.length]).toEqual([150, 865]);
  expect(cards.every((card) => card.swims!.length === 0 && card.entries.length === 0)).toBe(true);
});

describe("a file the reader refuses", () => {
  it.each([
    ["example-records.lxf", "В LENEX отсутствует раздел MEETS/MEET."],
    ["mytishchi-results.lxf", "Некорректный LENEX: спортсмен Плешивдев Никита — отсутствует дата рождения."],
  ])("%s shows its sentence in the error line and changes nothing", async (name, sentence) => {
    const setDb = vi.fn();
    const setBusy = vi.fn();
    const db = emptyTeamDatabase();
    render(
      <TeamSection
        initial="Результаты"
        db={db}
        setDb={setDb}
        busy={false}
        setBusy={setBusy}
        navigation={{ current: null }}
        onPage={vi.fn()}
        sheet={await read("example-results.lxf")}
        close={vi.fn()}
        add={vi.fn()}
      />,
    );
    fireEvent.change(screen.getByLabelText("Файл LENEX"), { target: { files: [new File([bytesOf(name)], name)] } });
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(sentence));
    expect(setDb).not.toHaveBeenCalled();
    expect(setBusy.mock.calls).toEqual([[true], [false]]);
    expect(document.querySelector("[data-page]")?.getAttribute("data-page")).toBe("results");
  });
});
