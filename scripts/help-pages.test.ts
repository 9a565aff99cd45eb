import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { helpPageNames, helpPages, renderHelpPage } from "./help-pages.ts";

const site = new URL("../site/", import.meta.url).pathname;

describe("the help pages from one template", () => {
  const pages = helpPages(site);

  it.each(helpPageNames.map((name, index) => [name, index] as const))(
    "%s: its head, current link and footer",
    (name, index) => {
      const { fileName, text } = pages[index];
      expect(fileName).toBe(`${name}/index.html`);
      expect(text).not.toMatch(/\{\{|\}\}/);
      expect(text.match(/<header class="bar"/g)).toHaveLength(1);
      expect(text.match(/<footer class="foot">/g)).toHaveLength(1);
      expect(text.match(/aria-current="page"/g)).toHaveLength(1);
      expect(text).toContain(`<a href="/${name}/" aria-current="page">`);
      expect(text).toContain(`<link rel="canonical" href="__SITE_URL__/${name}/" />`);
      expect(text).toContain(`<link rel="stylesheet" href="/${name}/${name}.css" />`);
      expect(text).not.toContain("/downloads/");
    },
  );

  it.each([
    ["no metadata end", "title: a\n<main></main>", 'no "---"'],
    ["a line without a value", "title\n---\n<main></main>", "without"],
    ["an unknown footer", "title: a\nfooter: other\n---\n<main></main>", "unknown footer"],
  ])("refuses a source with %s", (_case, source, message) => {
    expect(() => renderHelpPage("{{title}}", "guide", source)).toThrow(message);
  });

  it("escapes the metadata that goes into attributes", () => {
    const source =
      'title: A & B\ndescription: "x" <y>\nogTitle: t\nogDescription: d\nfooter: editor\n---\n<main></main>';
    expect(renderHelpPage("{{title}}|{{description}}", "guide", source)).toBe("A & B|&quot;x&quot; &lt;y&gt;");
  });
});

describe("the messages the help pages quote", () => {
  // The program's own texts: C++ literals split over lines are joined, as the compiler joins them.
  const sources = (dir: string, pattern: RegExp): string[] =>
    readdirSync(dir, { recursive: true, encoding: "utf8" })
      .filter((name) => pattern.test(name) && !/test\.|_test\./.test(name))
      .map((name) => readFileSync(join(dir, name), "utf8"));
  const code = [
    ...sources(new URL("../core/src/", import.meta.url).pathname, /\.cpp$/),
    ...sources(new URL("../app/", import.meta.url).pathname, /\.tsx?$/),
  ]
    .join("\n")
    .replace(/"\s*\n\s*"/g, "");
  const quoted = helpPageNames.flatMap((name) =>
    [...readFileSync(join(site, `_help/${name}.html`), "utf8").matchAll(/<q data-message>([^<]*)<\/q>/g)].map(
      (match) => [name, match[1].replace(/\s+/g, " ")] as const,
    ),
  );

  it("are there", () => expect(quoted.length).toBeGreaterThan(15));

  // The fixed pieces of a sentence, between the places where the program puts a value ("…").
  it.each(quoted)("%s: %s", (_page, sentence) => {
    const pieces = sentence
      .split(/…|«|»/)
      .map((piece) => piece.replace(/^[\s.:,]+|[\s.:,]+$/g, ""))
      .filter((piece) => piece.includes(" "));
    expect(pieces.length).toBeGreaterThan(0);
    for (const piece of pieces) expect(code, piece).toContain(piece);
  });
});
