// The section's only way to change the team database: store with the revision check, then move
// the view; on failure re-read the store and show the failure's sentence.
import { pageAfterCommit } from "./derive.ts";
import type { Action, CommitKind, TeamPage, TeamState } from "./state.ts";
import { readTeamDatabase, writeTeamDatabase, type TeamDatabase } from "./store.ts";

export const saveFailedText = "Не удалось сохранить изменения. Проверьте свободное место.";

/** The failure's own text, or the saving sentence when it carries none. */
export function failureText(failure: unknown): string {
  const text = typeof failure === "string" ? failure : (failure as { message?: unknown } | null)?.message;
  return typeof text === "string" && text !== "" ? text : saveFailedText;
}

export interface TeamChange {
  database: TeamDatabase;
  /** Shown after success; an empty text shows nothing. */
  notice: string;
  kind: CommitKind;
  /** The club to select after a write. */
  clubId?: string | null;
  /** A removal that reopens the current page (the confirm prompt's reset flag). */
  reset?: boolean;
}

export interface CommitContext {
  /** In a team lesson commits only raise the revision and never touch the store. */
  lesson: boolean;
  /** `teamDb` as the change was made. */
  held: TeamDatabase;
  page: TeamPage;
  state: TeamState;
  setDb: (database: TeamDatabase) => void;
  setBusy: (busy: boolean) => void;
  dispatch: (action: Action) => void;
  openTeamPage: (page: TeamPage, clubId: string | null) => void;
}

export async function commitTeamChange(change: TeamChange, context: CommitContext): Promise<void> {
  const { held, dispatch } = context;
  context.setBusy(true);
  dispatch({ type: "commitStarted" });
  let stored: TeamDatabase;
  try {
    stored = context.lesson
      ? { ...change.database, revision: change.database.revision + 1 }
      : await writeTeamDatabase(change.database);
  } catch (failure) {
    const current = context.lesson ? held : await readTeamDatabase().catch(() => null);
    if (current && current.revision !== held.revision) {
      dispatch({ type: "conflict" });
      context.openTeamPage(context.page, null);
      context.setDb(current);
    }
    dispatch({ type: "error", text: failureText(failure) });
    context.setBusy(false);
    return;
  }
  const removed = change.kind === "remove";
  dispatch({
    type: "committed",
    undo: removed ? held.clubs : null,
    undoStandards: removed ? held.standards : undefined,
  });
  context.setDb(stored);
  const next = pageAfterCommit(
    change.kind,
    context.page,
    context.state,
    stored,
    change.clubId ?? null,
    change.reset ?? false,
  );
  if (next) context.openTeamPage(next.page, next.clubId);
  dispatch({ type: "notice", text: change.notice });
  context.setBusy(false);
}
