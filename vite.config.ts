import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { extname, join, resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";

// The web edition's address; every absolute address in the start page and the site files derives from it.
const siteUrl = "https://kvilta.ru";
const siteToken = "__SITE_URL__";

const top = import.meta.dirname;
const appDir = resolve(top, "app");
const outDir = resolve(top, "build/site");

// Facade module → role of its script; each of these chunks but the core also has exactly one style sheet.
const chunkRoles: Record<string, string> = {
  [join(appDir, "index.html")]: "startup",
  [join(appDir, "legacy-entry/index.tsx")]: "legacy",
  [join(appDir, "sheet-entry/index.tsx")]: "sheet",
  [join(appDir, "TeamManager/index.tsx")]: "team",
};
const styledRoles = new Set(["legacy", "sheet", "team"]);

// Names every built asset by its role in build/site/asset-manifest.json and fails the build when the
// output holds anything else, so a new chunk or a split vendor chunk cannot slip in unnoticed.
function assetManifest(): Plugin {
  return {
    name: "kvilta-asset-manifest",
    apply: "build",
    generateBundle(_options, bundle) {
      const roles: Record<string, string> = {};
      const fonts: string[] = [];
      const claimed = new Set<string>();
      const claim = (role: string, fileName: string) => {
        if (roles[role]) this.error(`two files for ${role}: ${roles[role]}, /${fileName}`);
        roles[role] = `/${fileName}`;
        claimed.add(fileName);
      };
      for (const item of Object.values(bundle)) {
        if (item.type !== "chunk") continue;
        const role = item.name === "core" ? "core" : chunkRoles[item.facadeModuleId ?? ""];
        if (!role) continue;
        claim(role, item.fileName);
        const css = [...(item.viteMetadata?.importedCss ?? [])];
        if (css.length !== (styledRoles.has(role) ? 1 : 0)) {
          this.error(`${role} has style sheets ${JSON.stringify(css)}`);
        }
        if (css.length === 1) claim(`${role}Style`, css[0]);
      }
      for (const item of Object.values(bundle)) {
        if (item.type !== "asset" || claimed.has(item.fileName)) continue;
        if (item.fileName.endsWith(".wasm")) claim("coreWasm", item.fileName);
        else if (item.fileName.endsWith(".woff2")) {
          fonts.push(`/${item.fileName}`);
          claimed.add(item.fileName);
        }
      }
      const expected = ["startup", "legacy", "legacyStyle", "core", "coreWasm", "sheet", "sheetStyle", "team", "teamStyle"];
      const missing = expected.filter((role) => !roles[role]);
      const stray = Object.keys(bundle).filter((name) => name.startsWith("assets/") && !claimed.has(name));
      if (missing.length > 0 || stray.length > 0) {
        this.error(`built assets do not match the list: missing ${missing.join(", ") || "none"}; unexpected ${stray.join(", ") || "none"}`);
      }
      const manifest = { ...Object.fromEntries(expected.map((role) => [role, roles[role]])), fonts: fonts.sort() };
      this.emitFile({ type: "asset", fileName: "asset-manifest.json", source: `${JSON.stringify(manifest, null, 2)}\n` });
    },
  };
}

const textExtensions = new Set([".html", ".txt", ".xml", ".webmanifest", ".css", ".js"]);

// Puts the site address into the start page and into the copied site files.
function siteAddress(): Plugin {
  const substitute = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        if (path !== join(outDir, "assets")) substitute(path);
      } else if (textExtensions.has(extname(entry.name))) {
        const text = readFileSync(path, "utf8");
        if (text.includes(siteToken)) writeFileSync(path, text.replaceAll(siteToken, siteUrl));
      }
    }
  };
  return {
    name: "kvilta-site-address",
    transformIndexHtml: (html) => html.replaceAll(siteToken, siteUrl),
    writeBundle: () => substitute(outDir),
  };
}

export default defineConfig({
  root: appDir,
  publicDir: resolve(top, "site"),
  plugins: [react(), siteAddress(), assetManifest()],
  build: {
    outDir,
    emptyOutDir: true,
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    rolldownOptions: {
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        codeSplitting: {
          // Only the core's own modules: what they import from the start-up script stays there.
          groups: [{ name: "core", test: /[\\/](app[\\/]core|build[\\/]wasm)[\\/]/, includeDependenciesRecursively: false }],
        },
      },
    },
  },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
});
