// The one way a file becomes the draft, whichever path it arrived by.
import type { Meet, ReadMode } from "../core/index.ts";
import { replacementPrompt } from "../draft/replacement.ts";
import { hasMeet } from "./derive.ts";
import type { Action, SheetState, StartConditions } from "./state.ts";

export interface OpenContext<F> {
  start: StartConditions;
  /** The state at this moment: the question about replacing sees the draft as it is now. */
  getState: () => SheetState;
  dispatch: (action: Action) => void;
  /** The core's openLenexFile (the browser's or the Node face's). */
  open: (file: F, mode: ReadMode) => Promise<Meet>;
}

// The core's sentence when the core refused; a fault of the program carries none for the user.
export function openFailure(name: string, error: unknown): string {
  const sentence = error instanceof Error && error.name === "LenexError" ? error.message : "";
  const reason = sentence || "Проверьте, что это приглашение LENEX.";
  return `Не удалось открыть «${name}». ${reason}`;
}

const carriesSwims = (meet: Meet) =>
  meet.clubs.some((club) => club.athletes.some((athlete) => athlete.swims !== undefined));

/**
 * Reads the file and hands it on: a results file of the desktop edition to the results page, an
 * invitation to the sheet (asking first when it would replace a club's entries). `busy` is set while
 * the file is read and cleared once it has been handed on, without waiting for the question.
 */
export async function openFile<F extends { readonly name: string }>(
  file: F | null | undefined,
  context: OpenContext<F>,
): Promise<void> {
  const { start, getState, dispatch, open } = context;
  if (start.lesson !== null || !file) return;
  dispatch({ type: "setBusy", busy: true });
  try {
    const meet = await open(file, start.desktop ? "auto" : "entries");
    if (start.desktop && carriesSwims(meet)) {
      dispatch({ type: "showResults", protocol: meet });
      return;
    }
    dispatch({ type: "setSection", section: null });
    const current = getState().draft;
    const replace = () => dispatch({ type: "replaceDraft", draft: meet });
    if (hasMeet(current) && current.clubs.length > 0) {
      dispatch({ type: "ask", prompt: replacementPrompt(meet, current, replace) });
    } else {
      replace();
    }
  } catch (error) {
    dispatch({ type: "showNotice", message: openFailure(file.name, error), error: true });
  } finally {
    dispatch({ type: "setBusy", busy: false });
  }
}
