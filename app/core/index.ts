/// <reference types="vite/client" />
// The LENEX core for the interface. `loadCore()` is awaited once before an editor mounts;
// after that every function here is synchronous except `openLenexFile`.
import createLenexModule from "../../build/wasm/lenex-core.js";
import wasmUrl from "../../build/wasm/lenex-core.wasm?url";
import { attachModule, coreFunctions, openLenexBytes, openTimeStandardsBytes, type LenexModule } from "./face";
import type { Meet, ReadMode, TimeStandardList } from "./model";

export { LenexError } from "./error";
export type * from "./model";
export type { ReadAllowance, RelayProblem } from "./face";
export {
  ageOnReckoningDate,
  allowanceSentence,
  buildLxfArchive,
  checkDate,
  checkEligibility,
  decodeLenexBytes,
  decodeTableBytes,
  eventLabel,
  formatTypedDigits,
  normalizeEntryTime,
  readLenex,
  readReport,
  reckoningSettings,
  relayProblems,
  relaySwimmerReason,
  strokeName,
  strokeNames,
  timeStandardsFor,
  toDisplayTime,
  toMinutesForm,
  writeLenex,
} from "./face";

/** Opens a chosen, dropped or launched file; its bytes are read only after the name and size pass. */
export function openLenexFile(file: Blob & { readonly name: string }, mode: ReadMode): Promise<Meet> {
  return openLenexBytes(file.name, file.size, async () => new Uint8Array(await file.arrayBuffer()), mode);
}

/** The time-standard lists of a chosen or dropped file, with or without a meet. */
export function openTimeStandardsFile(file: Blob & { readonly name: string }): Promise<TimeStandardList[]> {
  return openTimeStandardsBytes(file.name, file.size, async () => new Uint8Array(await file.arrayBuffer()));
}

const core = { ...coreFunctions, openLenexFile, openTimeStandardsFile };
export type Core = typeof core;

let loading: Promise<Core> | undefined;

/** Loads and instantiates the module once; every call gives the same promise. */
export function loadCore(): Promise<Core> {
  loading ??= createLenexModule({
    locateFile: (path: string) => (path.endsWith(".wasm") ? wasmUrl : path),
  }).then((module) => {
    attachModule(module as LenexModule);
    return core;
  });
  return loading;
}
