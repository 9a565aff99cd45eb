// Builds the page that proves the module loads under the browser's rules: build/e2e/core-probe/.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const top = fileURLToPath(new URL("../..", import.meta.url));

export default defineConfig({
  root: `${top}/e2e/pages/core-probe`,
  base: "./",
  logLevel: "warn",
  publicDir: false,
  build: {
    outDir: `${top}/build/e2e/core-probe`,
    emptyOutDir: true,
  },
});
