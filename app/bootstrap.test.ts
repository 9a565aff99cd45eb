// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { chooseEditor, registerOfflineCache } from "./bootstrap.tsx";
import { HostBridge } from "./host/HostBridge.ts";

afterEach(() => {
  delete window.__KVILTA_HOST__;
  delete window.__kviltaInvoke;
  vi.restoreAllMocks();
});

describe("chooseEditor", () => {
  it.each([
    ["?legacy=1", "legacy"],
    ["?lesson=roster&legacy=1", "legacy"],
    ["?legacy=true", "sheet"],
    ["?legacy=0", "sheet"],
    ["?legacy=01", "sheet"],
    ["?legacy=1%20", "sheet"],
    ["?legacy", "sheet"],
    ["?Legacy=1", "sheet"],
    ["", "sheet"],
  ])("%j → %s", (search, editor) => {
    expect(chooseEditor(search)).toBe(editor);
  });
});

describe("registerOfflineCache", () => {
  const withWorkers = (register: () => Promise<unknown>) => ({ serviceWorker: { register } }) as unknown as Navigator;

  it.each([
    ["the host is present", true, "https:"],
    ["the page came over plain HTTP", false, "http:"],
    ["the page is a local file", false, "file:"],
  ])("registers nothing when %s", (_, hostPresent, protocol) => {
    const register = vi.fn(() => Promise.resolve());
    registerOfflineCache(hostPresent, protocol, withWorkers(register));
    expect(register).not.toHaveBeenCalled();
  });

  it("registers nothing when the browser has no service workers", () => {
    expect(() => registerOfflineCache(false, "https:", {} as Navigator)).not.toThrow();
  });

  it("registers /sw.js in a browser over HTTPS", () => {
    const register = vi.fn(() => Promise.resolve());
    registerOfflineCache(false, "https:", withWorkers(register));
    expect(register.mock.calls).toEqual([["/sw.js"]]);
  });

  // Each way the step can fail, down to reading navigator.serviceWorker in a sandboxed frame.
  const denied = () => new DOMException("denied", "SecurityError");
  it.each([
    ["the registration is refused", withWorkers(() => Promise.reject(denied()))],
    [
      "register throws",
      withWorkers(() => {
        throw denied();
      }),
    ],
    [
      "reading serviceWorker throws",
      Object.defineProperty({}, "serviceWorker", {
        get() {
          throw denied();
        },
      }) as Navigator,
    ],
  ])("when %s: one console warning, and no exception", async (_, nav) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(() => registerOfflineCache(false, "https:", nav)).not.toThrow();
    await vi.waitFor(() => expect(warn).toHaveBeenCalled());
    expect(warn.mock.calls).toEqual([["Офлайн-режим недоступен."]]);
  });
});

describe("HostBridge", () => {
  it.each([
    [true, true],
    ["true", false],
    [1, false],
    [undefined, false],
  ])("presence flag %j → present %s", (flag, present) => {
    window.__KVILTA_HOST__ = flag;
    expect(HostBridge.isPresent()).toBe(present);
  });

  it("hands the call to the host unchanged and gives back its promise", async () => {
    const answer = Promise.reject("Не удалось сохранить файл.");
    answer.catch(() => {});
    const invoke = vi.fn((..._: unknown[]) => answer);
    window.__kviltaInvoke = invoke;
    const options = { headers: { x: "1" } };
    const args = { filename: "заявка.lxf" };
    expect(HostBridge.invoke("save_lenex", args, options)).toBe(answer);
    HostBridge.invoke("launch_file");
    expect(invoke.mock.calls).toEqual([
      ["save_lenex", args, options],
      ["launch_file", {}, undefined],
    ]);
    expect(invoke.mock.calls[0][1]).toBe(args);
    expect(invoke.mock.calls[0][2]).toBe(options);
  });
});
