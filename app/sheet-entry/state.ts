// The sheet screen's state: every field with its initial value, and one pure reducer over it.
import { allowanceSentence, readReport, type Athlete, type Club, type Meet } from "../core/index.ts";
import type { TeamStandardSet } from "../TeamManager/store.ts";
import { lessonDraft } from "../draft/demo.ts";
import { countLabel, eventNouns, eventTitle, personName } from "../draft/names.ts";
import {
  emptyHistory,
  withDraftHistory,
  type DraftHistory,
  type HistoryAction,
  type RevertMark,
} from "../draft/history.ts";
import { sheetDraft, type DraftRecord } from "../draft/store.ts";
import { sameStoredTime } from "../draft/storedTime.ts";
import { keptTeamDb, type TeamScreens } from "../TeamManager/hosting.ts";
import type { RosterAddition } from "../TeamManager/SheetHosting.tsx";
import type { ConfirmPrompt } from "../ui/ConfirmDialog.tsx";
import type { NoticeMessage } from "../ui/Notice.tsx";
import { currentClub } from "./selection.ts";
import { addEntry, removeEntry, setEntryStatus, updateEntry, type StatusChoice } from "./entries.ts";
import type { RefusalTarget } from "./export.ts";
import { showAthleteEvents, type AthleteSort, type Mode, type Scope, type ViewChange } from "./programme.ts";
import { askRemoveRelayTeam, changeRelays, withoutRelaySwimmer, type RelayChange } from "./relays.ts";

/** What the read of a file allowed, as one sentence; empty for a meet read strictly. */
const readNotice = (meet: Meet) => allowanceSentence(readReport(meet));

export const lessonKeys = ["race", "team", "person", "export", "lxf", "lef", "roster", "personal", "history"] as const;
export type LessonKey = (typeof lessonKeys)[number];
const teamLessons: readonly LessonKey[] = ["roster", "personal", "history"];

/** Fixed for the life of the screen. */
export interface StartConditions {
  desktop: boolean;
  /** A recognised lesson key (web edition only); practice mode is on exactly when it is set. */
  lesson: LessonKey | null;
  railShown: boolean;
}

export function startConditions(desktop: boolean, search: string): StartConditions {
  const key = desktop ? null : new URLSearchParams(search).get("lesson");
  const lesson = lessonKeys.find((known) => known === key) ?? null;
  // The web edition has the team section too; of its lessons only the team ones show the rail.
  return { desktop, lesson, railShown: lesson === null || teamLessons.includes(lesson) };
}

/** What a lesson marks with the accent outline: every "Заявить" button, or the export button. */
export function lessonOutline(lesson: LessonKey | null): "add" | "export" | null {
  if (lesson === "race") return "add";
  return lesson === "export" || lesson === "lxf" || lesson === "lef" ? "export" : null;
}

export type Panel = "clubs" | "athletes";
/** "new" or the id of the record being edited. */
export type FormTarget = string;
export type { Mode, Scope };
export type Section = "Команда" | "Результаты" | "pick";

/** A notice; an export refusal that names an athlete also says which, so the notice can open it. */
export type Notice = NoticeMessage & { target?: RefusalTarget; revert?: RevertMark };
/** {title, body, action, accept}: the question the confirm dialog asks. */
export type Prompt = ConfirmPrompt;

/** The persistent team roster, as the team store reads and writes it. */
export interface TeamDatabase {
  revision: number;
  clubs: Club[];
  /** The team's rank lists, by the file they came from. */
  standards?: TeamStandardSet[];
}

export interface SheetState {
  draft: Meet;
  isDemo: boolean;
  /** Undo and redo of the draft, for the session. */
  history: DraftHistory;
  currentClubId: string;
  currentAthleteId: string;
  panel: Panel | null;
  clubForm: FormTarget | null;
  athleteForm: FormTarget | null;
  /** "all" or a session id. */
  sessionFilter: string;
  /** "all" or a distance in decimal digits. */
  distanceFilter: string;
  eventQuery: string;
  athleteQuery: string;
  mode: Mode;
  scope: Scope;
  collapsedSessions: string[];
  athleteSort: AthleteSort;
  /** "all" or a date YYYY-MM-DD. */
  day: string;
  currentEventId: string;
  notice: Notice | null;
  prompt: Prompt | null;
  section: Section | null;
  busy: boolean;
  dragOver: boolean;
  /** A meet read in results mode, waiting for the results page. */
  protocol: Meet | null;
  /** The loaded team section module. */
  teamScreens: TeamScreens | null;
  teamDb: TeamDatabase | null;
  teamLoadFailed: boolean;
  teamReload: number;
  /** The team section's handler for section changes while it is shown. */
  navigation: ((section: Section | null) => void) | null;
}

/**
 * The selections and filters a draft starts with, on creation and after a file replaces it; a
 * kept current club that names no club of the draft falls back to the first.
 */
function draftSelection(draft: Meet, kept: { currentClubId?: string; currentAthleteId?: string } = {}) {
  const club = draft.clubs.find((c) => c.id === kept.currentClubId) ?? draft.clubs[0];
  const athleteId =
    club !== undefined && club.id === kept.currentClubId && club.athletes.some((a) => a.id === kept.currentAthleteId)
      ? kept.currentAthleteId!
      : (club?.athletes[0]?.id ?? "");
  return {
    currentClubId: club?.id ?? "",
    currentAthleteId: athleteId,
    sessionFilter: "all",
    distanceFilter: "all",
    eventQuery: "",
    athleteQuery: "",
    mode: "program",
    scope: "available",
    collapsedSessions: [],
    athleteSort: "list",
    day: draft.sessions[0]?.date || draft.startDate || "all",
    currentEventId: draft.events[0]?.id ?? "",
  } satisfies Partial<SheetState>;
}

const lessonPanels: Partial<Record<LessonKey, Panel>> = { team: "clubs", person: "athletes" };
const lessonSections: Partial<Record<LessonKey, Section>> = {
  history: "Результаты",
  roster: "Команда",
  personal: "Команда",
};

/** The stored draft and the current club and athlete it keeps. */
export type StartDraft = Pick<DraftRecord, "data" | "isDemo" | "currentClubId" | "currentAthleteId">;

export function initialState(start: StartConditions, stored: StartDraft): SheetState {
  return {
    draft: stored.data,
    isDemo: stored.isDemo,
    history: emptyHistory,
    ...draftSelection(stored.data, stored),
    panel: (start.lesson && lessonPanels[start.lesson]) ?? null,
    clubForm: null,
    athleteForm: null,
    notice: null,
    prompt: null,
    section: (start.lesson && lessonSections[start.lesson]) ?? null,
    busy: false,
    dragOver: false,
    protocol: null,
    teamScreens: null,
    teamDb: null,
    teamLoadFailed: false,
    teamReload: 0,
    navigation: null,
  };
}

/** The screen's first state: a lesson plays on its own draft and never reads the stored one. */
export function startState(start: StartConditions, record: DraftRecord | null): SheetState {
  return initialState(start, start.lesson !== null ? { data: lessonDraft(), isDemo: true } : sheetDraft(record));
}

export type Action =
  | { type: "showNotice"; message: string; error?: boolean; target?: RefusalTarget }
  | { type: "clearNotice" }
  | { type: "ask"; prompt: Prompt }
  | { type: "closePrompt" }
  | { type: "openPanel"; panel: Panel; clubForm?: FormTarget | null; athleteForm?: FormTarget | null }
  | { type: "closePanel" }
  | { type: "setClubForm"; form: FormTarget | null }
  | { type: "setAthleteForm"; form: FormTarget | null }
  | { type: "setBusy"; busy: boolean }
  | { type: "setDragOver"; dragOver: boolean }
  | { type: "setSection"; section: Section | null }
  /** A results file read in the desktop edition: the results page takes it; the draft stays. */
  | { type: "showResults"; protocol: Meet }
  | { type: "teamLoaded"; screens: TeamScreens; db: TeamDatabase }
  | { type: "teamLoadFailed" }
  /** "Попробовать снова": a new load. */
  | { type: "retryTeam" }
  | { type: "setTeamDb"; db: TeamDatabase }
  /** The rail's team pages: `protocol` none and `section` the page. */
  | { type: "openSection"; section: Section }
  | { type: "closeTeamSection" }
  | ({ type: "addFromRoster" } & RosterAddition)
  /** An invitation replaces the draft; every filter and selection starts again. */
  | { type: "replaceDraft"; draft: Meet }
  | { type: "saveClub"; club: Club }
  | { type: "chooseClub"; clubId: string; closePanel?: boolean }
  | { type: "removeClub"; clubId: string }
  | { type: "saveAthlete"; athlete: Athlete }
  | { type: "chooseAthlete"; athleteId: string; closePanel?: boolean }
  /** `nextAthleteId` is the first other athlete of the roster as it was when the question was asked. */
  | { type: "deleteAthlete"; clubId: string; athleteId: string; nextAthleteId: string }
  /** Filters, day, current event, mode, scope, searches, folded sessions, current athlete. */
  | { type: "view"; change: ViewChange }
  | { type: "addEntry"; athleteId: string; eventId: string }
  /** "Заявить отмеченных": one change for every ticked athlete. */
  | { type: "addEntries"; athleteIds: readonly string[]; eventId: string }
  | { type: "removeEntry"; athleteId: string; eventId: string }
  | { type: "setEntryTime"; athleteId: string; eventId: string; entryTime: string }
  | { type: "setEntryStatus"; athleteId: string; eventId: string; value: StatusChoice }
  /** The current club's relay teams. */
  | { type: "relay"; change: RelayChange }
  /** The athlete (and event) a refusal names, in the by-athlete mode with nothing filtered away. */
  | { type: "openTarget"; target: RefusalTarget }
  | HistoryAction;

type SheetAction = Exclude<Action, HistoryAction>;

const closedPanel = { panel: null, clubForm: null, athleteForm: null } as const;

function replaceById<T extends { id: string }>(list: T[], item: T): T[] {
  return list.some((old) => old.id === item.id)
    ? list.map((old) => (old.id === item.id ? item : old))
    : [...list, item];
}

function chooseClub(state: SheetState, clubId: string): SheetState {
  const club = state.draft.clubs.find((c) => c.id === clubId);
  return {
    ...state,
    currentClubId: clubId,
    currentAthleteId: club?.athletes[0]?.id ?? "",
    clubForm: null,
    athleteForm: null,
  };
}

function withClub(draft: Meet, club: Club): Meet {
  return { ...draft, clubs: replaceById(draft.clubs, club) };
}

function reduceSheet(state: SheetState, action: SheetAction): SheetState {
  switch (action.type) {
    case "showNotice":
      return {
        ...state,
        notice: {
          message: action.message,
          error: action.error ?? false,
          ...(action.target && { target: action.target }),
        },
      };
    case "clearNotice":
      return { ...state, notice: null };
    case "ask":
      return { ...state, prompt: action.prompt };
    case "closePrompt":
      return { ...state, prompt: null };
    case "openPanel":
      return {
        ...state,
        panel: action.panel,
        clubForm: action.clubForm ?? null,
        athleteForm: action.athleteForm ?? null,
      };
    case "closePanel":
      return { ...state, ...closedPanel };
    case "setClubForm":
      return { ...state, clubForm: action.form };
    case "setAthleteForm":
      return { ...state, athleteForm: action.form };
    case "setBusy":
      return { ...state, busy: action.busy };
    case "setDragOver":
      return { ...state, dragOver: action.dragOver };
    case "setSection":
      return { ...state, section: action.section };
    case "showResults":
      return { ...state, protocol: action.protocol, section: "Результаты" };
    case "teamLoaded":
      return {
        ...state,
        teamScreens: action.screens,
        teamDb: keptTeamDb(state.teamDb, action.db),
        teamLoadFailed: false,
      };
    case "teamLoadFailed":
      return { ...state, teamLoadFailed: true };
    case "retryTeam":
      return { ...state, teamLoadFailed: false, teamReload: state.teamReload + 1 };
    case "setTeamDb":
      return { ...state, teamDb: action.db };
    case "openSection":
      return { ...state, protocol: null, section: action.section };
    case "closeTeamSection": {
      const closed: SheetState = { ...state, section: null, protocol: null };
      return state.teamLoadFailed ? { ...closed, teamLoadFailed: false, teamReload: state.teamReload + 1 } : closed;
    }
    case "addFromRoster": {
      const saved = reduceSheet(state, { type: "saveClub", club: action.club });
      return {
        ...saved,
        ...closedPanel,
        athleteQuery: "",
        section: null,
        protocol: null,
        currentAthleteId: action.firstAthleteId ?? saved.currentAthleteId,
        notice: { message: action.notice, error: false },
      };
    }
    case "replaceDraft": {
      const { draft } = action;
      const loaded = `Приглашение загружено: ${countLabel(draft.events.length, eventNouns)}.`;
      return {
        ...state,
        ...draftSelection(draft),
        ...closedPanel,
        draft,
        isDemo: false,
        dragOver: false,
        notice: {
          message: [loaded, draft.clubs.length > 0 ? "" : "Теперь создайте команду.", readNotice(draft)]
            .filter(Boolean)
            .join(" "),
          error: false,
        },
      };
    }
    case "saveClub": {
      const { club } = action;
      return {
        ...state,
        draft: withClub(state.draft, club),
        currentClubId: club.id,
        currentAthleteId: club.athletes[0]?.id ?? "",
        clubForm: null,
        notice: { message: "Данные команды сохранены", error: false },
      };
    }
    case "chooseClub": {
      const chosen = chooseClub(state, action.clubId);
      return action.closePanel ? { ...chosen, ...closedPanel } : chosen;
    }
    case "removeClub": {
      const club = state.draft.clubs.find((c) => c.id === action.clubId);
      if (!club) return state;
      const wasCurrent = currentClub(state)?.id === action.clubId;
      const clubs = state.draft.clubs.filter((c) => c !== club);
      const removed: SheetState = {
        ...state,
        draft: { ...state.draft, clubs },
        clubForm: null,
        notice: revertible(`Команда «${club.name}» убрана из заявки`),
      };
      return wasCurrent ? { ...chooseClub(removed, clubs[0]?.id ?? ""), notice: removed.notice } : removed;
    }
    case "saveAthlete": {
      const club = currentClub(state);
      if (!club) return state;
      return {
        ...state,
        draft: withClub(state.draft, { ...club, athletes: replaceById(club.athletes, action.athlete) }),
        currentAthleteId: action.athlete.id,
        athleteForm: null,
        notice: { message: "Данные спортсмена сохранены", error: false },
      };
    }
    case "chooseAthlete": {
      const chosen = { ...state, currentAthleteId: action.athleteId };
      return action.closePanel ? { ...chosen, ...closedPanel } : chosen;
    }
    case "deleteAthlete": {
      const club = state.draft.clubs.find((c) => c.id === action.clubId);
      if (!club) return state;
      return {
        ...state,
        draft: withClub(state.draft, {
          ...withoutRelaySwimmer(club, action.athleteId),
          athletes: club.athletes.filter((a) => a.id !== action.athleteId),
        }),
        currentAthleteId: action.nextAthleteId,
        athleteForm: null,
        notice: revertible("Спортсмен удалён"),
      };
    }
    case "view":
      return { ...state, ...action.change };
    case "addEntry": {
      const athlete = currentClub(state)?.athletes.find((a) => a.id === action.athleteId);
      const event = state.draft.events.find((e) => e.id === action.eventId);
      return athlete && event ? withDraft(state, (draft, clubId) => addEntry(draft, clubId, athlete, event)) : state;
    }
    case "addEntries": {
      const event = state.draft.events.find((e) => e.id === action.eventId);
      const athletes = currentClub(state)?.athletes.filter((a) => action.athleteIds.includes(a.id)) ?? [];
      if (!event) return state;
      return withDraft(state, (draft, clubId) =>
        athletes.reduce((changed, athlete) => addEntry(changed, clubId, athlete, event), draft),
      );
    }
    case "removeEntry": {
      const removed = withDraft(state, (draft, clubId) => removeEntry(draft, clubId, action.athleteId, action.eventId));
      if (removed === state) return state;
      const athlete = currentClub(state)?.athletes.find((a) => a.id === action.athleteId);
      const event = state.draft.events.find((e) => e.id === action.eventId);
      const what = [athlete && personName(athlete), event && eventTitle(event)].filter(Boolean);
      return { ...removed, notice: revertible(`Старт удалён: ${what.join(", ")}`) };
    }
    case "setEntryTime": {
      const entry = currentClub(state)
        ?.athletes.find((a) => a.id === action.athleteId)
        ?.entries.find((e) => e.eventId === action.eventId);
      if (sameStoredTime(entry?.entryTime, action.entryTime)) return state;
      return withDraft(state, (draft, clubId) =>
        updateEntry(draft, clubId, action.athleteId, action.eventId, { entryTime: action.entryTime }),
      );
    }
    case "setEntryStatus":
      return withDraft(state, (draft, clubId) =>
        setEntryStatus(draft, clubId, action.athleteId, action.eventId, action.value),
      );
    case "relay": {
      const { change } = action;
      const team = change.kind === "add" ? undefined : currentClub(state)?.relays?.[change.teamIndex];
      if (
        change.kind === "time" &&
        sameStoredTime(team?.entries.find((e) => e.eventId === change.eventId)?.entryTime, change.entryTime)
      )
        return state;
      const changed = withDraft(state, (draft, clubId) => changeRelays(draft, clubId, change));
      if (changed === state || change.kind !== "remove" || !team) return changed;
      return { ...changed, notice: revertible(`Эстафетная команда ${team.number} убрана`) };
    }
    case "openTarget": {
      const { athleteId, eventId } = action.target;
      const sessionId = state.draft.events.find((e) => e.id === eventId)?.sessionId;
      return {
        ...state,
        ...closedPanel,
        ...showAthleteEvents("all"),
        mode: "athlete",
        athleteQuery: "",
        currentAthleteId: athleteId,
        collapsedSessions: state.collapsedSessions.filter((id) => id !== sessionId),
        notice: null,
      };
    }
  }
}

/** A notice whose "Вернуть" takes back the change that set it. */
const revertible = (message: string): Notice => ({ message, error: false, revert: "pending" });

/** A time typed key by key is one step to undo. */
function mergeKey(action: SheetAction, state: SheetState): string | undefined {
  const clubId = currentClub(state)?.id;
  if (action.type === "setEntryTime") return `time ${clubId} ${action.athleteId} ${action.eventId}`;
  if (action.type === "relay" && action.change.kind === "time")
    return `relay ${clubId} ${action.change.teamIndex} ${action.change.eventId}`;
  return undefined;
}

/** The screen's reducer: every change of the draft can be undone, redone and replayed. */
export const reduce: (state: SheetState, action: Action) => SheetState = withDraftHistory(reduceSheet, {
  mergeKey,
  resets: (action) => action.type === "replaceDraft",
  notify: (state, message, error) => ({ ...state, notice: { message, error } }),
});

/** The entry cells' and the work area's callbacks as actions; made once per screen. */
export function sheetCallbacks(dispatch: (action: Action) => void) {
  return {
    onView: (change: ViewChange) => dispatch({ type: "view", change }),
    onNewClub: () => dispatch({ type: "openPanel", panel: "clubs", clubForm: "new" }),
    onNewAthlete: () => dispatch({ type: "openPanel", panel: "athletes", athleteForm: "new" }),
    onEditAthlete: (athleteId: string) => dispatch({ type: "openPanel", panel: "athletes", athleteForm: athleteId }),
    onAddMany: (athleteIds: readonly string[], eventId: string) =>
      dispatch({ type: "addEntries", athleteIds, eventId }),
    actions: {
      onAdd: (athleteId: string, eventId: string) => dispatch({ type: "addEntry", athleteId, eventId }),
      onRemove: (athleteId: string, eventId: string) => dispatch({ type: "removeEntry", athleteId, eventId }),
      onTime: (athleteId: string, eventId: string, entryTime: string) =>
        dispatch({ type: "setEntryTime", athleteId, eventId, entryTime }),
      onStatus: (athleteId: string, eventId: string, value: StatusChoice) =>
        dispatch({ type: "setEntryStatus", athleteId, eventId, value }),
    },
    relayActions: {
      onRelay: (change: RelayChange) => dispatch({ type: "relay", change }),
      onRemoveTeam: (teamIndex: number, eventId: string, teamNumber: number, swimmers: number) => {
        const remove = () => dispatch({ type: "relay", change: { kind: "remove", teamIndex, eventId } });
        if (swimmers === 0) remove();
        else dispatch({ type: "ask", prompt: askRemoveRelayTeam(teamNumber, remove) });
      },
    },
  };
}

/** Entry changes go to the current club only; an unchanged draft leaves the state as it is. */
function withDraft(state: SheetState, change: (draft: Meet, clubId: string) => Meet): SheetState {
  const club = currentClub(state);
  if (!club) return state;
  const draft = change(state.draft, club.id);
  return draft === state.draft ? state : { ...state, draft };
}
