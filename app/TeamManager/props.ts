// The team section's props and the rail slot it registers in: shared by the section's root, its
// pages and the sheet's hosting.
import type { Club, Meet } from "../core/index.ts";
import type { RailSection, TeamLesson, TeamPage } from "./state.ts";
import type { TeamDatabase } from "./store.ts";

/** Takes a rail label; the section registers one while it is shown. */
export type NavigationHandler = (name: RailSection) => void;

/** The slot the section registers its rail handler in (a React ref object fits). */
export interface NavigationSlot {
  current: NavigationHandler | null;
}

export interface TeamSectionProps {
  /** The lesson in a team lesson: commits stay in memory and no file can be loaded. */
  example?: TeamLesson;
  /** The sheet's `section`: the page shown. */
  initial: TeamPage;
  db: TeamDatabase;
  setDb: (database: TeamDatabase) => void;
  busy: boolean;
  setBusy: (busy: boolean) => void;
  navigation: NavigationSlot;
  /** Sets the sheet's `section`. */
  onPage: (page: TeamPage) => void;
  /** A results file the sheet read, imported first. */
  protocol?: Meet | null;
  /** The working draft. */
  sheet: Meet;
  /** Back to the entry sheet (`closeTeamSection`). */
  close: () => void;
  /** Copies picked roster athletes into the draft (`addFromRoster`). */
  add: (club: Club) => void;
}
