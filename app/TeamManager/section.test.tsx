// @vitest-environment jsdom
import { act, cleanup, render, renderHook, screen } from "@testing-library/react";
import { useReducer } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Meet } from "../core/index.ts";
import { TeamSection, type NavigationSlot, type TeamSectionProps } from "./index.tsx";
import { initialState, reduce } from "./state.ts";
import { testAthlete, testClub, testSwim } from "./testRecords.ts";
import { useNoticeLifetime } from "./useNoticeLifetime.ts";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const meet = (name: string, clubs = [testClub({ athletes: [testAthlete()] })]): Meet => ({
  name,
  city: "",
  startDate: "",
  endDate: "",
  course: "",
  sessions: [],
  events: [],
  clubs,
});

function props(fields: Partial<TeamSectionProps> = {}): TeamSectionProps {
  return {
    initial: "Команда",
    db: { revision: 2, clubs: [testClub({ athletes: [testAthlete({ swims: [testSwim()] })] })] },
    setDb: vi.fn(),
    busy: false,
    setBusy: vi.fn(),
    navigation: { current: null },
    onPage: vi.fn(),
    sheet: meet("Первенство города"),
    close: vi.fn(),
    add: vi.fn(),
    ...fields,
  };
}

const pageShown = () => document.querySelector("[data-page]")?.getAttribute("data-page");

describe("TeamSection", () => {
  it.each([
    ["the team page", {}, "team", "Команда"],
    ["the results page", { initial: "Результаты" as const }, "results", "Результаты"],
    ["the pick page with the draft's name", { initial: "pick" as const }, "pick", "Кого добавить в заявку?"],
    [
      "a protocol handed over, one club",
      { initial: "Результаты" as const, protocol: meet("Кубок") },
      "import",
      "Выберите спортсменов",
    ],
    [
      "a protocol of two clubs",
      {
        protocol: meet("Кубок", [
          testClub({ athletes: [testAthlete()] }),
          testClub({ id: "c2", athletes: [testAthlete()] }),
        ]),
      },
      "import",
      "Выберите клубы",
    ],
    ["the first card in the lesson personal", { example: "personal" as const }, "athleteCard", "Иванов Пётр"],
  ])("shows %s", (_case, fields, page, heading) => {
    render(<TeamSection {...props(fields)} />);
    expect(pageShown()).toBe(page);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(heading);
  });

  it("shows the draft meet's name on the pick page", () => {
    render(<TeamSection {...props({ initial: "pick" })} />);
    expect(screen.getByText("Первенство города")).toBeTruthy();
  });

  it("takes rail labels through the handler it registers while shown", () => {
    const navigation: NavigationSlot = { current: null };
    const given = props({ navigation, initial: "Команда", example: "personal" });
    const { rerender, unmount } = render(<TeamSection {...given} />);
    expect(pageShown()).toBe("athleteCard");

    act(() => navigation.current?.("Результаты"));
    expect(given.onPage).toHaveBeenCalledWith("Результаты");
    rerender(<TeamSection {...given} initial="Результаты" />);
    expect(pageShown()).toBe("results");

    act(() => navigation.current?.("Заявка"));
    expect(given.close).toHaveBeenCalledOnce();
    unmount();
    expect(navigation.current).toBeNull();
  });

  it("disables its controls while busy", () => {
    const { container } = render(<TeamSection {...props({ busy: true })} />);
    expect(container.querySelector("fieldset")?.disabled).toBe(true);
  });
});

describe("useNoticeLifetime", () => {
  it("clears the text 3200 ms after its last setting", () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => {
      const [state, dispatch] = useReducer(reduce, initialState("Команда", { revision: 0, clubs: [] }));
      useNoticeLifetime(state, dispatch);
      return { state, dispatch };
    });
    act(() => result.current.dispatch({ type: "notice", text: "Клуб сохранён" }));
    act(() => vi.advanceTimersByTime(2000));
    act(() => result.current.dispatch({ type: "notice", text: "Клуб сохранён" }));
    act(() => vi.advanceTimersByTime(3199));
    expect(result.current.state.noticeText).toBe("Клуб сохранён");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.state.noticeText).toBe("");
  });
});
