#!/usr/bin/env node
// Writes NAME.br (Brotli, best quality) and NAME.gz (gzip, best level) beside every text file and
// WebAssembly module of built sites, for servers that send the copy a browser accepts
// (scripts/serve.mjs does):
//   node scripts/compress.mjs DIR...
import { readdir, readFile, writeFile } from "node:fs/promises";
import { extname, join } from "node:path";
import { promisify } from "node:util";
import { brotliCompress, constants, gzip } from "node:zlib";

const compressible = new Set([
  ".html",
  ".js",
  ".mjs",
  ".css",
  ".json",
  ".webmanifest",
  ".svg",
  ".txt",
  ".xml",
  ".wasm",
]);

const brotli = promisify(brotliCompress);
const gzipped = promisify(gzip);

async function compressTree(dir) {
  const entries = await readdir(dir, { withFileTypes: true, recursive: true });
  const files = entries
    .filter((entry) => entry.isFile() && compressible.has(extname(entry.name)))
    .map((entry) => join(entry.parentPath, entry.name));
  let plain = 0;
  let packed = 0;
  await Promise.all(
    files.map(async (path) => {
      const body = await readFile(path);
      const [br, gz] = await Promise.all([
        brotli(body, {
          params: {
            [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
            [constants.BROTLI_PARAM_SIZE_HINT]: body.length,
          },
        }),
        gzipped(body, { level: constants.Z_BEST_COMPRESSION }),
      ]);
      await Promise.all([writeFile(`${path}.br`, br), writeFile(`${path}.gz`, gz)]);
      plain += body.length;
      packed += br.length;
    }),
  );
  console.log(`compress: ${dir}: ${files.length} files, ${plain} bytes, ${packed} with Brotli`);
}

const dirs = process.argv.slice(2);
if (dirs.length === 0) {
  console.error("usage: node scripts/compress.mjs DIR...");
  process.exit(2);
}
for (const dir of dirs) await compressTree(dir);
