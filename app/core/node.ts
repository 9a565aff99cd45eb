// The core's face for Node (tests, scripts): the same functions as index.ts, with the module
// read from lenex-core.wasm beside the bundle (build/wasm/lenex-core.mjs) and `openLenexFile`
// taking {name, bytes}.
import { readFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import createLenexModule from "../../build/wasm/lenex-core.js";
import { attachModule, coreFunctions, openLenexBytes, openTimeStandardsBytes, type LenexModule } from "./face";
import type { Meet, ReadMode, TimeStandardList } from "./model";

export { LenexError } from "./error";
export type * from "./model";

/** A file as Node scripts hold it: its name and its bytes. */
export interface NamedBytes {
  name: string;
  bytes: Uint8Array;
}

function openLenexFile(file: NamedBytes, mode: ReadMode): Promise<Meet> {
  return openLenexBytes(file.name, file.bytes.length, () => file.bytes, mode);
}

function openTimeStandardsFile(file: NamedBytes): Promise<TimeStandardList[]> {
  return openTimeStandardsBytes(file.name, file.bytes.length, () => file.bytes);
}

const core = { ...coreFunctions, openLenexFile, openTimeStandardsFile };
export type Core = typeof core;

let loading: Promise<Core> | undefined;

export function loadCore(): Promise<Core> {
  loading ??= (async () => {
    // The glue predates Node's fetch: hand it the module's bytes.
    const wasmBinary = await readFile(join(dirname(fileURLToPath(import.meta.url)), "lenex-core.wasm"));
    attachModule((await createLenexModule({ wasmBinary })) as LenexModule);
    return core;
  })();
  return loading;
}
