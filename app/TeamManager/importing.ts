// The import dialog's state and what it shows, and the one merge of a file's athletes and swims
// into the team database.
import { allowanceSentence, readReport, type Athlete, type Club, type Meet, type SwimRecord } from "../core/index.ts";
import { fullName } from "../draft/names.ts";
import {
  clubKey,
  clubLinkKey,
  knownClub,
  matchImportRows,
  meetKey,
  normalizeName,
  swimEventKey,
  type ImportRow,
  type TeamClub,
} from "./matching.ts";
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
  /** File athletes whose card moves into their file club's team club. */
  moves: string[];
}

export const allAthletes = (database: TeamDatabase): Athlete[] => database.clubs.flatMap((club) => club.athletes);

/** The clubs of the file that have athletes, in file order. */
export const fileClubsOf = (meet: Meet): Club[] => meet.clubs.filter((club) => club.athletes.length > 0);

/**
 * The rows of the chosen clubs, in the order they were chosen, then the athletes of the other file
 * clubs that have an exact card in the team.
 */
export function importRows(meet: Meet, chosen: readonly string[], database: TeamDatabase): ImportRow[] {
  const clubs = chosen.map((id) => meet.clubs.find((club) => club.id === id)).filter((club) => club !== undefined);
  const others = fileClubsOf(meet).filter((club) => !chosen.includes(club.id));
  const athletes = allAthletes(database);
  return [...matchImportRows(clubs, athletes), ...matchImportRows(others, athletes).filter((row) => row.exact)];
}

export function initialImport(meet: Meet, database: TeamDatabase): ImportState {
  const fileClubs = fileClubsOf(meet);
  const chosen = (
    fileClubs.length === 1 ? fileClubs : fileClubs.filter((club) => knownClub(club, database, meet.clubs))
  ).map((club) => club.id);
  const ticked = importRows(meet, chosen, database)
    .filter((row) => row.exact && chosen.includes(row.club.id))
    .map((row) => row.person.id);
  return {
    chosen,
    step: fileClubs.length > 1 ? "clubs" : "athletes",
    search: "",
    manual: new Map(),
    dialogId: null,
    ticked,
    moves: [],
  };
}

/**
 * The team club each file club's athletes go to: the club it certainly is, else one with its key,
 * else the club that holds most of the cards its given rows resolve to; none when a new club is due.
 */
export function targetClubs(
  rows: readonly ImportRow[],
  manual: ReadonlyMap<string, string>,
  database: TeamDatabase,
  fileClubs: readonly Club[],
): Map<string, Club | undefined> {
  const holder = new Map<string, Club>();
  for (const club of database.clubs) for (const athlete of club.athletes) holder.set(athlete.id, club);
  const targets = new Map<string, Club | undefined>();
  for (const file of new Set(rows.map((row) => row.club))) {
    const key = clubKey(file);
    let target = knownClub(file, database, fileClubs) ?? database.clubs.find((club) => clubKey(club) === key);
    if (!target) {
      const counts = new Map<Club, number>();
      for (const row of rows) {
        const club = row.club === file ? holder.get(resolutionOf(row, manual)) : undefined;
        if (club) counts.set(club, (counts.get(club) ?? 0) + 1);
      }
      for (const club of database.clubs)
        if ((counts.get(club) ?? 0) > (target ? counts.get(target)! : 0)) target = club;
    }
    targets.set(file.id, target);
  }
  return targets;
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
  /** Why saving is not possible yet; empty when it is. */
  blocked: string;
  /** Rows of the chosen clubs; the others are known athletes of other file clubs. */
  chosenRows: ImportRow[];
  /** File athlete id → where its card is and where it would move, for cards outside the club they go to. */
  elsewhere: Map<string, { from: string; to: string }>;
  /** The read's allowances in one sentence, or "". */
  allowances: string;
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
  const ready = (someNew || swimCount > 0) && unresolved.length === 0;
  const chosen = new Set(state.chosen);
  const chosenRows = rows.filter((row) => chosen.has(row.club.id));
  return {
    rows,
    shownRows,
    tickedRows,
    unresolved,
    cards,
    swimCount,
    ready,
    blocked: ready ? "" : blockedReason(tickedRows.length, unresolved.length),
    chosenRows,
    elsewhere: cardsElsewhere(meet, chosenRows, tickedRows, state.manual, database),
    allowances: allowanceSentence(readReport(meet)),
  };
}

function blockedReason(ticked: number, unresolved: number): string {
  if (ticked === 0) return "Отметьте спортсменов, которых нужно сохранить.";
  if (unresolved > 0) return "Сверьте данные отмеченных спортсменов: для них есть похожие карточки.";
  return "Отмеченные спортсмены уже есть в команде, а стартов для них в файле нет.";
}

/** The chosen clubs' rows whose card stands in another team club than the one their file club goes to. */
function cardsElsewhere(
  meet: Meet,
  rows: readonly ImportRow[],
  ticked: readonly ImportRow[],
  manual: ReadonlyMap<string, string>,
  database: TeamDatabase,
): Map<string, { from: string; to: string }> {
  const holder = new Map<string, Club>();
  for (const club of database.clubs) for (const athlete of club.athletes) holder.set(athlete.id, club);
  const targets = targetClubs(ticked, manual, database, meet.clubs);
  const found = new Map<string, { from: string; to: string }>();
  for (const row of rows) {
    const from = holder.get(resolutionOf(row, manual));
    if (!from || !targets.has(row.club.id)) continue;
    const to = targets.get(row.club.id);
    if (to?.id !== from.id) found.set(row.person.id, { from: from.name, to: (to ?? row.club).name });
  }
  return found;
}

export type ImportAction =
  | { type: "search"; text: string }
  | { type: "toggleClub"; clubId: string }
  | { type: "toAthletes"; existing: string[] }
  | { type: "toClubs" }
  | { type: "tick"; ids: string[]; on: boolean }
  | { type: "setTicked"; ids: string[] }
  | { type: "dialog"; id: string | null }
  | { type: "choose"; id: string; choice: string }
  | { type: "move"; id: string; on: boolean };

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
        moves: [],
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
    case "move":
      return {
        ...state,
        moves: action.on ? [...state.moves, action.id] : state.moves.filter((id) => id !== action.id),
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

/** What the coach chose beside the ticked rows and the match dialog's choices. */
export interface ImportChoices {
  /** File athletes whose card moves into the team club their file club goes to. */
  moves?: readonly string[];
  /** Every club of the file: a code that several of them share identifies none. */
  fileClubs?: readonly Club[];
}

/**
 * The database with the ticked rows merged in; the given one is not changed. Records that change are
 * copied, the rest are shared with the given database, which is never modified. Each file club
 * that gave a row is linked to the team club its athletes went to, so later imports know it.
 */
export function mergeImportIntoTeam(
  database: TeamDatabase,
  tickedRows: readonly ImportRow[],
  manual: ReadonlyMap<string, string>,
  { moves = [], fileClubs = tickedRows.map((row) => row.club) }: ImportChoices = {},
  makeId: () => string = () => crypto.randomUUID(),
): TeamDatabase {
  const clubs: TeamClub[] = database.clubs.map((club) => ({ ...club, athletes: [...club.athletes] }));
  // Where each card present before the merge stands; cards created here are not matched against.
  const place = new Map<string, TeamClub>();
  for (const club of clubs) for (const athlete of club.athletes) place.set(athlete.id, club);
  const found = targetClubs(tickedRows, manual, database, fileClubs);
  const targets = new Map<string, TeamClub>();
  // The copy of the club a file club goes to, made (and linked) on first need.
  const targetOf = (file: Club): TeamClub => {
    let club = targets.get(file.id);
    if (club) return club;
    const id = found.get(file.id)?.id;
    club = clubs.find((each) => each.id === id);
    if (!club) {
      const { athletes: _athletes, ...fields } = file;
      club = { ...fields, id: makeId(), athletes: [] };
      clubs.push(club);
    }
    const link = clubLinkKey(file);
    if (!club.linked?.includes(link)) club.linked = [...(club.linked ?? []), link];
    targets.set(file.id, club);
    return club;
  };
  for (const row of tickedRows) {
    const target = manual.get(row.person.id) ?? row.exact?.id;
    const holder = target === undefined ? undefined : place.get(target);
    const index = holder ? holder.athletes.findIndex((athlete) => athlete.id === target) : -1;
    if (!holder || index < 0) {
      targetOf(row.club).athletes.push({
        ...row.person,
        id: makeId(),
        entries: [],
        swims: mergeSwims([], row.person.swims ?? []),
      });
      continue;
    }
    const present = holder.athletes[index];
    const card = { ...present, swims: mergeSwims(present.swims ?? [], row.person.swims ?? []) };
    const into = moves.includes(row.person.id) ? targetOf(row.club) : holder;
    if (into === holder) {
      holder.athletes[index] = card;
    } else {
      holder.athletes.splice(index, 1);
      into.athletes.push(card);
      place.set(card.id, into);
    }
  }
  for (const row of tickedRows) if (found.get(row.club.id)) targetOf(row.club);
  return { ...database, clubs };
}
