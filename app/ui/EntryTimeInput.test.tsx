// @vitest-environment jsdom
// The field as a coach types into it: keystrokes, pastes, focus and blur, with the real core.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EntryTimeInput } from "./EntryTimeInput.tsx";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

afterEach(cleanup);

function Owner({ initial, distance, changes }: { initial: string; distance: number; changes: string[] }) {
  const [value, setValue] = useState(initial);
  const change = (text: string) => {
    changes.push(text);
    setValue(text);
  };
  return <EntryTimeInput value={value} onChange={change} distance={distance} label="Время" />;
}

function field(initial: string, distance: number) {
  const changes: string[] = [];
  render(<Owner initial={initial} distance={distance} changes={changes} />);
  const input = screen.getByRole("textbox", { name: "Время" }) as HTMLInputElement;
  act(() => input.focus());
  return { input, changes };
}

const setNativeValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;

/** The browser's own work for a key the field left alone. */
function defaultAction(input: HTMLInputElement, key: string) {
  const start = input.selectionStart ?? 0;
  const end = input.selectionEnd ?? start;
  let text = input.value;
  let caret = start;
  if (key === "Backspace") {
    const from = start === end ? Math.max(0, start - 1) : start;
    text = text.slice(0, from) + text.slice(end);
    caret = from;
  } else if (key === "Delete") {
    text = text.slice(0, start) + text.slice(start === end ? end + 1 : end);
  } else if (key.length === 1) {
    text = text.slice(0, start) + key + text.slice(end);
    caret = start + 1;
  } else {
    return;
  }
  setNativeValue.call(input, text);
  input.setSelectionRange(caret, caret);
  fireEvent.input(input);
}

function press(input: HTMLInputElement, keys: string) {
  for (const key of keys.split(" ")) {
    const name = key === "⌫" ? "Backspace" : key === "⌦" ? "Delete" : key;
    if (fireEvent.keyDown(input, { key: name })) defaultAction(input, name);
  }
}

function caretAt(input: HTMLInputElement, position: number) {
  input.setSelectionRange(position, position);
}

function paste(input: HTMLInputElement, text: string) {
  fireEvent.paste(input, { clipboardData: { getData: () => text } });
}

describe("typing digits", () => {
  it.each([
    [50, ["3", "34", "34.2", "34.21", "3:42.15"]],
    [100, ["3", "34", "3:42", "3:42.1", "3:42.15"]],
  ])("3 4 2 1 5 on %d m, the caret after each digit", (distance, shown) => {
    const { input } = field("", distance);
    for (const [i, key] of ["3", "4", "2", "1", "5"].entries()) {
      press(input, key);
      expect(input.value).toBe(shown[i]);
      expect(input.selectionStart).toBe(shown[i].length);
    }
  });

  it.each([
    // start text, distance, caret (selection end), keys, shown, caret after
    ["1:02.30", 100, [5, 5], "⌫", "1:03.0", 3],
    ["1:02.30", 100, [1, 1], "5", "15:02.30", 2],
    ["34.21", 50, [2, 2], "⌫", "32.1", 1],
    ["34.21", 50, [2, 2], "⌦", "34.1", 2],
    ["34.21", 50, [0, 0], "⌫", "34.21", 0],
    ["34.21", 50, [0, 5], "7", "7", 1],
    ["1234:56.78", 100, [10, 10], "9", "1234:56.78", 10],
    ["1234:56.78", 100, [1, 1], "9", "1923:45.67", 2],
    ["NT", 50, [2, 2], "⌫", "", 0],
  ] as const)("%s on %d m, selection %j, keys %s → %s", (start, distance, [from, to], keys, shown, caret) => {
    const { input } = field(start, distance);
    input.setSelectionRange(from, to);
    press(input, keys);
    expect(input.value).toBe(shown);
    expect(input.selectionStart).toBe(caret);
  });

  it("selects NT on focus so that a digit replaces it, and an emptied field shows NT again", () => {
    const { input, changes } = field("NT", 50);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 2]);
    press(input, "2");
    expect(input.value).toBe("2");
    press(input, "⌫");
    expect(input.value).toBe("");
    fireEvent.blur(input);
    expect(input.value).toBe("NT");
    expect(changes).toEqual(["2", "", "NT"]);
  });
});

describe("literal typing and letters", () => {
  it("a typed point keeps every later key as typed until the field is focused again", () => {
    const { input } = field("", 100);
    press(input, "3 4 .");
    expect(input.value).toBe("34.");
    press(input, "5 : 1");
    expect(input.value).toBe("34.5:1");
    act(() => input.blur());
    act(() => input.focus());
    input.setSelectionRange(0, input.value.length);
    press(input, "1 2 3");
    expect(input.value).toBe("1:23");
  });

  it.each([
    ["", "n", "N"],
    ["", "n t", "NT"],
    ["34", "a", "34"],
    ["34.21", "x", "34.21"],
    // A decimal comma, as Russian keyboards type it, is a point.
    ["", "3 4 , 2 1", "34.21"],
  ])("%j, typing %s gives %j", (start, keys, shown) => {
    const { input } = field(start, 50);
    caretAt(input, start.length);
    press(input, keys);
    expect(input.value).toBe(shown);
  });
});

describe("pasting", () => {
  it.each([
    ["", 100, " 10230 ", "1:02.30"],
    ["", 100, "1,02.30", "1.02.30"],
    ["34.21", 50, "abc", "34.21"],
    ["34.21", 50, "1:2a", "34.21"],
    ["34.21", 50, "nt", "NT"],
    ["1:02.30", 100, "59.1", "59.1"],
  ])("%j on %d m, pasting %j gives %j", (start, distance, pasted, shown) => {
    const { input } = field(start, distance);
    caretAt(input, 0);
    paste(input, pasted);
    expect(input.value).toBe(shown);
  });

  it("a pasted separator turns literal typing on, an all-digit paste turns it off", () => {
    const { input } = field("", 100);
    paste(input, "NT");
    caretAt(input, 2);
    press(input, "⌫");
    expect(input.value).toBe("N");
    paste(input, "1");
    press(input, "0 2");
    expect(input.value).toBe("1:02");
  });

  it("the owner's paste operation can take the paste over", () => {
    const onChange = vi.fn();
    render(<EntryTimeInput value="" onChange={onChange} distance={50} onPaste={(event) => event.preventDefault()} />);
    paste(screen.getByRole("textbox"), "34.21");
    expect(onChange).not.toHaveBeenCalled();
  });
});

describe("leaving the field", () => {
  it.each([
    ["0:34.21", 50, "34.21", false],
    ["65:00", 100, "65:00.00", false],
    ["n", 100, "NT", false],
    ["", 100, "NT", false],
    ["99", 50, "99", true],
    ["1.02.30", 100, "1.02.30", true],
  ])("%j on %d m becomes %j (invalid: %s)", (start, distance, shown, invalid) => {
    const { input } = field(start, distance);
    fireEvent.blur(input);
    expect(input.value).toBe(shown);
    expect(input.getAttribute("aria-invalid")).toBe(invalid ? "true" : null);
  });

  it("the invalid mark lasts until the next accepted edit", () => {
    const { input } = field("99", 50);
    fireEvent.blur(input);
    expect(input.getAttribute("aria-invalid")).toBe("true");
    act(() => input.focus());
    caretAt(input, 2);
    press(input, "⌫");
    expect(input.getAttribute("aria-invalid")).toBeNull();
  });
});

describe("the field itself", () => {
  it.each([
    [50, "Время: 34.21, 1:02.30 или NT"],
    [100, "Время: 1:02.30 или NT"],
  ])("on %d m offers the decimal keypad and the tooltip %j", (distance, title) => {
    render(<EntryTimeInput value="" onChange={() => {}} distance={distance} />);
    const input = screen.getByRole("textbox");
    expect(input.getAttribute("inputmode")).toBe("decimal");
    expect(input.getAttribute("placeholder")).toBe("NT");
    expect(input.getAttribute("title")).toBe(title);
  });

  it.each([
    // start, owner takes the text, typed with a point, shown after
    ["34", true, "3.4", "3.4"],
    ["34", false, "3.4", "34"],
    ["NT", false, "nt", "NT"],
  ])("%j typed over as %j shows %j, as a controlled field would", async (start, takes, typedText, shown) => {
    const Held = () => {
      const [value, setValue] = useState(start);
      return <EntryTimeInput value={value} onChange={(text) => takes && setValue(text)} distance={50} />;
    };
    render(<Held />);
    const input = screen.getByRole("textbox") as HTMLInputElement;
    expect(input.value).toBe(start);
    await act(async () => {
      setNativeValue.call(input, typedText);
      fireEvent.input(input);
    });
    expect(input.value).toBe(shown);
  });

  it("leaves keys with Ctrl to the browser and lets the owner consume keys first", () => {
    const onChange = vi.fn();
    const consume = (event: { key: string; preventDefault(): void }) => {
      if (event.key === "5") event.preventDefault();
    };
    render(<EntryTimeInput value="34" onChange={onChange} distance={50} onKeyDown={consume} />);
    const input = screen.getByRole("textbox");
    expect(fireEvent.keyDown(input, { key: "1", ctrlKey: true })).toBe(true);
    fireEvent.keyDown(input, { key: "5" });
    expect(onChange).not.toHaveBeenCalled();
  });
});
