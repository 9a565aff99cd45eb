// Every shared real file in every mode through the WebAssembly module, as the native reader
// gives them: what it holds, or the sentence it is refused with, and what the read allowed.
import { existsSync, readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { LenexError, loadCore, type Meet, type ReadMode } from "../../build/wasm/lenex-core.mjs";

const core = await loadCore();
const fixtures = ["../../../shared/fixtures/lenex/", "../../../../shared/fixtures/lenex/"]
  .map((path) => new URL(path, import.meta.url))
  .find((url) => existsSync(url))!;

/** Clubs, athletes, entries, swims; then the report's sentence. */
function summary(meet: Meet): string {
  const athletes = meet.clubs.flatMap((club) => club.athletes);
  const entries = athletes.reduce((sum, athlete) => sum + athlete.entries.length, 0);
  const swims = athletes.reduce((sum, athlete) => sum + (athlete.swims?.length ?? 0), 0);
  const sentence = core.allowanceSentence(core.readReport(meet));
  return `${meet.clubs.length} ${athletes.length} ${entries} ${swims}${sentence ? ` ${sentence}` : ""}`;
}

async function outcome(name: string, mode: ReadMode): Promise<string> {
  try {
    return summary(await core.openLenexFile({ name, bytes: readFileSync(new URL(name, fixtures)) }, mode));
  } catch (error) {
    if (error instanceof LenexError) return error.message;
    throw error;
  }
}

const noMeet = "В LENEX отсутствует раздел MEETS/MEET.";
const dns = "Прочитано с поправками: 23 заявки со статусом DNS.";
const mytishchiEntries =
  "36 121 314 0 Прочитано с поправками: 8 заявок со статусом DNS, 7 спортсменов без даты рождения, " +
  "2 спортсмена без имени или фамилии, 7 этапов эстафеты со спортсменами других клубов пропущено.";
const noBirthDate = "Прочитано с поправками: 5 спортсменов без даты рождения.";

describe("the shared real files", () => {
  it.each([
    ["example-entries.lxf", `150 865 3088 0 ${dns}`, "150 865 0 0", `150 865 3088 0 ${dns}`],
    ["example-startlist.lxf", `150 865 3088 0 ${dns}`, "150 865 0 0", `150 865 3088 0 ${dns}`],
    ["example-results.lxf", "150 865 0 0", "150 865 0 3088", "150 865 0 3088"],
    ["example-records.lxf", noMeet, noMeet, noMeet],
    ["mytishchi-standards.lxf", noMeet, noMeet, noMeet],
    ["mytishchi-invite.lxf", "0 0 0 0", "0 0 0 0", "0 0 0 0"],
    [
      "mytishchi-entries.lxf",
      mytishchiEntries,
      mytishchiEntries.replace(
        "314 0 Прочитано с поправками: 8 заявок со статусом DNS,",
        "0 0 Прочитано с поправками:",
      ),
      mytishchiEntries,
    ],
    [
      "mytishchi-results.lxf",
      `36 119 0 0 ${noBirthDate}`,
      `36 119 0 314 ${noBirthDate}`,
      `36 119 0 314 ${noBirthDate}`,
    ],
  ])("%s reads in entries, results and auto mode as natively", async (name, entries, results, automatic) => {
    expect([await outcome(name, "entries"), await outcome(name, "results"), await outcome(name, "auto")]).toEqual([
      entries,
      results,
      automatic,
    ]);
  });
});
