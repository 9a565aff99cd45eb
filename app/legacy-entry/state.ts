// The classic editor's screen state and the operations that change the draft.
import type { Athlete, Club, Entry, Event, Meet } from "../core/index.ts";
import type { ConfirmPrompt } from "../ui/ConfirmDialog.tsx";
import { fullName } from "../draft/names.ts";
import { currentAthlete, currentClub, eventTitle } from "./derive.ts";
import { withoutRelaySwimmer } from "../draft/relaySwimmers.ts";
import { emptyHistory, withDraftHistory, type HistoryAction } from "../draft/history.ts";
import { sameStoredTime } from "../draft/storedTime.ts";

import type { DialogName, EntryChanges, Filters, LegacyNotice, LegacyState, View } from "./types.ts";

export type {
  DialogName,
  EntryChanges,
  Filters,
  GenderFilter,
  LegacyNotice,
  LegacyState,
  Tone,
  View,
} from "./types.ts";

export type Action =
  | { type: "setView"; view: View; keepPanels?: boolean }
  | { type: "toggleNav" }
  | { type: "closeNav" }
  | { type: "set"; patch: Partial<Filters> }
  | { type: "openDialog"; dialog: DialogName; editedAthlete?: Athlete | null; newClub?: boolean }
  | { type: "closeDialog" }
  | { type: "selectClub"; clubId: string }
  | { type: "openClub"; clubId: string }
  | { type: "selectAthlete"; athleteId: string; view?: View; detailOpen?: boolean }
  | { type: "saveClub"; club: Club }
  | { type: "saveAthlete"; athlete: Athlete }
  | { type: "deleteAthlete" }
  | { type: "setEntry"; eventId: string; changes: EntryChanges }
  | { type: "addEntry"; event: Event }
  | { type: "removeEntry"; eventId: string }
  | { type: "replaceDraft"; draft: Meet; notice: string }
  | { type: "notice"; notice: LegacyNotice | null }
  | { type: "setBusy"; busy: boolean }
  | { type: "ask"; prompt: ConfirmPrompt | null }
  | HistoryAction;

type LegacyAction = Exclude<Action, HistoryAction>;

/** The kept current club and athlete are taken while they name records of the draft. */
export function initialState(
  draft: Meet,
  isDemo: boolean,
  kept: { currentClubId?: string; currentAthleteId?: string } = {},
): LegacyState {
  const club = draft.clubs.find((c) => c.id === kept.currentClubId) ?? draft.clubs[0];
  const athleteId =
    club !== undefined && club.id === kept.currentClubId && club.athletes.some((a) => a.id === kept.currentAthleteId)
      ? kept.currentAthleteId!
      : (club?.athletes[0]?.id ?? "");
  return {
    draft,
    isDemo,
    history: emptyHistory,
    view: "program",
    currentClubId: club?.id ?? "",
    currentAthleteId: athleteId,
    detailOpen: false,
    navOpen: false,
    athleteQuery: "",
    genderFilter: "all",
    clubQuery: "",
    eventQuery: "",
    sessionFilter: "all",
    openDialog: null,
    editedAthlete: null,
    newClub: false,
    notice: null,
    busy: false,
    prompt: null,
  };
}

const withClub = (draft: Meet, club: Club): Meet => {
  const found = draft.clubs.some((c) => c.id === club.id);
  return { ...draft, clubs: found ? draft.clubs.map((c) => (c.id === club.id ? club : c)) : [...draft.clubs, club] };
};

const withAthlete = (club: Club, athlete: Athlete): Club => {
  const found = club.athletes.some((a) => a.id === athlete.id);
  return {
    ...club,
    athletes: found ? club.athletes.map((a) => (a.id === athlete.id ? athlete : a)) : [...club.athletes, athlete],
  };
};

function mergedEntry(entry: Entry, changes: EntryChanges): Entry {
  const merged: Record<string, unknown> = { ...entry, ...changes };
  for (const key of Object.keys(merged)) if (merged[key] === undefined) delete merged[key];
  return merged as unknown as Entry;
}

/** The current athlete of the current club, changed by `change`; nothing without one. */
function changeAthlete(state: LegacyState, change: (athlete: Athlete) => Athlete): LegacyState {
  const club = currentClub(state);
  const athlete = currentAthlete(state);
  if (!club || !athlete) return state;
  return { ...state, draft: withClub(state.draft, withAthlete(club, change(athlete))) };
}

function setEntry(state: LegacyState, eventId: string, changes: EntryChanges): LegacyState {
  return changeAthlete(state, (athlete) => {
    const found = athlete.entries.some((e) => e.eventId === eventId);
    const entries = found
      ? athlete.entries.map((e) => (e.eventId === eventId ? mergedEntry(e, changes) : e))
      : [...athlete.entries, mergedEntry({ eventId, entryTime: "NT" }, changes)];
    return { ...athlete, entries };
  });
}

function selectClub(state: LegacyState, clubId: string): LegacyState {
  const club = state.draft.clubs.find((c) => c.id === clubId);
  return { ...state, currentClubId: clubId, currentAthleteId: club?.athletes[0]?.id ?? "", detailOpen: false };
}

function reduceClassic(state: LegacyState, action: LegacyAction): LegacyState {
  switch (action.type) {
    case "setView":
      return action.keepPanels
        ? { ...state, view: action.view }
        : { ...state, view: action.view, navOpen: false, detailOpen: false };
    case "toggleNav":
      return { ...state, navOpen: !state.navOpen };
    case "closeNav":
      return { ...state, navOpen: false };
    case "set":
      return { ...state, ...action.patch };
    case "openDialog":
      return {
        ...state,
        openDialog: action.dialog,
        editedAthlete: action.editedAthlete === undefined ? state.editedAthlete : action.editedAthlete,
        newClub: action.newClub ?? state.newClub,
      };
    case "closeDialog":
      return { ...state, openDialog: null };
    case "selectClub":
      return selectClub(state, action.clubId);
    case "openClub":
      return { ...selectClub(state, action.clubId), view: "athletes", athleteQuery: "" };
    case "selectAthlete":
      return {
        ...state,
        currentAthleteId: action.athleteId,
        view: action.view ?? state.view,
        detailOpen: action.detailOpen ?? state.detailOpen,
      };
    case "saveClub": {
      const before = currentClub(state)?.id;
      const changed = before !== action.club.id;
      return {
        ...state,
        draft: withClub(state.draft, action.club),
        currentClubId: action.club.id,
        currentAthleteId: changed ? "" : state.currentAthleteId,
        detailOpen: changed ? false : state.detailOpen,
        openDialog: null,
        notice: { message: "Данные команды сохранены", tone: "success" },
      };
    }
    case "saveAthlete": {
      const club = currentClub(state);
      if (!club) return state;
      return {
        ...state,
        draft: withClub(state.draft, withAthlete(club, action.athlete)),
        currentAthleteId: action.athlete.id,
        editedAthlete: null,
        openDialog: null,
        notice: { message: "Спортсмен сохранён", tone: "success" },
      };
    }
    case "deleteAthlete": {
      const club = currentClub(state);
      const athlete = state.editedAthlete;
      if (!club || !athlete) return state;
      return {
        ...state,
        draft: withClub(state.draft, {
          ...withoutRelaySwimmer(club, athlete.id),
          athletes: club.athletes.filter((a) => a.id !== athlete.id),
        }),
        currentAthleteId: "",
        editedAthlete: null,
        detailOpen: false,
        openDialog: null,
        notice: { message: "Спортсмен удалён", tone: "info", revert: "pending" },
      };
    }
    case "setEntry": {
      const { entryTime } = action.changes;
      const entry = currentAthlete(state)?.entries.find((e) => e.eventId === action.eventId);
      if (
        entryTime !== undefined &&
        Object.keys(action.changes).length === 1 &&
        sameStoredTime(entry?.entryTime, entryTime)
      )
        return state;
      return setEntry(state, action.eventId, action.changes);
    }
    case "addEntry": {
      const next = setEntry(state, action.event.id, { entryTime: "NT", special: null });
      if (next === state) return state;
      return { ...next, notice: { message: `${eventTitle(action.event)} добавлена в заявку`, tone: "success" } };
    }
    case "removeEntry": {
      const next = changeAthlete(state, (athlete) => ({
        ...athlete,
        entries: athlete.entries.filter((e) => e.eventId !== action.eventId),
      }));
      if (next === state) return state;
      return { ...next, notice: { message: "Дистанция исключена из заявки", tone: "info", revert: "pending" } };
    }
    case "replaceDraft": {
      const club = action.draft.clubs[0];
      return {
        ...state,
        draft: action.draft,
        isDemo: false,
        currentClubId: club?.id ?? "",
        currentAthleteId: club?.athletes[0]?.id ?? "",
        detailOpen: false,
        athleteQuery: "",
        view: "program",
        openDialog: null,
        notice: { message: action.notice, tone: "success" },
      };
    }
    case "notice":
      return { ...state, notice: action.notice };
    case "setBusy":
      return { ...state, busy: action.busy };
    case "ask":
      return { ...state, prompt: action.prompt };
  }
}

/** The screen's reducer: every change of the draft can be undone, redone and replayed. */
export const reduce: (state: LegacyState, action: Action) => LegacyState = withDraftHistory(reduceClassic, {
  mergeKey: (action, state) =>
    action.type === "setEntry" && action.changes.entryTime !== undefined
      ? `time ${state.currentClubId} ${currentAthlete(state)?.id} ${action.eventId}`
      : undefined,
  resets: (action) => action.type === "replaceDraft",
  notify: (state, message, error) => ({ ...state, notice: { message, tone: error ? "error" : "success" } }),
});

/** The question asked before deleting the athlete being edited. */
export const deleteQuestion = (athlete: Athlete) => `Удалить спортсмена ${fullName(athlete)} и все его заявки?`;
