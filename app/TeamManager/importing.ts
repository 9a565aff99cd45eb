// The import dialog's state and what it shows, and the one merge of a file's athletes and swims
// into the team database.
import type { Athlete, Club, Meet, SwimRecord } from "../core/index.ts";
import { fullName } from "../draft/names.ts";
import { clubKey, matchImportRows, meetKey, normalizeName, swimEventKey, type ImportRow } from "./matching.ts";
import type { TeamDatabase } from "./store.ts";

export type ImportStep = "clubs" | "athletes";

export interface ImportState {
  /** Ids of the file clubs whose athletes are offered, in the order they were chosen. */
  chosen: string[];
  step: ImportStep;
  search: string;
  /** File athlete id → a card id or "new", chosen in the match dialog; a Map, since ids are any text. */
  manual: ReadonlyMap<string, string>;
  /** The file athlete whose match dialog is open. */
  dialogId: string | null;
  ticked: string[];
}

export const allAthletes = (database: TeamDatabase): Athlete[] => database.clubs.flatMap((club) => club.athletes);

/** The clubs of the file that have athletes, in file order. */
export const fileClubsOf = (meet: Meet): Club[] => meet.clubs.filter((club) => club.athletes.length > 0);

export function importRows(meet: Meet, chosen: readonly string[], database: TeamDatabase): ImportRow[] {
  const clubs = chosen.map((id) => meet.clubs.find((club) => club.id === id)).filter((club) => club !== undefined);
  return matchImportRows(clubs, allAthletes(database));
}

export function initialImport(meet: Meet, database: TeamDatabase): ImportState {
  const fileClubs = fileClubsOf(meet);
  const known = new Set(database.clubs.map(clubKey));
  const chosen = (fileClubs.length === 1 ? fileClubs : fileClubs.filter((club) => known.has(clubKey(club)))).map(
    (club) => club.id,
  );
  const ticked = importRows(meet, chosen, database)
    .filter((row) => row.exact)
    .map((row) => row.person.id);
  return {
    chosen,
    step: fileClubs.length > 1 ? "clubs" : "athletes",
    search: "",
    manual: new Map(),
    dialogId: null,
    ticked,
  };
}

/** The manual choice, else the exact card, else "new" when no card has the name, else "" (unresolved). */
export function resolutionOf(row: ImportRow, manual: ReadonlyMap<string, string>): string {
  return manual.get(row.person.id) ?? row.exact?.id ?? (row.matches.length === 0 ? "new" : "");
}

export interface ImportView {
  rows: ImportRow[];
  shownRows: ImportRow[];
  tickedRows: ImportRow[];
  unresolved: ImportRow[];
  /** Resolution → the card it names, for resolutions naming a card still in the database. */
  cards: Map<string, Athlete>;
  swimCount: number;
  ready: boolean;
}

export function importView(meet: Meet, state: ImportState, database: TeamDatabase): ImportView {
  const rows = importRows(meet, state.chosen, database);
  const cards = new Map(allAthletes(database).map((athlete) => [athlete.id, athlete]));
  const ticked = new Set(state.ticked);
  const needle = normalizeName(state.search);
  const shownRows = rows.filter((row) => normalizeName(fullName(row.person)).includes(needle));
  const tickedRows = rows.filter((row) => ticked.has(row.person.id));
  const unresolved = tickedRows.filter((row) => resolutionOf(row, state.manual) === "");
  const swimCount = tickedRows.reduce((sum, row) => sum + (row.person.swims?.length ?? 0), 0);
  const someNew = tickedRows.some((row) => resolutionOf(row, state.manual) === "new");
  return {
    rows,
    shownRows,
    tickedRows,
    unresolved,
    cards,
    swimCount,
    ready: (someNew || swimCount > 0) && unresolved.length === 0,
  };
}

export type ImportAction =
  | { type: "search"; text: string }
  | { type: "toggleClub"; clubId: string }
  | { type: "toAthletes"; existing: string[] }
  | { type: "toClubs" }
  | { type: "tick"; ids: string[]; on: boolean }
  | { type: "setTicked"; ids: string[] }
  | { type: "dialog"; id: string | null }
  | { type: "choose"; id: string; choice: string };

export function reduceImport(state: ImportState, action: ImportAction): ImportState {
  switch (action.type) {
    case "search":
      return { ...state, search: action.text };
    case "toggleClub": {
      const on = state.chosen.includes(action.clubId);
      return {
        ...state,
        chosen: on ? state.chosen.filter((id) => id !== action.clubId) : [...state.chosen, action.clubId],
        ticked: [],
      };
    }
    case "toAthletes":
      return {
        ...state,
        step: "athletes",
        search: "",
        ticked: state.ticked.length === 0 ? action.existing : state.ticked,
      };
    case "toClubs":
      return { ...state, step: "clubs", search: "" };
    case "tick": {
      const rest = state.ticked.filter((id) => !action.ids.includes(id));
      return { ...state, ticked: action.on ? [...rest, ...action.ids] : rest };
    }
    case "setTicked":
      return { ...state, ticked: action.ids };
    case "dialog":
      return { ...state, dialogId: action.id };
    case "choose":
      return {
        ...state,
        manual: new Map(state.manual).set(action.id, action.choice),
        ticked: state.ticked.includes(action.id) ? state.ticked : [...state.ticked, action.id],
        dialogId: null,
      };
  }
}

/** A swim's identity within a card: its meet, its event and its race kind. */
const swimIdentity = (swim: SwimRecord) => `${meetKey(swim)}|${swim.event}|${swimEventKey(swim)}`;

/** The card's swims with the file's merged in: the same swim replaced in its place, new ones at the end. */
export function mergeSwims(present: readonly SwimRecord[], incoming: readonly SwimRecord[]): SwimRecord[] {
  const index = new Map<string, SwimRecord>();
  for (const swim of present) index.set(swimIdentity(swim), swim);
  for (const swim of incoming) index.set(swimIdentity(swim), swim);
  return [...index.values()];
}

/**
 * The database with the ticked rows merged in; the given one is not changed. Records that change are
 * copied, the rest are shared with the given database, which is never modified.
 */
export function mergeImportIntoTeam(
  database: TeamDatabase,
  tickedRows: readonly ImportRow[],
  manual: ReadonlyMap<string, string>,
  makeId: () => string = () => crypto.randomUUID(),
): TeamDatabase {
  const clubs = database.clubs.map((club) => ({ ...club, athletes: [...club.athletes] }));
  // Where each card present before the merge stands; cards created here are not matched against.
  const place = new Map<string, { club: Club; index: number }>();
  for (const club of clubs) club.athletes.forEach((athlete, index) => place.set(athlete.id, { club, index }));
  for (const row of tickedRows) {
    const target = manual.get(row.person.id) ?? row.exact?.id;
    let found = target === undefined ? undefined : place.get(target);
    if (!found) {
      const key = clubKey(row.club);
      let club = clubs.find((each) => clubKey(each) === key);
      if (!club) {
        club = { ...row.club, id: makeId(), athletes: [] };
        clubs.push(club);
      }
      club.athletes.push({ ...row.person, id: makeId(), entries: [], swims: [] });
      found = { club, index: club.athletes.length - 1 };
    }
    const card = found.club.athletes[found.index];
    found.club.athletes[found.index] = { ...card, swims: mergeSwims(card.swims ?? [], row.person.swims ?? []) };
  }
  return { ...database, clubs };
}
