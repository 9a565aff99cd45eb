// The section's only way to change the team database: store with the revision check, then move
// the view. When another window stored first, the change is made again on its record and stored,
// the view kept as it is; only a record changed on both sides is asked about. Any other failure
// shows its sentence.
import type { Club, Meet } from "../core/index.ts";
import { applyEdits, diffDrafts, type DraftEdit } from "../draft/edits.ts";
import { fullName } from "../draft/names.ts";
import { emptyDraft } from "../draft/store.ts";
import { pageAfterCommit } from "./derive.ts";
import type { Action, CommitKind, TeamPage, TeamState } from "./state.ts";
import { readTeamDatabase, writeTeamDatabase, type TeamDatabase } from "./store.ts";

export const saveFailedText = "Не удалось сохранить изменения. Проверьте свободное место.";
export const mergedText = "База изменилась в другом окне; ваше изменение добавлено к её новой версии.";

/** Asked when the same records were changed here and in another window. */
export interface ConflictQuestion {
  /** The records changed on both sides, by name. */
  names: string[];
  /** Stores this window's version of them over the other's. */
  overwrite: () => Promise<void>;
  /** Takes the other window's database and leaves this change. */
  keep: () => void;
}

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
  ask: (question: ConflictQuestion) => void;
}

/** The clubs as a draft of their own, so the draft's edits say what changed in them; one meet
 * around every such draft, so that only the clubs differ. */
const noMeet = emptyDraft();
const asMeet = (clubs: Club[]): Meet => ({ ...noMeet, clubs });

/** `now` with every club and athlete equal to one of `was` replaced by it, so a diff sees only real changes. */
function sharingEqual(was: Club[], now: Club[]): Club[] {
  const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
  return now.map((club) => {
    const old = was.find((c) => c.id === club.id);
    if (!old) return club;
    if (same(old, club)) return old;
    const athletes = club.athletes.map((a) => {
      const kept = old.athletes.find((o) => o.id === a.id);
      return kept && same(kept, a) ? kept : a;
    });
    return { ...club, athletes };
  });
}

const recordKey = (edit: DraftEdit) =>
  edit.kind === "meet"
    ? "meet"
    : edit.kind === "club"
      ? edit.clubId
      : `${edit.clubId} ${"athleteId" in edit ? edit.athleteId : edit.kind}`;

/**
 * This window's change (from `held` to `mine`) made on the database another window stored, and
 * the names of the records both changed or that are gone there.
 */
export function mergeTeamChange(held: TeamDatabase, mine: TeamDatabase, theirs: TeamDatabase) {
  const base = asMeet(held.clubs);
  const ours = diffDrafts(base, asMeet(mine.clubs)).forward;
  const other = new Set(diffDrafts(base, asMeet(sharingEqual(held.clubs, theirs.clubs))).forward.map(recordKey));
  const { meet, dropped } = applyEdits(asMeet(theirs.clubs), ours);
  const names = new Set<string>();
  const record = (clubs: Club[], edit: DraftEdit) => {
    const club = clubs.find((c) => c.id === ("clubId" in edit ? edit.clubId : ""));
    return edit.kind === "athlete" ? club?.athletes.find((a) => a.id === edit.athleteId) : club;
  };
  for (const edit of ours) {
    const agreed = JSON.stringify(record(meet.clubs, edit)) === JSON.stringify(record(theirs.clubs, edit));
    if ((!other.has(recordKey(edit)) || agreed) && !dropped.includes(edit)) continue;
    const club = [...mine.clubs, ...held.clubs].find((c) => c.id === ("clubId" in edit ? edit.clubId : ""));
    const athlete =
      edit.kind === "athlete" || edit.kind === "entry"
        ? club?.athletes.find((a) => a.id === edit.athleteId)
        : undefined;
    names.add(athlete ? fullName(athlete) : (club?.name ?? ""));
  }
  return { clubs: meet.clubs, conflicts: [...names] };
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
      const merged = mergeTeamChange(held, change.database, current);
      const again = () =>
        commitTeamChange(
          { ...change, database: { ...current, clubs: merged.clubs }, notice: mergedText },
          { ...context, held: current },
        );
      if (merged.conflicts.length === 0) {
        context.setBusy(false);
        return again();
      }
      context.ask({ names: merged.conflicts, overwrite: again, keep: () => context.setDb(current) });
      context.setBusy(false);
      return;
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
