// Builds the pages that load the module under the browser's rules into build/e2e/core-probe/:
// index.html opens an invitation (end-to-end test), bench.html times the reader (benchmark).
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const top = fileURLToPath(new URL("../..", import.meta.url));
const pages = `${top}/e2e/pages/core-probe`;

export default defineConfig({
  root: pages,
  base: "./",
  logLevel: "warn",
  publicDir: false,
  build: {
    outDir: `${top}/build/e2e/core-probe`,
    emptyOutDir: true,
    rollupOptions: { input: [`${pages}/index.html`, `${pages}/bench.html`] },
  },
});
