// Undo and redo of the draft, shared by both editors: every change of the draft is kept as the
// edits that make it and take it back, the same edits a page applies again onto a newer draft.
import type { Meet } from "../core/index.ts";
import { applyEdits, diffDrafts, type DraftEdit } from "./edits.ts";

export interface DraftStep {
  forward: DraftEdit[];
  inverse: DraftEdit[];
  /** Steps with the same key one after another are one step: the keystrokes of one time. */
  merge?: string;
}

export interface DraftHistory {
  undo: DraftStep[];
  redo: DraftStep[];
}

/** Steps kept for undo; older ones are forgotten. */
export const historyLimit = 200;

export const emptyHistory: DraftHistory = { undo: [], redo: [] };

export type HistoryAction =
  | { type: "undo" }
  | { type: "redo" }
  /** "Вернуть" of a notice: takes back that step, even when others came after it. */
  | { type: "revert"; step: DraftStep }
  /** A newer draft stored by another page; `notice` says what of this page's changes could not be kept. */
  | { type: "storedDraft"; draft: Meet; isDemo: boolean; notice?: string };

/** A notice whose "Вернуть" takes back the step that set it: "pending" until the step is known. */
export type RevertMark = DraftStep | "pending";

interface Tracked {
  draft: Meet;
  isDemo: boolean;
  history: DraftHistory;
  notice: { revert?: RevertMark } | null;
}

export interface HistoryOptions<S, A> {
  /** The key that joins this action's step with the one before it. */
  mergeKey?: (action: A, state: S) => string | undefined;
  /** Actions that start a new history (a newly opened file). */
  resets: (action: A) => boolean;
  notify: (state: S, message: string, error: boolean) => S;
}

export const restoredText = "Данные восстановлены";

/** Names what could not be taken back or done again. */
const notUndone = (what: "undo" | "redo") =>
  what === "undo"
    ? "Отменить не удалось: эти данные уже удалены в другом окне."
    : "Повторить не удалось: эти данные уже удалены в другом окне.";

function pushed(steps: DraftStep[], step: DraftStep): DraftStep[] {
  const next = [...steps, step];
  return next.length > historyLimit ? next.slice(next.length - historyLimit) : next;
}

/** The screen's reducer with undo, redo, "Вернуть" and newer stored drafts added. */
export function withDraftHistory<S extends Tracked, A extends { type: string }>(
  reduce: (state: S, action: A) => S,
  options: HistoryOptions<S, A>,
): (state: S, action: A | HistoryAction) => S {
  const replay = (state: S, edits: DraftEdit[], history: DraftHistory, failed: string): S => {
    const { meet, dropped } = applyEdits(state.draft, edits);
    const next = { ...state, draft: meet, history };
    return dropped.length > 0 ? options.notify(next, failed, true) : next;
  };
  return (state, action) => {
    switch (action.type) {
      case "undo": {
        const step = state.history.undo.at(-1);
        if (!step) return state;
        const history = { undo: state.history.undo.slice(0, -1), redo: pushed(state.history.redo, step) };
        return replay(state, step.inverse, history, notUndone("undo"));
      }
      case "redo": {
        const step = state.history.redo.at(-1);
        if (!step) return state;
        const history = { undo: pushed(state.history.undo, step), redo: state.history.redo.slice(0, -1) };
        return replay(state, step.forward, history, notUndone("redo"));
      }
      case "revert": {
        const { step } = action as Extract<HistoryAction, { type: "revert" }>;
        const { undo, redo } = state.history;
        const history =
          undo.at(-1) === step
            ? { undo: undo.slice(0, -1), redo: pushed(redo, step) }
            : { undo: pushed(undo, { forward: step.inverse, inverse: step.forward }), redo: [] };
        const { meet, dropped } = applyEdits(state.draft, step.inverse);
        const next = { ...state, draft: meet, history };
        return dropped.length > 0
          ? options.notify(next, notUndone("undo"), true)
          : options.notify(next, restoredText, false);
      }
      case "storedDraft": {
        const stored = action as Extract<HistoryAction, { type: "storedDraft" }>;
        const next = { ...state, draft: stored.draft, isDemo: stored.isDemo };
        return stored.notice ? options.notify(next, stored.notice, true) : next;
      }
    }
    const inner = action as A;
    const next = reduce(state, inner);
    if (next.draft === state.draft) return next;
    if (options.resets(inner)) return { ...next, history: emptyHistory };
    const merge = options.mergeKey?.(inner, state);
    const top = state.history.undo.at(-1);
    const joined = merge !== undefined && top?.merge === merge;
    const { forward, inverse } = diffDrafts(state.draft, next.draft);
    const step: DraftStep = joined ? { forward, inverse: top.inverse, merge } : { forward, inverse, merge };
    const undo = joined ? [...state.history.undo.slice(0, -1), step] : pushed(state.history.undo, step);
    const marked = next.notice?.revert === "pending" ? { ...next, notice: { ...next.notice, revert: step } } : next;
    return { ...marked, history: { undo, redo: [] } };
  };
}
