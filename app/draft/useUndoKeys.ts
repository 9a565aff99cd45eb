// Ctrl+Z undoes a change of the draft, Ctrl+Shift+Z and Ctrl+Y redo it, wherever the focus is,
// except in a form field whose text is not yet in the draft: there the browser undoes the typing.
import { useEffect, useRef } from "react";

/** Entry-time fields hand every keystroke to the draft, so their typing is the draft's. */
function typingOwnText(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.classList.contains("kv-time")) return false;
  if (target instanceof HTMLInputElement)
    return !["button", "checkbox", "radio", "submit", "reset", "file", "range", "color"].includes(target.type);
  return target instanceof HTMLTextAreaElement || target.isContentEditable;
}

export function undoKey(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === "z" || key === "я") return event.shiftKey ? "redo" : "undo";
  if ((key === "y" || key === "н") && !event.shiftKey) return "redo";
  return null;
}

/** `paused` while a question is open: nothing changes under it. */
export function useUndoKeys(dispatch: (action: { type: "undo" } | { type: "redo" }) => void, paused: boolean) {
  const state = useRef({ dispatch, paused });
  state.current = { dispatch, paused };
  useEffect(() => {
    const keyDown = (event: KeyboardEvent) => {
      const kind = undoKey(event);
      if (!kind || state.current.paused || event.defaultPrevented || typingOwnText(event.target)) return;
      event.preventDefault();
      state.current.dispatch({ type: kind });
    };
    window.addEventListener("keydown", keyDown);
    return () => window.removeEventListener("keydown", keyDown);
  }, []);
}
