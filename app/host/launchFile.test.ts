// @vitest-environment jsdom
import { afterEach, expect, it, vi } from "vitest";
import { launchEvent, onLaunchFile, requestLaunchFile } from "./launchFile.ts";

afterEach(() => {
  delete window.__KVILTA_HOST__;
  delete window.__kviltaInvoke;
});

function hostAnswering(answer: Promise<unknown>) {
  const invoke = vi.fn((..._: unknown[]) => answer);
  window.__KVILTA_HOST__ = true;
  window.__kviltaInvoke = invoke;
  return invoke;
}

it.each([
  ["no file", null, null],
  [
    "bytes",
    ["Кубок.LXF", new Uint8Array([80, 75, 0, 255])],
    { name: "Кубок.LXF", bytes: new Uint8Array([80, 75, 0, 255]) },
  ],
  ["numbers", ["cup.lef", [60, 255]], { name: "cup.lef", bytes: new Uint8Array([60, 255]) }],
])("the host's answer with %s becomes the launch file", async (_, answer, file) => {
  const invoke = hostAnswering(Promise.resolve(answer));
  await expect(requestLaunchFile()).resolves.toEqual(file);
  expect(invoke.mock.calls).toEqual([["launch_file", {}, undefined]]);
});

it("keeps the host's bytes without a copy", async () => {
  const bytes = new Uint8Array(1024);
  hostAnswering(Promise.resolve(["big.lef", bytes]));
  expect((await requestLaunchFile())!.bytes).toBe(bytes);
});

it("rejects with the host's text", async () => {
  hostAnswering(Promise.reject("Проверьте размер файла и доступ к нему."));
  await expect(requestLaunchFile()).rejects.toBe("Проверьте размер файла и доступ к нему.");
});

it("asks the host for the file each time it says a later start handed one over, until stopped", async () => {
  const invoke = hostAnswering(Promise.resolve(["second.lxf", new Uint8Array([80, 75])]));
  const files: unknown[] = [];
  const stop = onLaunchFile((file) => files.push(file));
  expect(invoke).not.toHaveBeenCalled();
  window.dispatchEvent(new Event(launchEvent));
  window.dispatchEvent(new Event(launchEvent));
  stop();
  window.dispatchEvent(new Event(launchEvent));
  expect(await Promise.all(files)).toEqual([
    { name: "second.lxf", bytes: new Uint8Array([80, 75]) },
    { name: "second.lxf", bytes: new Uint8Array([80, 75]) },
  ]);
  expect(invoke.mock.calls).toEqual([
    ["launch_file", {}, undefined],
    ["launch_file", {}, undefined],
  ]);
});
