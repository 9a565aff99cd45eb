// Imports run one way: no module of the interface reaches itself again through what it imports,
// type imports and dynamic imports included.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";

/** Every circle of relative imports among `sources` (path → text), each as a path list closing on its start. */
function importCircles(sources: Map<string, string>): string[][] {
  const edges = new Map<string, string[]>();
  for (const [path, text] of sources) {
    const imported = ts.preProcessFile(text, true, true).importedFiles.map((file) => file.fileName);
    edges.set(
      path,
      imported.filter((name) => name.startsWith(".")).map((name) => join(dirname(path), name)),
    );
  }
  const circles: string[][] = [];
  const done = new Set<string>();
  const trail: string[] = [];
  const visit = (path: string) => {
    const back = trail.indexOf(path);
    if (back >= 0) return void circles.push([...trail.slice(back), path]);
    if (done.has(path) || !sources.has(path)) return;
    trail.push(path);
    for (const next of edges.get(path) ?? []) visit(next);
    trail.pop();
    done.add(path);
  };
  for (const path of sources.keys()) visit(path);
  return circles;
}

function appSources(): Map<string, string> {
  const top = resolve(import.meta.dirname);
  const sources = new Map<string, string>();
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/\.tsx?$/.test(entry.name)) sources.set(relative(top, path), readFileSync(path, "utf8"));
    }
  };
  walk(top);
  return sources;
}

describe("imports", () => {
  it("finds a circle closed by a type import and one through a dynamic import", () => {
    const circles = importCircles(
      new Map([
        ["a.ts", 'import { b } from "./b.ts";'],
        ["b.ts", 'import type { A } from "./a.ts";'],
        ["c/index.tsx", 'const load = () => import("../d.ts");'],
        ["d.ts", 'export type C = typeof import("./c/index.tsx");'],
        ["e.ts", 'import "./a.ts"; import "react";'],
      ]),
    );
    expect(circles).toEqual([
      ["a.ts", "b.ts", "a.ts"],
      ["c/index.tsx", "d.ts", "c/index.tsx"],
    ]);
  });

  it("run one way in the interface", () => {
    const sources = appSources();
    expect(sources.size).toBeGreaterThan(50);
    expect(importCircles(sources).map((circle) => circle.join(" → "))).toEqual([]);
  });
});
