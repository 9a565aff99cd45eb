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
