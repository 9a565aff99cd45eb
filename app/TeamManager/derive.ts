// What the section shows, computed from its state, its page and the database.
import type { Athlete, Club, SwimRecord, TimeStandardList } from "../core/index.ts";
import { formatDate } from "../draft/names.ts";
import { courseLabel } from "./history.ts";
import { meetKey } from "./matching.ts";
import { highestRank, highestRankLabel, rankNote, rankText } from "./ranks.ts";
import { noRank, type CommitKind, type TeamPage, type TeamState } from "./state.ts";
import type { TeamDatabase } from "./store.ts";

export type TeamView =
  | { kind: "import" }
  | { kind: "clubForm" }
  | { kind: "athleteForm"; club: Club; athlete: Athlete | null }
  | { kind: "athleteCard"; club: Club; athlete: Athlete }
  | { kind: "pick" }
  | { kind: "team" }
  | { kind: "meet"; meetKey: string }
  | { kind: "results" }
  | { kind: "paste"; into: Club };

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
  const pasteClub = state.pasting ? database.clubs.find((each) => each.id === state.selectedClubId) : undefined;
  if (pasteClub) return { kind: "paste", into: pasteClub };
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

/** "I — 100 м — Вольный стиль, 25 м · 01:03.50 · Кубок осени · 10.10.2026": the highest rank and where it was first met. */
export function highestRankLine(athlete: Athlete, lists: readonly TimeStandardList[]): string {
  const rank = highestRank(athlete, lists);
  if (!rank) return "";
  const { swim } = rank;
  return `${rank.label} — ${swim.label}, ${courseLabel(swim.course)} · ${swim.time} · ${swim.meet} · ${formatDate(swim.date)}`;
}

/** The rank text beside each row of the card's best times. */
export function cardRanks(
  athlete: Athlete,
  swims: readonly SwimRecord[],
  lists: readonly TimeStandardList[],
): string[] | undefined {
  if (lists.length === 0) return undefined;
  return swims.map((swim) => rankText(rankNote(athlete, swim, lists)));
}

/** The athletes the team page lists, with the rank filter applied ("" keeps everyone). */
export function rankFiltered<T extends { athlete: Athlete }>(
  rows: readonly T[],
  filter: string,
  lists: readonly TimeStandardList[],
): T[] {
  if (filter === "" || lists.length === 0) return [...rows];
  return rows.filter(({ athlete }) => (highestRankLabel(athlete, lists) ?? noRank) === filter);
}
