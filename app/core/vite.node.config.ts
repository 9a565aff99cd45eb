// Bundles the core's face for Node into build/wasm/lenex-core.mjs, beside the module it loads.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const top = fileURLToPath(new URL("../..", import.meta.url));

export default defineConfig({
  root: top,
  logLevel: "warn",
  build: {
    outDir: "build/wasm",
    emptyOutDir: false,
    copyPublicDir: false,
    minify: false,
    target: "node20",
    lib: {
      entry: "app/core/node.ts",
      formats: ["es"],
      fileName: () => "lenex-core.mjs",
    },
    // The glue stays a file of its own beside the bundle, loaded as it is.
    rollupOptions: {
      external: [/^node:/, /\/build\/wasm\/lenex-core\.js$/],
      output: { paths: (id) => (id.endsWith("/build/wasm/lenex-core.js") ? "./lenex-core.js" : id) },
    },
  },
});
