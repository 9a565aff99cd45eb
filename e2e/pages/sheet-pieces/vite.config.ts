// Builds the sheet-pieces page into build/e2e/sheet-pieces/: the entry sheet's components wired to
// a small store on a real invitation (look checks, end-to-end test) or a generated one (benchmark).
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

const top = fileURLToPath(new URL("../../..", import.meta.url));
const pages = `${top}/e2e/pages/sheet-pieces`;

export default defineConfig({
  root: pages,
  base: "./",
  logLevel: "warn",
  publicDir: false,
  plugins: [react()],
  build: {
    outDir: `${top}/build/e2e/sheet-pieces`,
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rolldownOptions: { input: [`${pages}/index.html`] },
  },
});
