// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { saveLenexFile, saveLxfArchive, saveTeamCopy } from "./nativeSave.ts";

const archiveName = "Дельфин_заявка.lxf";
const documentName = "Дельфин_заявка.lef";
const copyName = "Команда_копия_2026-12-18.json.gz";

// jsdom's Blob has no arrayBuffer(); its FileReader needs real timers.
function bytesOf(blob: Blob): Promise<number[]> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve([...new Uint8Array(reader.result as ArrayBuffer)]);
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(blob);
  });
}

afterEach(() => {
  delete window.__KVILTA_HOST__;
  delete window.__kviltaInvoke;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("with the desktop host", () => {
  const invoke = vi.fn<(command: string, args: object, options?: unknown) => Promise<unknown>>();
  beforeEach(() => {
    invoke.mockReset();
    window.__KVILTA_HOST__ = true;
    window.__kviltaInvoke = invoke;
  });

  const calls = [
    {
      save: () => saveLxfArchive(new Uint8Array([0x50, 0x4b, 0, 127, 255]), archiveName),
      command: "save_lenex_archive",
      args: { bytes: new Uint8Array([0x50, 0x4b, 0, 127, 255]), filename: archiveName },
    },
    {
      save: () => saveLenexFile("<LENEX>Дельфин</LENEX>", documentName),
      command: "save_lenex",
      args: { text: "<LENEX>Дельфин</LENEX>", filename: documentName },
    },
    {
      save: () => saveTeamCopy(new Uint8Array([0x1f, 0x8b, 8]), copyName),
      command: "save_team_copy",
      args: { bytes: new Uint8Array([0x1f, 0x8b, 8]), filename: copyName },
    },
  ];

  it.each(calls)("$command gets its arguments, the host's answer comes back", async ({ save, command, args }) => {
    for (const answer of [true, false]) {
      invoke.mockResolvedValueOnce(answer);
      await expect(save()).resolves.toBe(answer);
    }
    expect(invoke.mock.calls).toEqual([
      [command, args, undefined],
      [command, args, undefined],
    ]);
    // The bytes go as they are: the host's bridge carries a Uint8Array apart from the JSON.
    const sent = invoke.mock.calls[0][1] as { bytes?: unknown };
    if (sent.bytes) expect(sent.bytes).toBeInstanceOf(Uint8Array);
  });

  it.each(calls)("$command: the host's failure text reaches the caller unchanged", async ({ save }) => {
    invoke.mockRejectedValueOnce("Нет доступа к папке (os error 13)");
    await expect(save()).rejects.toBe("Нет доступа к папке (os error 13)");
  });

  it("no download is started", async () => {
    const createObjectURL = vi.fn();
    URL.createObjectURL = createObjectURL;
    invoke.mockResolvedValue(true);
    await saveLxfArchive(new Uint8Array([1]), archiveName);
    expect(createObjectURL).not.toHaveBeenCalled();
  });
});

describe("in a browser", () => {
  let blobs: Blob[];
  let revoked: string[];
  let clicks: { href: string; download: string; attached: boolean }[];

  beforeEach(() => {
    blobs = [];
    revoked = [];
    clicks = [];
    URL.createObjectURL = (blob: Blob) => {
      blobs.push(blob);
      return `blob:test/${blobs.length}`;
    };
    URL.revokeObjectURL = (url: string) => void revoked.push(url);
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push({ href: this.href, download: this.download, attached: this.isConnected });
    });
  });

  const downloads = [
    {
      name: archiveName,
      save: () => saveLxfArchive(new Uint8Array([0x50, 0x4b, 3, 4, 255]), archiveName),
      type: "application/zip",
      content: [0x50, 0x4b, 3, 4, 255],
    },
    {
      name: documentName,
      save: () => saveLenexFile("<LENEX>Дельфин</LENEX>", documentName),
      type: "application/xml;charset=utf-8",
      content: [...new TextEncoder().encode("<LENEX>Дельфин</LENEX>")],
    },
    {
      name: copyName,
      save: () => saveTeamCopy(new Uint8Array([0x1f, 0x8b, 8]), copyName),
      type: "application/gzip",
      content: [0x1f, 0x8b, 8],
    },
  ];

  it.each(downloads)(
    "$name: a link to the content is activated once and removed",
    async ({ name, save, type, content }) => {
      await expect(save()).resolves.toBe(true);
      expect(blobs.map((b) => b.type)).toEqual([type]);
      expect(await bytesOf(blobs[0])).toEqual(content);
      expect(clicks).toEqual([{ href: "blob:test/1", download: name, attached: true }]);
      expect(document.querySelectorAll("a")).toHaveLength(0);
    },
  );

  it("releases the object address 1000 ms later, not before", async () => {
    vi.useFakeTimers();
    await saveLxfArchive(new Uint8Array([1]), archiveName);
    vi.advanceTimersByTime(999);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(["blob:test/1"]);
  });

  it("a link that cannot be activated is removed and its address released; the failure reaches the caller", async () => {
    vi.useFakeTimers();
    vi.mocked(HTMLAnchorElement.prototype.click).mockImplementation(() => {
      throw new Error("blocked");
    });
    await expect(saveLenexFile("<LENEX/>", documentName)).rejects.toThrow("blocked");
    expect(document.querySelectorAll("a")).toHaveLength(0);
    vi.advanceTimersByTime(1000);
    expect(revoked).toEqual(["blob:test/1"]);
  });

  it("a presence flag other than true is no host", async () => {
    window.__KVILTA_HOST__ = "true";
    window.__kviltaInvoke = vi.fn();
    await expect(saveLxfArchive(new Uint8Array([1]), archiveName)).resolves.toBe(true);
    expect(window.__kviltaInvoke).not.toHaveBeenCalled();
    expect(clicks).toHaveLength(1);
  });
});
