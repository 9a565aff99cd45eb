// Builds the page once per process; the end-to-end test and the benchmark both call it.
import { fileURLToPath } from "node:url";
import { build } from "vite";

let building;

export function buildSheetPieces() {
  building ??= build({ configFile: fileURLToPath(new URL("./vite.config.ts", import.meta.url)) });
  return building;
}
