import AxeBuilder from "@axe-core/playwright";
import { expect, test } from "@playwright/test";
import { assets, sharedImportsOf, waitForEditor } from "./fixtures/kvilta.ts";

const site = "https://kvilta.ru";
const webTitle = "Квилта — онлайн-редактор заявок на соревнования по плаванию";

const head: [selector: string, attribute: string, value: string][] = [
  ["html", "lang", "ru"],
  ["meta[charset]", "charset", "UTF-8"],
  ['meta[name="viewport"]', "content", "width=device-width, initial-scale=1.0"],
  ['link[rel="icon"][type="image/svg+xml"]', "href", "/brand-mark.svg"],
  ['link[rel="icon"][type="image/png"][sizes="32x32"]', "href", "/favicon-32.png"],
  ['link[rel="apple-touch-icon"]', "href", "/apple-touch-icon.png"],
  ['link[rel="manifest"]', "href", "/site.webmanifest"],
  ['meta[name="theme-color"]', "content", "#f7f6f2"],
  [
    'meta[name="description"]',
    "content",
    "Квилта — онлайн-редактор заявок на соревнования по плаванию. Откройте приглашение LENEX (.lxf, .lef), добавьте спортсменов, дистанции и заявочные времена, скачайте заявку .lxf.",
  ],
  ['meta[name="robots"]', "content", "index, follow, max-image-preview:large"],
  ['link[rel="canonical"]', "href", `${site}/`],
  ['meta[property="og:locale"]', "content", "ru_RU"],
  ['meta[property="og:type"]', "content", "website"],
  ['meta[property="og:site_name"]', "content", "Квилта"],
  ['meta[property="og:title"]', "content", "Квилта — онлайн-редактор заявок на плавание"],
  [
    'meta[property="og:description"]',
    "content",
    "Подготовьте заявку команды на соревнования по плаванию: LENEX .lxf, спортсмены, дистанции и времена — прямо в браузере.",
  ],
  ['meta[property="og:url"]', "content", `${site}/`],
  ['meta[property="og:image"]', "content", `${site}/icon-512.png`],
  ['meta[property="og:image:alt"]', "content", "Квилта — знак из трёх терракотовых полос"],
  ['meta[name="twitter:card"]', "content", "summary"],
];

test.describe("start page as served", () => {
  test("head carries every element with its value", async ({ page }) => {
    await page.goto("/");
    for (const [selector, attribute, value] of head) {
      await expect(page.locator(selector), selector).toHaveAttribute(attribute, value);
    }
    await expect(page).toHaveTitle(webTitle);
  });

  test("body is one empty root and the bootstrap module", async ({ request }) => {
    const html = await (await request.get("/")).text();
    const body = html.slice(html.indexOf("<body>"), html.indexOf("</body>"));
    expect(body).toMatch(/^<body>\s*<div id="root"><\/div>\s*$/);
    const scripts = [...html.matchAll(/<script\b[^>]*\bsrc="([^"]+)"[^>]*>/g)];
    expect(scripts.map((m) => m[1])).toEqual([assets.startup]);
    expect(scripts[0][0]).toContain('type="module"');
    expect(html).not.toContain("__SITE_URL__");
  });

  test("structured data describes the web application", async ({ page }) => {
    await page.goto("/");
    const blocks = await page.locator('script[type="application/ld+json"]').allTextContents();
    expect(blocks).toHaveLength(1);
    expect(JSON.parse(blocks[0])).toMatchObject({
      "@type": "WebApplication",
      name: "Квилта",
      url: `${site}/`,
      description:
        "Онлайн-редактор заявок на соревнования по плаванию с импортом приглашений LENEX и экспортом заявок в формате .lxf.",
      applicationCategory: "SportsApplication",
      operatingSystem: "Windows, Android, iOS, macOS, Linux",
      inLanguage: "ru",
      image: `${site}/icon-512.png`,
      offers: { price: "0" },
      featureList: [
        "Импорт приглашений LENEX .lxf, .lef и .xml",
        "Заявки по дистанциям и спортсменам",
        "Редактирование заявочного времени",
        "Экспорт заявки выбранной команды в .lxf",
      ],
      publisher: { "@type": "Organization", name: "Morvel", url: `${site}/` },
      softwareHelp: { url: `${site}/guide/` },
    });
  });

  test("preloads what the start needs, and the start uses each preload without asking again", async ({ page }) => {
    const requests = new Map<string, number>();
    page.on("request", (r) => {
      const path = new URL(r.url()).pathname;
      requests.set(path, (requests.get(path) ?? 0) + 1);
    });
    await page.goto("/");
    await waitForEditor(page);
    const links = await page
      .locator('link[rel="modulepreload"], link[rel="preload"]')
      .evaluateAll((nodes) => nodes.map((n) => [n.getAttribute("rel"), n.getAttribute("href"), n.getAttribute("as")]));
    const startFonts = assets.fonts.filter((font) => /\/ibm-plex-sans-cyrillic-(400|600)-normal-/.test(font));
    // The shared chunks the sheet imports come with its script, in whatever order the bundler lists them.
    const isShared = (link: (string | null)[]) => assets.shared.includes(link[1]!);
    expect(links.filter((link) => !isShared(link))).toEqual([
      ["modulepreload", assets.core, null],
      ["modulepreload", assets.sheet, null],
      ["preload", assets.coreWasm, "fetch"],
      ...startFonts.map((font) => ["preload", font, "font"]),
    ]);
    expect(
      links
        .filter(isShared)
        .map((link) => link[1])
        .sort(),
    ).toEqual(sharedImportsOf(assets.sheet).sort());
    await page.waitForLoadState("load");
    for (const [, href] of links) expect(requests.get(href!), href!).toBe(1);
  });

  test("no serious accessibility violations once the editor is shown", async ({ page }) => {
    await page.goto("/");
    await waitForEditor(page);
    const { violations } = await new AxeBuilder({ page }).analyze();
    const serious = violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    expect(serious.map((v) => `${v.id}: ${v.help}`)).toEqual([]);
  });
});

test.describe("site files", () => {
  test("web-app manifest", async ({ request }) => {
    const response = await request.get("/site.webmanifest");
    expect(response.headers()["content-type"]).toMatch(/^application\/manifest\+json/);
    expect(await response.json()).toEqual({
      name: "Квилта — редактор заявок",
      short_name: "Квилта",
      description: "Заявки на соревнования по плаванию",
      start_url: "/",
      file_handlers: [{ action: "/", accept: { "application/zip": [".lxf"], "application/xml": [".lef"] } }],
      launch_handler: { client_mode: "focus-existing" },
      display: "standalone",
      background_color: "#f7f6f2",
      theme_color: "#f7f6f2",
      icons: [
        { src: "/icon-192.png", sizes: "192x192", type: "image/png" },
        { src: "/icon-512.png", sizes: "512x512", type: "image/png" },
      ],
    });
  });

  const icons: [path: string, pixels: number][] = [
    ["/favicon-32.png", 32],
    ["/apple-touch-icon.png", 180],
    ["/icon-192.png", 192],
    ["/icon-512.png", 512],
  ];
  for (const [path, pixels] of icons) {
    test(`${path} is a ${pixels}×${pixels} PNG`, async ({ request }) => {
      const response = await request.get(path);
      expect(response.headers()["content-type"]).toBe("image/png");
      const png = await response.body();
      expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
      expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([pixels, pixels]);
    });
  }

  test("addresses in robots.txt and the site map carry the site's address", async ({ request }) => {
    expect(await (await request.get("/robots.txt")).text()).toContain(`Sitemap: ${site}/sitemap.xml`);
    const sitemap = await (await request.get("/sitemap.xml")).text();
    expect(sitemap).toContain(`<loc>${site}/</loc>`);
    expect(sitemap).not.toContain("__SITE_URL__");
  });
});
