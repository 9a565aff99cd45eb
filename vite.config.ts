import { randomBytes } from "node:crypto";
import { readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { extname, join, resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { defineConfig, type HtmlTagDescriptor, type Plugin, type Rolldown } from "vite";
import { helpPages } from "./scripts/help-pages.ts";

// The web edition's address; every absolute address in the start page and the site files derives from it.
const siteUrl = "https://kvilta.ru";
const siteToken = "__SITE_URL__";

const top = import.meta.dirname;
const appDir = resolve(top, "app");
// The end-to-end tests' build (mode e2e) carries their hook and goes beside the real site.
const outDirOf = (mode: string) => resolve(top, mode === "e2e" ? "build/e2e/site" : "build/site");

// Facade module → role of its script. The editors' and the team section's chunks each have exactly
// one style sheet of their own; what several modules share goes into shared chunks.
const chunkRoles: Record<string, string> = {
  [join(appDir, "index.html")]: "startup",
  [join(appDir, "legacy-entry/index.tsx")]: "legacy",
  [join(appDir, "sheet-entry/index.tsx")]: "sheet",
  [join(appDir, "TeamManager/index.tsx")]: "team",
};
const styledRoles = new Set(["legacy", "sheet", "team"]);
const roles = ["startup", "legacy", "legacyStyle", "core", "coreWasm", "sheet", "sheetStyle", "team", "teamStyle"];
// The fonts of the start page's text: Cyrillic IBM Plex Sans, regular and semibold.
const startFonts = /\/ibm-plex-sans-cyrillic-(400|600)-normal-[^/]+\.woff2$/;

type Bundle = Rolldown.OutputBundle;

interface AssetManifest {
  roles: Record<string, string>;
  // Chunks split off by the bundler, shared by several modules, and their style sheets.
  shared: string[];
  sharedStyles: string[];
  fonts: string[];
}

/**
 * Names every built asset by its role, or as a shared chunk or its style sheet, and fails on
 * anything else, so a stray file cannot slip in unnoticed. `fail` reports a mismatch.
 */
export function assetRoles(bundle: Bundle, fail: (message: string) => never): AssetManifest {
  const found: AssetManifest = { roles: {}, shared: [], sharedStyles: [], fonts: [] };
  const claimed = new Set<string>();
  const claim = (role: string, fileName: string) => {
    if (found.roles[role]) fail(`two files for ${role}: ${found.roles[role]}, /${fileName}`);
    found.roles[role] = `/${fileName}`;
    claimed.add(fileName);
  };
  const list = (into: string[], fileName: string) => {
    into.push(`/${fileName}`);
    claimed.add(fileName);
  };
  for (const item of Object.values(bundle)) {
    if (item.type !== "chunk") continue;
    const css = [...(item.viteMetadata?.importedCss ?? [])];
    const role = item.name === "core" ? "core" : chunkRoles[item.facadeModuleId ?? ""];
    if (!role) {
      // A module several others import: the bundler gives it a chunk of its own.
      if (item.isEntry || item.isDynamicEntry) fail(`no role for the entry ${item.fileName}`);
      list(found.shared, item.fileName);
      for (const sheet of css) list(found.sharedStyles, sheet);
      continue;
    }
    claim(role, item.fileName);
    if (css.length !== (styledRoles.has(role) ? 1 : 0)) fail(`${role} has style sheets ${JSON.stringify(css)}`);
    if (css.length === 1) claim(`${role}Style`, css[0]);
  }
  for (const item of Object.values(bundle)) {
    if (item.type !== "asset" || claimed.has(item.fileName)) continue;
    if (item.fileName.endsWith(".wasm")) claim("coreWasm", item.fileName);
    else if (item.fileName.endsWith(".woff2")) list(found.fonts, item.fileName);
  }
  const missing = roles.filter((role) => !found.roles[role]);
  const stray = Object.keys(bundle).filter((name) => name.startsWith("assets/") && !claimed.has(name));
  if (missing.length > 0 || stray.length > 0) {
    fail(
      `built assets do not match the list: missing ${missing.join(", ") || "none"}; unexpected ${stray.join(", ") || "none"}`,
    );
  }
  for (const names of [found.shared, found.sharedStyles, found.fonts]) names.sort();
  return found;
}

/**
 * Writes build/site/asset-manifest.json (role → address, then the shared chunks, their style
 * sheets and the fonts) and puts into the start page the preloads of what the start needs: the
 * core and the main editor with the chunks they import, the core's WebAssembly file, the start
 * page's fonts. The start page is identical in both editions, so the classic one fetches the main
 * editor's script as well, without running it.
 */
function assetManifest(): Plugin {
  let found: AssetManifest | undefined;
  return {
    name: "kvilta-asset-manifest",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, { bundle }) {
        if (!bundle) return [];
        found = assetRoles(bundle, (message) => {
          throw new Error(message);
        });
        const chunkOf = (address: string) => bundle[address.slice(1)] as Rolldown.OutputChunk;
        const modules = new Set<string>();
        const add = (fileName: string) => {
          if (modules.has(fileName) || `/${fileName}` === found!.roles.startup) return;
          modules.add(fileName);
          for (const imported of chunkOf(`/${fileName}`).imports) add(imported);
        };
        add(found.roles.core.slice(1));
        add(found.roles.sheet.slice(1));
        const link = (attrs: Record<string, string | boolean>): HtmlTagDescriptor => ({
          tag: "link",
          attrs,
          injectTo: "head",
        });
        return [
          ...[...modules].map((fileName) => link({ rel: "modulepreload", href: `/${fileName}` })),
          link({
            rel: "preload",
            href: found.roles.coreWasm,
            as: "fetch",
            type: "application/wasm",
            crossorigin: true,
          }),
          ...found.fonts
            .filter((font) => startFonts.test(font))
            .map((font) => link({ rel: "preload", href: font, as: "font", type: "font/woff2", crossorigin: true })),
        ];
      },
    },
    generateBundle(_options, bundle) {
      const {
        roles: byRole,
        shared,
        sharedStyles,
        fonts,
      } = found ?? assetRoles(bundle, (message) => this.error(message));
      const manifest = {
        ...Object.fromEntries(roles.map((role) => [role, byRole[role]])),
        shared,
        sharedStyles,
        fonts,
      };
      this.emitFile({
        type: "asset",
        fileName: "asset-manifest.json",
        source: `${JSON.stringify(manifest, null, 2)}\n`,
      });
    },
  };
}

/** The help pages from their one template; their sources, copied with the site, are left out of it. */
function helpSite(outDir: string): Plugin {
  return {
    name: "kvilta-help-pages",
    apply: "build",
    generateBundle() {
      for (const { fileName, text } of helpPages(resolve(top, "site"))) {
        this.emitFile({ type: "asset", fileName, source: text });
      }
    },
    writeBundle: () => rmSync(join(outDir, "_help"), { recursive: true, force: true }),
  };
}

const textExtensions = new Set([".html", ".txt", ".xml", ".webmanifest", ".css", ".js"]);

// Puts the site address into the start page and into the copied site files.
function siteAddress(outDir: string): Plugin {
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

// The site's own tests (site/*.test.*) stay out of the document root the public folder is copied into.
function noTestFiles(outDir: string): Plugin {
  return {
    name: "kvilta-no-test-files",
    apply: "build",
    writeBundle() {
      for (const entry of readdirSync(outDir, { withFileTypes: true, recursive: true })) {
        if (entry.isFile() && /\.test\.[cm]?[jt]sx?$/.test(entry.name)) rmSync(join(entry.parentPath, entry.name));
      }
    },
  };
}

/**
 * Puts into the built offline worker a fresh release tag and every built asset of
 * asset-manifest.json: the role files, the shared chunks with their style sheets, the fonts.
 */
function offlineWorker(outDir: string): Plugin {
  return {
    name: "kvilta-offline-worker",
    apply: "build",
    writeBundle() {
      const manifest = JSON.parse(readFileSync(join(outDir, "asset-manifest.json"), "utf8"));
      const built = [
        ...roles.map((role) => manifest[role]),
        ...manifest.shared,
        ...manifest.sharedStyles,
        ...manifest.fonts,
      ];
      const path = join(outDir, "sw.js");
      const source = readFileSync(path, "utf8");
      const listToken = "/* __BUILT_ASSETS__ */";
      const tagToken = "__RELEASE_TAG__";
      if (!source.includes(listToken) || !source.includes(tagToken))
        this.error("sw.js: no place for the release tag or the built assets");
      const list = built.map((address: string) => `${JSON.stringify(address)},`).join("\n  ");
      writeFileSync(path, source.replace(listToken, list).replace(tagToken, randomBytes(8).toString("hex")));
    },
  };
}

export default defineConfig(({ mode }) => ({
  root: appDir,
  publicDir: resolve(top, "site"),
  plugins: [
    react(),
    helpSite(outDirOf(mode)),
    noTestFiles(outDirOf(mode)),
    siteAddress(outDirOf(mode)),
    assetManifest(),
    offlineWorker(outDirOf(mode)),
  ],
  build: {
    outDir: outDirOf(mode),
    emptyOutDir: true,
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    rolldownOptions: {
      // The loader's dynamic imports are meant to split: the core and each editor load on first use,
      // beside the start-up script. A static import that undoes one fails the build.
      onLog(level, log, handler) {
        if (log.code === "INEFFECTIVE_DYNAMIC_IMPORT") handler("error", log);
        else handler(level, log);
      },
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        codeSplitting: {
          // Only the core's own modules: what they import from the start-up script stays there.
          groups: [
            { name: "core", test: /[\\/](app[\\/]core|build[\\/]wasm)[\\/]/, includeDependenciesRecursively: false },
            // What the editors and the team section share (the shared components, the draft, the
            // icons) in one chunk, rather than a chunk for every icon two modules happen to share.
            {
              name: "shared",
              test: /[\\/](node_modules[\\/]lucide-react|app[\\/](ui|draft))[\\/]/,
              includeDependenciesRecursively: false,
            },
          ],
        },
      },
    },
  },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
}));
