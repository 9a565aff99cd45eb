// The browser entry of the face: one load, and a chosen file read only after its name and size pass.
import { readFileSync } from "node:fs";
import { describe, expect, it, vi } from "vitest";

// Node has no server for the module's address: the glue gets the module's bytes instead.
vi.mock("../../build/wasm/lenex-core.js", async (importOriginal) => {
  const glue = await importOriginal<typeof import("../../build/wasm/lenex-core.js")>();
  const wasmBinary = readFileSync(new URL("../../build/wasm/lenex-core.wasm", import.meta.url));
  return { default: (options: object) => glue.default({ ...options, wasmBinary }) };
});

const { LenexError, loadCore, normalizeEntryTime, openLenexFile } = await import("./index");

describe("the browser entry", () => {
  it("loads once and then answers synchronously", async () => {
    const first = loadCore();
    expect(loadCore()).toBe(first);
    const core = await first;
    expect(core.openLenexFile).toBe(openLenexFile);
    expect(normalizeEntryTime("1:2:3")).toBe("01:02:03.00");
  });

  it.each([
    ["meet.txt", 10, "Выберите файл .lef, .xml или .lxf."],
    ["meet.lef", 52428801, "LENEX-файл слишком большой."],
    ["meet.lxf", 15728641, "LENEX-файл слишком большой."],
  ])("refuses %s of %d bytes before reading it", async (name, size, sentence) => {
    await loadCore();
    const arrayBuffer = vi.fn();
    const opening = openLenexFile({ name, size, arrayBuffer } as unknown as File, "entries");
    await expect(opening).rejects.toBeInstanceOf(LenexError);
    await expect(opening).rejects.toMatchObject({ message: sentence });
    expect(arrayBuffer).not.toHaveBeenCalled();
  });

  it("opens a chosen file", async () => {
    await loadCore();
    const text = readFileSync(new URL("./testdata/minimal.lef", import.meta.url));
    const meet = await openLenexFile(new File([text], "minimal.lef"), "entries");
    expect(meet.events.map((event) => event.id)).toEqual(["7"]);
    expect(meet.sourceXml).toBe(text.toString("utf8"));
  });
});
