// The classic editor's screen state as types: read by the derived views and changed by the state's
// operations.
import type { Athlete, Entry, Meet } from "../core/index.ts";
import type { DraftHistory, RevertMark } from "../draft/history.ts";
import type { ConfirmPrompt } from "../ui/ConfirmDialog.tsx";

export type View = "program" | "clubs" | "athletes" | "entries";
export type GenderFilter = "all" | "M" | "F";
export type DialogName = "athlete" | "club" | "event";
export type Tone = "success" | "info" | "error";

export interface LegacyNotice {
  message: string;
  tone: Tone;
  /** "Вернуть" takes back the change that set the notice. */
  revert?: RevertMark;
}

export interface LegacyState {
  draft: Meet;
  isDemo: boolean;
  /** Undo and redo of the draft, for the session. */
  history: DraftHistory;
  view: View;
  currentClubId: string;
  currentAthleteId: string;
  detailOpen: boolean;
  navOpen: boolean;
  athleteQuery: string;
  genderFilter: GenderFilter;
  clubQuery: string;
  eventQuery: string;
  sessionFilter: string;
  openDialog: DialogName | null;
  editedAthlete: Athlete | null;
  newClub: boolean;
  notice: LegacyNotice | null;
  busy: boolean;
  /** The replacement question, asked before a file replaces a draft holding clubs. */
  prompt: ConfirmPrompt | null;
}

export type Filters = Pick<
  LegacyState,
  "athleteQuery" | "genderFilter" | "clubQuery" | "eventQuery" | "sessionFilter" | "detailOpen"
>;

/** Entry members as set entry merges them; `undefined` removes a member. */
export type EntryChanges = Partial<Pick<Entry, "entryTime" | "special" | "status">>;
