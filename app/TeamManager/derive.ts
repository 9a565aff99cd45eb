// What the section shows, computed from its state, its page and the database.
import type { Athlete, Club } from "../core/index.ts";
import { meetKey } from "./matching.ts";
import type { CommitKind, TeamPage, TeamState } from "./state.ts";
import type { TeamDatabase } from "./store.ts";

export type TeamView =
  | { kind: "import" }
  | { kind: "clubForm" }
  | { kind: "athleteForm"; club: Club; athlete: Athlete | null }
  | { kind: "athleteCard"; club: Club; athlete: Athlete }
  | { kind: "pick" }
  | { kind: "team" }
  | { kind: "meet"; meetKey: string }
  | { kind: "results" };

function findAthlete(database: TeamDatabase, id: string | null): { club: Club; athlete: Athlete } | null {
  if (id === null) return null;
  for (const club of database.clubs) {
    const athlete = club.athletes.find((each) => each.id === id);
    if (athlete) return { club, athlete };
  }
  return null;
}

/** The view the section shows; the first that applies wins. */
export function teamView(state: TeamState, page: TeamPage, database: TeamDatabase): TeamView {
  const open = findAthlete(database, state.openAthleteId);
  if (state.importData) return { kind: "import" };
  if (state.openForm === "newClub" || state.openForm === "editClub") return { kind: "clubForm" };
  if (state.openForm === "athlete") {
    const club = open?.club ?? database.clubs.find((each) => each.id === state.selectedClubId);
    if (club) return { kind: "athleteForm", club, athlete: open?.athlete ?? null };
  }
  if (open) return { kind: "athleteCard", ...open };
  if (page === "pick") return { kind: "pick" };
  if (page === "Команда") return { kind: "team" };
  const key = state.openMeetKey;
  if (
    key !== null &&
    database.clubs.some((club) => club.athletes.some((athlete) => athlete.swims?.some((swim) => meetKey(swim) === key)))
  ) {
    return { kind: "meet", meetKey: key };
  }
  return { kind: "results" };
}

export interface NoticeView {
  text: string;
  /** "Вернуть" and "×" are offered. */
  undoable: boolean;
}

export function noticeView(state: TeamState): NoticeView | null {
  const undoShown = state.undo !== null && state.importData === null && state.openForm === null;
  if (state.noticeText === "" && !undoShown) return null;
  return { text: state.noticeText || "Данные удалены", undoable: state.undo !== null };
}

/** Where a successful commit leads: a page and a club to select, or nowhere (the view stays). */
export function pageAfterCommit(
  kind: CommitKind,
  page: TeamPage,
  state: Pick<TeamState, "importData">,
  stored: TeamDatabase,
  clubId: string | null,
  reset: boolean,
): { page: TeamPage; clubId: string | null } | null {
  const current = page === "pick" ? "Команда" : page;
  switch (kind) {
    case "write":
      if (page === "pick") return { page, clubId: clubId ?? (stored.clubs.length === 1 ? stored.clubs[0].id : null) };
      if (state.importData && page === "Результаты") return { page, clubId };
      return { page: "Команда", clubId };
    case "remove":
      return reset ? { page: current, clubId: null } : null;
    case "undo":
      return { page: current, clubId: null };
  }
}
