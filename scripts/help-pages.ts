// The help pages, built from one template: each page's source under site/_help/ gives its
// metadata (lines "name: value" up to "---") and its main content; the template gives the head,
// the header with the current page marked and the footer.
import { readFileSync } from "node:fs";
import { join } from "node:path";

export const helpPageNames = ["guide", "formats", "desktop"] as const;

const footers: Record<string, string> = {
  // The pages about the entry offer the Windows edition; the page about it leads back to the entry.
  windows: `<p><strong>Квилта для Windows</strong></p>
<p>Храните состав клуба и результаты на компьютере.</p>
<p class="links">
  <a href="/desktop/#windows">Скачать для Windows x64 ↓</a>
  <a href="/">Редактор в браузере ↗</a>
  <a href="/?legacy=1">Классический редактор ↗</a>
</p>`,
  editor: `<p><strong>Квилта</strong></p>
<p>Редактор заявок на соревнования по плаванию</p>
<p class="links">
  <a href="/guide/">Как подготовить заявку →</a>
  <a href="/">Редактор в браузере ↗</a>
  <a href="/?legacy=1">Классический редактор ↗</a>
</p>`,
};

const attribute = (text: string) =>
  text.replaceAll("&", "&amp;").replaceAll('"', "&quot;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
const indent = (text: string, spaces: number) =>
  text
    .split("\n")
    .map((line) => (line === "" ? line : " ".repeat(spaces) + line))
    .join("\n");

/** One page: the template filled with the page's metadata, main content and footer. */
export function renderHelpPage(template: string, name: string, source: string): string {
  const split = source.indexOf("\n---\n");
  if (split < 0) throw new Error(`help page ${name}: no "---" after its metadata`);
  const fields: Record<string, string> = {};
  for (const line of source.slice(0, split).split("\n")) {
    const colon = line.indexOf(": ");
    if (colon < 0) throw new Error(`help page ${name}: a metadata line without "name: value": ${line}`);
    fields[line.slice(0, colon)] = line.slice(colon + 2);
  }
  const footer = footers[fields.footer];
  if (!footer) throw new Error(`help page ${name}: unknown footer ${fields.footer}`);
  const path = `/${name}/`;
  const values: Record<string, string> = {
    title: fields.title,
    description: attribute(fields.description),
    ogTitle: attribute(fields.ogTitle),
    ogDescription: attribute(fields.ogDescription),
    path,
    style: `${path}${name}.css`,
    main: indent(source.slice(split + 5).trimEnd(), 4) + "\n",
    footer: indent(footer, 8),
  };
  return template.replace(/\{\{(current:)?([^}]*)\}\}/g, (_all, current: string | undefined, key: string) => {
    if (current) return key === path ? ' aria-current="page"' : "";
    if (values[key] === undefined) throw new Error(`help page ${name}: no value for {{${key}}}`);
    return values[key];
  });
}

/** The three pages as built: file name under the site → its text. */
export function helpPages(siteDir: string): { fileName: string; text: string }[] {
  const template = readFileSync(join(siteDir, "_help/page.html"), "utf8");
  return helpPageNames.map((name) => ({
    fileName: `${name}/index.html`,
    text: renderHelpPage(template, name, readFileSync(join(siteDir, `_help/${name}.html`), "utf8")),
  }));
}
