// The offline worker's source run in a stand-in worker scope: a cache in memory and a scripted network.
import { readFileSync } from "node:fs";
import { runInNewContext } from "node:vm";
import { describe, expect, it, vi } from "vitest";

const origin = "https://kvilta.test";
const tag = "0123456789abcdef";
const asset = "/assets/sheet-entry-Ab12.js";
const source = readFileSync(new URL("./sw.js", import.meta.url), "utf8")
  .replace("__RELEASE_TAG__", tag)
  .replace("/* __BUILT_ASSETS__ */", `${JSON.stringify(asset)},`);

type Network = (request: Request) => Promise<Response>;

/** Loads the worker with the given caches (name → path → body) and network. */
function worker(stored: Record<string, Record<string, string>>, network: Network) {
  const caches = new Map(Object.entries(stored).map(([name, entries]) => [name, new Map(Object.entries(entries))]));
  const listeners: Record<string, (event: unknown) => void> = {};
  const fetch = vi.fn(network);
  const claim = vi.fn(async () => {});
  const keyOf = (request: string | Request) =>
    new URL(typeof request === "string" ? request : request.url, origin).pathname;
  const cacheStorage = {
    keys: async () => [...caches.keys()],
    delete: async (name: string) => caches.delete(name),
    open: async (name: string) => {
      if (!caches.has(name)) caches.set(name, new Map());
      const entries = caches.get(name)!;
      return {
        match: async (request: string) =>
          entries.has(keyOf(request)) ? new Response(entries.get(keyOf(request))) : undefined,
        addAll: async (requests: Request[]) => {
          const answers = await Promise.all(requests.map((request) => fetch(request)));
          if (answers.some((answer) => !answer.ok)) throw new TypeError("bad answer");
          for (const [i, request] of requests.entries()) entries.set(keyOf(request), await answers[i].text());
        },
      };
    },
  };
  const self = {
    location: new URL("/sw.js", origin),
    clients: { claim },
    addEventListener: (type: string, listener: (event: unknown) => void) => (listeners[type] = listener),
  };
  runInNewContext(source, {
    self,
    caches: cacheStorage,
    fetch,
    Request: class extends Request {
      constructor(input: string, init?: RequestInit) {
        super(new URL(input, origin), init);
      }
    },
    URL,
  });

  /** What the worker answers: a response, "network" when it leaves the request alone, or "failed". */
  async function request(url: string, method = "GET"): Promise<Response | "network" | "failed"> {
    let answer: Promise<Response> | undefined;
    listeners.fetch({
      request: new Request(new URL(url, origin), { method }),
      respondWith: (p: Promise<Response>) => (answer = p),
    });
    if (!answer) return "network";
    return answer.catch(() => "failed" as const);
  }
  async function lifecycle(type: "install" | "activate") {
    let done: Promise<unknown> = Promise.resolve();
    listeners[type]({ waitUntil: (p: Promise<unknown>) => (done = p) });
    return done;
  }
  return { request, lifecycle, fetch, claim, caches };
}

const release = `kvilta-${tag}`;
const cached = { [release]: { "/": "cached start", "/guide/index.html": "cached guide", [asset]: "cached asset" } };
const offline: Network = async () => {
  throw new TypeError("Failed to fetch");
};
const answering =
  (status: number): Network =>
  async (request) =>
    new Response(`network ${new URL(request.url).pathname}`, { status });

describe("the worker's answer to a request", () => {
  it.each([
    ["a POST to the start page", "/", "POST", cached, answering(200), "network"],
    [
      "another host",
      "https://fonts.googleapis.com/css2?family=IBM+Plex+Sans",
      "GET",
      cached,
      answering(200),
      "network",
    ],
    ["the robots file", "/robots.txt", "GET", cached, offline, "network"],
    ["a path the list does not hold", "/favicon-32.png", "GET", cached, offline, "network"],
    ["a cached asset, without asking the network", asset, "GET", cached, answering(200), "cached asset"],
    ["an asset not yet cached", asset, "GET", {}, answering(200), `network ${asset}`],
    ["the start page online: fresh", "/", "GET", cached, answering(200), "network /"],
    ["a lesson address offline: the cached start page", "/?lesson=roster", "GET", cached, offline, "cached start"],
    ["a help folder offline: its cached index file", "/guide/", "GET", cached, offline, "cached guide"],
    ["a help index file offline", "/guide/index.html", "GET", cached, offline, "cached guide"],
    ["a server error with a cached copy", "/", "GET", cached, answering(500), "cached start"],
    ["a server error without a cached copy", "/formats/", "GET", cached, answering(500), "network /formats/ (500)"],
    ["a missing page without a cached copy", "/desktop/", "GET", cached, answering(404), "network /desktop/ (404)"],
    ["offline without a cached copy", "/desktop/", "GET", cached, offline, "failed"],
  ])("%s", async (_name, url, method, stored, network, expected) => {
    const { request, fetch } = worker(stored, network);
    const answer = await request(url, method);
    const shown =
      typeof answer === "string"
        ? answer
        : `${await answer.text()}${answer.status === 200 ? "" : ` (${answer.status})`}`;
    expect(shown).toBe(expected);
    if (expected === "cached asset") expect(fetch).not.toHaveBeenCalled();
  });

  it("never writes network answers into the cache", async () => {
    const { request, caches } = worker(cached, answering(200));
    await request("/");
    await request("/help.css");
    expect(Object.fromEntries(caches.get(release)!)).toEqual(cached[release]);
  });
});

describe("install and activate", () => {
  it("keeps every listed path, fetched past the browser's cache", async () => {
    const { lifecycle, fetch, caches } = worker({}, answering(200));
    await lifecycle("install");
    const kept = [...caches.get(release)!.keys()];
    expect(kept.slice(0, 3)).toEqual(["/", "/site.webmanifest", "/brand-mark.svg"]);
    expect(kept).toContain("/guide/index.html");
    expect(kept.at(-1)).toBe(asset);
    expect(kept).toHaveLength(14);
    expect(fetch.mock.calls.every(([request]) => request.cache === "reload")).toBe(true);
  });

  it("fails when one file cannot be fetched", async () => {
    const { lifecycle } = worker(
      {},
      async (request) => new Response("", { status: request.url.endsWith("/help.js") ? 404 : 200 }),
    );
    await expect(lifecycle("install")).rejects.toThrow();
  });

  it("removes the caches of earlier releases, leaves other caches, then takes the pages", async () => {
    const { lifecycle, caches, claim } = worker(
      { "kvilta-00000000000000aa": {}, [release]: {}, "someone-else": {} },
      offline,
    );
    await lifecycle("activate");
    expect([...caches.keys()]).toEqual([release, "someone-else"]);
    expect(claim).toHaveBeenCalledOnce();
  });
});
