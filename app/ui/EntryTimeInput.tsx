import {
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type ClipboardEvent,
  type FocusEvent,
  type FormEvent,
  type KeyboardEvent,
} from "react";
import { formatTypedDigits, normalizeEntryTime, toDisplayTime } from "../core/index.ts";
import "./EntryTimeInput.css";

export interface EntryTimeInputProps {
  value: string;
  /** Receives every accepted text; the owner writes it into the entry at once. */
  onChange: (text: string) => void;
  /** The event's distance in metres: 50 and less reads digits seconds first. */
  distance: number;
  label?: string;
  title?: string;
  placeholder?: string;
  className?: string;
  id?: string;
  /** Ids of the texts describing the time, such as its standard mark. */
  describedBy?: string;
  onFocus?: (event: FocusEvent<HTMLInputElement>) => void;
  onBlur?: (event: FocusEvent<HTMLInputElement>) => void;
  /** Runs first; calling preventDefault consumes the key. */
  onKeyDown?: (event: KeyboardEvent<HTMLInputElement>) => void;
  /** Runs first; calling preventDefault consumes the paste. */
  onPaste?: (event: ClipboardEvent<HTMLInputElement>) => void;
}

const separators = new Set([".", ":", ","]);
const digitsOnly = (text: string) => text.replace(/\D/g, "");
const digitCount = (text: string) => digitsOnly(text).length;
// "NT", or groups of digits joined by single separators: 1:02.30, 34.21, 102.
const pasteShape = /^(NT|\d+([:.]\d+)*)$/;

/** The position right after the k-th digit of text (0 at the start, the end when it has fewer). */
function caretAfterDigit(text: string, k: number): number {
  if (k <= 0) return 0;
  let seen = 0;
  for (let i = 0; i < text.length; i++) {
    if (/\d/.test(text[i]) && ++seen === k) return i + 1;
  }
  return text.length;
}

function cleaned(text: string): string {
  return text.replace(/\s/g, "").replace(",", ".").toUpperCase();
}

const lettersRefused = "В поле времени — только цифры, «:», «.» или NT.";

/** Why the time cannot be read, in the core's words; null when it can. */
function unreadable(text: string): string | null {
  try {
    normalizeEntryTime(text);
    return null;
  } catch (error) {
    return error instanceof Error ? error.message : "Время не прочитано.";
  }
}

/** A one-line entry-time field: digits are laid out by distance, a typed separator switches to literal typing. */
export function EntryTimeInput(props: EntryTimeInputProps) {
  const { value, onChange, distance } = props;
  const input = useRef<HTMLInputElement>(null);
  const literal = useRef(false);
  const pending = useRef<{ text: string; caret: number } | null>(null);
  // Why the field refused the last text or cannot read the one it shows, one line under it.
  const [why, setWhy] = useState<string | null>(null);
  const whyId = useId();

  const shown = useRef(value);
  shown.current = value;

  // The field's text is written here, after the commit has changed everything else it changes:
  // writing the text of a focused field lays the page out at once, and written during the
  // commit, before the standard mark beside it changes, the page would be laid out twice.
  // Once the field shows the owner's new text, the caret goes where the edit left it.
  useLayoutEffect(() => {
    const field = input.current;
    if (!field) return;
    if (field.value !== value) field.value = value;
    const target = pending.current;
    if (!target || field.value !== target.text) return;
    pending.current = null;
    if (document.activeElement === field) field.setSelectionRange(target.caret, target.caret);
  });

  // After an edit the browser made itself, the field shows the owner's text again, as a
  // controlled field would: the owner's new one, or the old one when the owner kept it. Queued
  // after the owner's update, so it runs once that is drawn.
  function putBack(field: HTMLInputElement) {
    queueMicrotask(() => {
      if (field.value !== shown.current) field.value = shown.current;
    });
  }

  function reformat(digits: string, k: number) {
    const text = formatTypedDigits(digits.slice(0, 8), distance);
    pending.current = { text, caret: caretAfterDigit(text, k) };
    setWhy(null);
    if (text === value && input.current) {
      // The owner has nothing to apply: the field shows the text already, or is put back to it.
      input.current.value = text;
      input.current.setSelectionRange(pending.current.caret, pending.current.caret);
      pending.current = null;
    } else {
      onChange(text);
    }
  }

  function handOn(text: string) {
    setWhy(null);
    if (text !== value) onChange(text);
  }

  function keyDown(event: KeyboardEvent<HTMLInputElement>) {
    props.onKeyDown?.(event);
    if (event.defaultPrevented) return;
    if (event.ctrlKey || event.metaKey || event.altKey || literal.current) return;
    const { key } = event;
    if (separators.has(key)) {
      literal.current = true;
      return;
    }
    const typed = /^\d$/.test(key) ? key : "";
    if (!typed && key !== "Backspace" && key !== "Delete") return;
    event.preventDefault();
    const field = event.currentTarget;
    const text = field.value;
    const start = field.selectionStart ?? text.length;
    const end = field.selectionEnd ?? start;
    const digits = digitsOnly(text);
    let a = digitCount(text.slice(0, start));
    let b = digitCount(text.slice(0, end));
    if (start === end) {
      if (key === "Backspace" && a > 0) a -= 1;
      if (key === "Delete") b += 1;
    }
    reformat(digits.slice(0, a) + typed + digits.slice(b), a + (typed ? 1 : 0));
  }

  function textChanged(event: FormEvent<HTMLInputElement>) {
    const field = event.currentTarget;
    readTyped(field);
    putBack(field);
  }

  function readTyped(field: HTMLInputElement) {
    const text = cleaned(field.value);
    if (text === "N" || text === "NT") return handOn(text);
    if (/[^\d:.]/.test(text)) {
      field.value = value;
      setWhy(lettersRefused);
      return;
    }
    if (literal.current || (/[:.]/.test(text) && !/[:.]/.test(value))) {
      literal.current = true;
      const at = field.selectionStart ?? field.value.length;
      pending.current = { text, caret: cleaned(field.value.slice(0, at)).length };
      return handOn(text);
    }
    const caret = field.selectionStart ?? field.value.length;
    reformat(digitsOnly(text), digitCount(field.value.slice(0, caret)));
  }

  function paste(event: ClipboardEvent<HTMLInputElement>) {
    props.onPaste?.(event);
    if (event.defaultPrevented) return;
    // A paste always replaces the whole text.
    event.preventDefault();
    const text = event.clipboardData.getData("text").trim().replace(",", ".").toUpperCase();
    if (!pasteShape.test(text)) {
      setWhy(`Вставленный текст «${text.slice(0, 20)}» не похож на время.`);
      return;
    }
    if (/^\d+$/.test(text)) {
      literal.current = false;
      reformat(text, text.length);
    } else {
      literal.current = true;
      pending.current = { text, caret: text.length };
      handOn(text);
    }
  }

  function focus(event: FocusEvent<HTMLInputElement>) {
    literal.current = false;
    if (event.currentTarget.value === "NT") event.currentTarget.select();
    props.onFocus?.(event);
  }

  function blur(event: FocusEvent<HTMLInputElement>) {
    const text = event.currentTarget.value;
    const shown = toDisplayTime(text);
    setWhy(unreadable(shown));
    if (shown !== text) onChange(shown);
    props.onBlur?.(event);
  }

  const short = distance <= 50;
  const describedBy = [props.describedBy, why ? whyId : ""].filter(Boolean).join(" ") || undefined;
  const field = (
    <input
      ref={input}
      id={props.id}
      className={["kv-time", why ? "kv-time-invalid" : "", props.className ?? ""].filter(Boolean).join(" ")}
      type="text"
      inputMode="decimal"
      autoComplete="off"
      spellCheck={false}
      aria-label={props.label}
      aria-invalid={why ? true : undefined}
      aria-describedby={describedBy}
      title={props.title ?? (short ? "Время: 34.21, 1:02.30 или NT" : "Время: 1:02.30 или NT")}
      placeholder={props.placeholder ?? "NT"}
      onKeyDown={keyDown}
      onChange={textChanged}
      onPaste={paste}
      onFocus={focus}
      onBlur={blur}
    />
  );
  // The box lays out as the bare field until there is a reason to show; the field stays mounted.
  return (
    <span className={why ? "kv-time-box kv-time-box-why" : "kv-time-box"}>
      {field}
      {why && (
        <span id={whyId} className="kv-time-why" role="alert">
          {why}
        </span>
      )}
    </span>
  );
}
