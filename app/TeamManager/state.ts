// The team section's own state: created afresh each time the section opens, reset in part by every
// navigation, and changed only through `reduce`.
import type { Club, Meet } from "../core/index.ts";
import type { BackupFile } from "./backup.ts";
import type { TeamDatabase, TeamStandardSet } from "./store.ts";

/** The section's pages; the sheet's `section` holds one of them while the section is shown. */
export type TeamPage = "Команда" | "Результаты" | "pick";

/** The labels of the rail: the entry sheet and the two team pages it reaches. */
export type RailSection = "Заявка" | "Команда" | "Результаты";

/** The team lessons of the web edition. */
export type TeamLesson = "roster" | "history" | "personal";

export type OpenForm = "newClub" | "editClub" | "athlete";
export type CardMode = "best" | "all";
export type CommitKind = "write" | "remove" | "undo";

/** A pending removal: what the dialog asks, and the club list it would store. */
export interface ConfirmPrompt {
  title: string;
  body: string;
  clubs: Club[];
  /** The rank lists after the removal, when it removes lists. */
  standards?: TeamStandardSet[];
  /** After the removal, reopen the current page with no club. */
  reset: boolean;
}

export interface TeamState {
  selectedClubId: string | null;
  search: string;
  cardMode: CardMode;
  openAthleteId: string | null;
  openMeetKey: string | null;
  importData: Meet | null;
  pickSelection: string[];
  openForm: OpenForm | null;
  errorText: string;
  noticeText: string;
  /** Counts every setting of the notice text, so the same text set twice lives its full time again. */
  noticeSetting: number;
  confirm: ConfirmPrompt | null;
  /** The club list as it was before the last removal. */
  undo: Club[] | null;
  /** The rank lists as they were before the last removal. */
  undoStandards?: TeamStandardSet[];
  /** The team page's rank filter: a rank's label, `noRank`, or "" for every athlete. */
  rankFilter: string;
  /** The race the athlete card's chart shows (its race kind), or null for the first. */
  chartRace: string | null;
  /** The roster paste dialog is open. */
  pasting: boolean;
  /** A copy read from a file, waiting for the coach to confirm the restore. */
  restoreCopy: BackupFile | null;
}

/** The rank filter's value for athletes who have met no rank. */
export const noRank = "-";

export function initialState(
  page: TeamPage,
  database: TeamDatabase,
  lesson?: TeamLesson,
  protocol?: Meet | null,
): TeamState {
  const onlyClub = database.clubs.length === 1 ? database.clubs[0] : undefined;
  const selectsOnlyClub = page === "pick" || lesson === "roster" || lesson === "personal";
  return {
    selectedClubId: selectsOnlyClub && onlyClub ? onlyClub.id : null,
    search: "",
    cardMode: "best",
    openAthleteId: lesson === "personal" ? (database.clubs[0]?.athletes[0]?.id ?? null) : null,
    openMeetKey: null,
    importData: protocol ?? null,
    pickSelection: [],
    openForm: null,
    errorText: "",
    noticeText: "",
    noticeSetting: 0,
    confirm: null,
    undo: null,
    rankFilter: "",
    chartRace: null,
    pasting: false,
    restoreCopy: null,
  };
}

export type Action =
  /** Navigation to a page: the page itself is the sheet's `section`, set beside this. */
  | { type: "open"; clubId: string | null }
  | { type: "commitStarted" }
  | { type: "committed"; undo: Club[] | null; undoStandards?: TeamStandardSet[] }
  | { type: "conflict" }
  | { type: "error"; text: string }
  | { type: "notice"; text: string }
  | { type: "noticeExpired"; setting: number }
  | { type: "dropUndo" }
  | { type: "confirm"; prompt: ConfirmPrompt | null }
  /** The club select: the club, an empty search and an empty pick selection. */
  | { type: "selectClub"; clubId: string | null }
  | { type: "search"; text: string }
  | { type: "cardMode"; mode: CardMode }
  /** An athlete link: the card in best times, the notice text cleared. */
  | { type: "openAthlete"; athleteId: string }
  | { type: "closeAthlete" }
  | { type: "openMeet"; key: string }
  | { type: "importData"; meet: Meet }
  | { type: "openForm"; form: OpenForm | null; clubId?: string }
  | { type: "pick"; ids: string[] }
  | { type: "rankFilter"; label: string }
  | { type: "chartRace"; race: string }
  | { type: "pasting"; open: boolean }
  | { type: "restoreCopy"; copy: BackupFile | null };

export function reduce(state: TeamState, action: Action): TeamState {
  switch (action.type) {
    case "open":
      return {
        ...state,
        selectedClubId: action.clubId,
        search: "",
        openAthleteId: null,
        openMeetKey: null,
        pickSelection: [],
        openForm: null,
        importData: null,
        errorText: "",
        noticeText: "",
        rankFilter: "",
        pasting: false,
        restoreCopy: null,
      };
    case "commitStarted":
      return { ...state, errorText: "" };
    case "committed":
      return { ...state, undo: action.undo, undoStandards: action.undo ? action.undoStandards : undefined };
    case "conflict":
      return { ...state, undo: null, undoStandards: undefined };
    case "error":
      return { ...state, errorText: action.text };
    case "notice":
      return { ...state, noticeText: action.text, noticeSetting: state.noticeSetting + 1 };
    case "noticeExpired":
      return action.setting === state.noticeSetting ? { ...state, noticeText: "" } : state;
    case "dropUndo":
      return { ...state, undo: null, undoStandards: undefined, noticeText: "" };
    case "confirm":
      return { ...state, confirm: action.prompt };
    case "selectClub":
      return { ...state, selectedClubId: action.clubId, search: "", pickSelection: [] };
    case "search":
      return { ...state, search: action.text };
    case "cardMode":
      return { ...state, cardMode: action.mode };
    case "openAthlete":
      return { ...state, openAthleteId: action.athleteId, cardMode: "best", noticeText: "", chartRace: null };
    case "closeAthlete":
      return { ...state, openAthleteId: null };
    case "openMeet":
      return { ...state, openMeetKey: action.key };
    case "importData":
      return { ...state, importData: action.meet };
    case "openForm":
      return { ...state, openForm: action.form, selectedClubId: action.clubId ?? state.selectedClubId };
    case "pick":
      return { ...state, pickSelection: action.ids };
    case "rankFilter":
      return { ...state, rankFilter: action.label };
    case "chartRace":
      return { ...state, chartRace: action.race };
    case "pasting":
      return { ...state, pasting: action.open };
    case "restoreCopy":
      return { ...state, restoreCopy: action.copy };
  }
}
