// The asset manifest's roles: every built file is named, shared chunks may come and go, and
// anything else fails the build.
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { assetRoles } from "../vite.config.ts";

const app = resolve(import.meta.dirname, "../app");
type Bundle = Parameters<typeof assetRoles>[0];

function chunk(
  fileName: string,
  facade: string | null,
  css: string[] = [],
  name = fileName.slice(7, fileName.lastIndexOf("-")),
) {
  return {
    type: "chunk",
    fileName,
    name,
    facadeModuleId: facade && resolve(app, facade),
    isEntry: facade === "index.html",
    isDynamicEntry: facade !== null && facade !== "index.html",
    viteMetadata: { importedCss: new Set(css), importedAssets: new Set() },
  };
}
const asset = (fileName: string) => ({ type: "asset", fileName });

/** Today's files: the start-up, both editors, the team section, the core, fonts. */
function today() {
  const items = [
    chunk("assets/index-a.js", "index.html"),
    chunk("assets/sheet-entry-b.js", "sheet-entry/index.tsx", ["assets/sheet-entry-c.css"]),
    chunk("assets/legacy-entry-d.js", "legacy-entry/index.tsx", ["assets/legacy-entry-e.css"]),
    chunk("assets/TeamManager-f.js", "TeamManager/index.tsx", ["assets/TeamManager-g.css"]),
    chunk("assets/core-h.js", null, [], "core"),
    ...[
      "sheet-entry-c.css",
      "legacy-entry-e.css",
      "TeamManager-g.css",
      "lenex-core-i.wasm",
      "plex-k.woff2",
      "plex-j.woff2",
    ].map((name) => asset(`assets/${name}`)),
    asset("index.html"),
  ];
  return items;
}
const bundleOf = (items: object[]) =>
  Object.fromEntries(items.map((item) => [(item as { fileName: string }).fileName, item])) as Bundle;
const fail = (message: string): never => {
  throw new Error(message);
};

describe("assetRoles", () => {
  it("names each file by its role, and lists shared chunks with their style sheets", () => {
    const shared = [
      chunk("assets/Dialog-m.js", null, ["assets/Dialog-n.css"]),
      asset("assets/Dialog-n.css"),
      chunk("assets/rules-o.js", null),
    ];
    const found = assetRoles(bundleOf([...today(), ...shared]), fail);
    expect(found).toEqual({
      roles: {
        startup: "/assets/index-a.js",
        sheet: "/assets/sheet-entry-b.js",
        sheetStyle: "/assets/sheet-entry-c.css",
        legacy: "/assets/legacy-entry-d.js",
        legacyStyle: "/assets/legacy-entry-e.css",
        team: "/assets/TeamManager-f.js",
        teamStyle: "/assets/TeamManager-g.css",
        core: "/assets/core-h.js",
        coreWasm: "/assets/lenex-core-i.wasm",
      },
      shared: ["/assets/Dialog-m.js", "/assets/rules-o.js"],
      sharedStyles: ["/assets/Dialog-n.css"],
      fonts: ["/assets/plex-j.woff2", "/assets/plex-k.woff2"],
    });
  });

  it.each([
    [
      "a module loaded on its own without a role",
      [...today(), chunk("assets/Extra-p.js", "Extra/index.tsx")],
      "no role for the entry assets/Extra-p.js",
    ],
    ["a file of no kind the site knows", [...today(), asset("assets/photo-q.png")], "unexpected assets/photo-q.png"],
    [
      "a missing team section",
      today().filter((item) => !item.fileName.startsWith("assets/TeamManager")),
      "missing team, teamStyle",
    ],
    [
      "an editor without its style sheet",
      today().map((item) =>
        item.fileName === "assets/sheet-entry-b.js" ? chunk(item.fileName, "sheet-entry/index.tsx") : item,
      ),
      "sheet has style sheets []",
    ],
  ])("fails on %s", (_, items, message) => {
    expect(() => assetRoles(bundleOf(items), fail)).toThrow(message);
  });
});
