// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Meet } from "../core/index.ts";
import {
  changeSection,
  keptTeamDb,
  useStoragePersistence,
  useTeamLoading,
  type TeamLoading,
  type TeamScreens,
} from "./hosting.ts";
import type { NavigationSlot, TeamDatabase } from "./index.tsx";
import { SectionRail } from "./Rail.tsx";
import { TeamLoadFailed, TeamLoading as TeamLoadingBlock } from "./TeamPlaceholder.tsx";

// The team module as the loader hands it over: each read waits until the test settles it.
const reads: { resolve: (db: TeamDatabase) => void; reject: (error: Error) => void }[] = [];
const teamModule = {
  readTeamDatabase: () => new Promise<TeamDatabase>((resolve, reject) => reads.push({ resolve, reject })),
  lessonTeamDatabase: (demo: Meet) => ({ revision: 0, clubs: demo.clubs }),
};
const loadTeam = async () => teamModule as unknown as TeamScreens;

afterEach(() => {
  cleanup();
  reads.length = 0;
});

const db = (revision: number): TeamDatabase => ({ revision, clubs: [] });

describe("SectionRail", () => {
  it.each([
    [null, "Заявка"],
    ["pick", "Заявка"],
    ["Команда", "Команда"],
    ["Результаты", "Результаты"],
  ] as const)("section %s marks %s as the current page", (section, current) => {
    render(<SectionRail section={section} busy={false} onSection={() => {}} />);
    const rail = screen.getByRole("navigation", { name: "Разделы" });
    expect(rail.querySelector("[aria-current='page']")?.textContent).toBe(current);
    expect(screen.getByRole("img", { name: "Квилта" })).toBeTruthy();
  });

  it("passes the label pressed, and is disabled while busy", () => {
    const onSection = vi.fn();
    const { rerender } = render(<SectionRail section={null} busy={false} onSection={onSection} />);
    fireEvent.click(screen.getByRole("button", { name: "Результаты" }));
    expect(onSection).toHaveBeenCalledWith("Результаты");
    rerender(<SectionRail section={null} busy onSection={onSection} />);
    const buttons = screen.getAllByRole("button");
    expect(buttons.map((button) => [button.textContent, (button as HTMLButtonElement).disabled])).toEqual([
      ["Заявка", true],
      ["Команда", true],
      ["Результаты", true],
    ]);
  });
});

describe("the placeholder and the failure block", () => {
  it.each([
    ["Команда", "Команда"],
    ["pick", "Кого добавить в заявку?"],
  ] as const)("loading %s", (section, heading) => {
    render(<TeamLoadingBlock section={section} />);
    const block = screen.getByRole("main", { name: `Загрузка раздела ${section}` });
    expect(block.getAttribute("aria-busy")).toBe("true");
    expect(screen.getByRole("heading").textContent).toBe(heading);
    expect(block.querySelectorAll("[aria-hidden='true'] .tm-loading-row")).toHaveLength(5);
  });

  it("offers another try", () => {
    const onRetry = vi.fn();
    render(<TeamLoadFailed onRetry={onRetry} />);
    expect(screen.getByRole("alert").querySelector("h1")?.textContent).toBe("Не удалось загрузить команду");
    fireEvent.click(screen.getByRole("button", { name: "Попробовать снова" }));
    expect(onRetry).toHaveBeenCalledOnce();
  });
});

describe("changeSection", () => {
  it.each([
    ["a registered handler takes any label", true, "Заявка", "handler:Заявка"],
    ["Заявка closes", false, "Заявка", "close"],
    ["another label opens its page", false, "Результаты", "open:Результаты"],
  ] as const)("%s", (_case, registered, name, done) => {
    const calls: string[] = [];
    const navigation: NavigationSlot = { current: registered ? (label) => calls.push(`handler:${label}`) : null };
    changeSection(
      name,
      navigation,
      () => calls.push("close"),
      (page) => calls.push(`open:${page}`),
    );
    expect(calls).toEqual([done]);
  });
});

describe("keptTeamDb", () => {
  it.each([
    [null, 3, 3],
    [5, 4, 5],
    [5, 5, 5],
    [5, 6, 6],
  ])("held %s, loaded %s → %s", (held, loaded, kept) => {
    const heldDb = held === null ? null : db(held);
    const result = keptTeamDb(heldDb, db(loaded));
    expect(result.revision).toBe(kept);
    if (heldDb && kept === held) expect(result).toBe(heldDb);
  });
});

describe("useTeamLoading", () => {
  function mount(fields: Partial<TeamLoading> = {}) {
    const loaded = vi.fn();
    const failed = vi.fn();
    const navigation: NavigationSlot = { current: null };
    const props: TeamLoading = {
      loadTeam,
      armed: true,
      lessonDemo: null,
      reload: 0,
      navigation,
      loaded,
      failed,
      ...fields,
    };
    const hook = renderHook((current: TeamLoading) => useTeamLoading(current), { initialProps: props });
    return { ...hook, props, loaded, failed, navigation };
  }
  const settle = () => act(async () => {});

  it("loads nothing when not armed", async () => {
    mount({ armed: false });
    await settle();
    expect(reads).toHaveLength(0);
  });

  it("drops a load that a newer one replaced", async () => {
    const { loaded } = mount();
    await settle();
    window.dispatchEvent(new Event("focus"));
    await settle();
    expect(reads).toHaveLength(2);
    await act(async () => reads[1].resolve(db(7)));
    await act(async () => reads[0].resolve(db(6)));
    expect(loaded.mock.calls.map(([, loadedDb]) => loadedDb.revision)).toEqual([7]);
  });

  it("does not reload on focus while a team page is registered, and drops outcomes after unmounting", async () => {
    const { navigation, loaded, failed, unmount } = mount();
    await settle();
    navigation.current = () => {};
    window.dispatchEvent(new Event("focus"));
    await settle();
    expect(reads).toHaveLength(1);
    unmount();
    await act(async () => reads[0].reject(new Error("нет")));
    window.dispatchEvent(new Event("focus"));
    await settle();
    expect([reads.length, loaded.mock.calls.length, failed.mock.calls.length]).toEqual([1, 0, 0]);
  });

  it("reports a failure and loads again when reload changes", async () => {
    const { props, rerender, loaded, failed } = mount();
    await settle();
    await act(async () => reads[0].reject(new Error("нет")));
    expect(failed).toHaveBeenCalledOnce();
    rerender({ ...props, reload: 1 });
    await settle();
    await act(async () => reads[1].resolve(db(2)));
    expect(loaded).toHaveBeenCalledWith(teamModule, db(2));
  });

  it("builds the lesson database without reading the store", async () => {
    const demo = { clubs: [{ id: "demo", name: "Демо", athletes: [] }] } as unknown as Meet;
    const { loaded } = mount({ lessonDemo: demo });
    await settle();
    expect(reads).toHaveLength(0);
    expect(loaded).toHaveBeenCalledWith(teamModule, { revision: 0, clubs: demo.clubs });
  });
});

describe("useStoragePersistence", () => {
  const storage = (persisted: boolean, persist: boolean | Error) =>
    ({
      persisted: vi.fn(async () => persisted),
      persist: vi.fn(async () => {
        if (persist instanceof Error) throw persist;
        return persist;
      }),
    }) as unknown as StorageManager;

  it.each<[string, StorageManager | undefined, string]>([
    ["kept already, not asked again", storage(true, false), "kept"],
    ["asked and agreed", storage(false, true), "kept"],
    ["asked and refused", storage(false, false), "notKept"],
    ["the request failed", storage(false, new Error("no")), "unavailable"],
    ["no storage manager", undefined, "unavailable"],
  ])("%s", async (_case, manager, answer) => {
    const { result, rerender } = renderHook(({ active }) => useStoragePersistence(active, manager), {
      initialProps: { active: false },
    });
    expect(result.current).toBeNull();
    rerender({ active: true });
    await vi.waitFor(() => expect(result.current).toBe(answer));
    rerender({ active: false });
    rerender({ active: true });
    if (manager) expect(manager.persist).toHaveBeenCalledTimes(_case.startsWith("kept") ? 0 : 1);
  });
});
