// Recognising people, clubs, meets and races across files by normalised keys, and the ranking of
// team cards offered when a file athlete is matched by hand.
import type { Athlete, Club, SwimRecord } from "../core/index.ts";
import { formatDate, fullName } from "../draft/names.ts";
import type { TeamDatabase } from "./store.ts";

/** Lower case, "ё" read as "е", outer white space dropped, inner runs of it made one space. */
export function normalizeName(text: string | undefined): string {
  return (text ?? "").toLocaleLowerCase("ru").replaceAll("ё", "е").trim().replace(/\s+/g, " ");
}

export function personKey(athlete: Pick<Athlete, "lastName" | "firstName">): string {
  return `${normalizeName(athlete.lastName)} ${normalizeName(athlete.firstName)}`;
}

// Keys of several parts are the JSON text of their parts, so equal texts mean equal parts.
export function clubKey(club: Pick<Club, "name" | "city" | "nation">): string {
  return JSON.stringify([normalizeName(club.name), normalizeName(club.city), normalizeName(club.nation) || "rus"]);
}

/** A club of the team database, with the file clubs that earlier imports put into it. */
export type TeamClub = Club & { linked?: string[] };

/** A file club as an import links it: its code, name, nation and region as written. */
export function clubLinkKey(club: Pick<Club, "code" | "name" | "nation" | "region">): string {
  const nation = normalizeName(club.nation) || "rus";
  return JSON.stringify([normalizeName(club.code), normalizeName(club.name), nation, normalizeName(club.region)]);
}

/**
 * Why a file club is certainly a team club: the same code (one the file gives no other club), the
 * same name in the same nation and region, or a link an earlier import made. A bare name match is
 * only a suggestion; anything else is no match.
 */
export type ClubMatch = "code" | "place" | "linked" | "name" | null;

export function clubMatch(file: Club, team: TeamClub, fileClubs: readonly Club[]): ClubMatch {
  const code = normalizeName(file.code);
  const nation = (club: Club) => normalizeName(club.nation) || "rus";
  if (code !== "" && code === normalizeName(team.code) && nation(file) === nation(team)) {
    const shared = fileClubs.some((other) => other.id !== file.id && normalizeName(other.code) === code);
    if (!shared) return "code";
  }
  if (team.linked?.includes(clubLinkKey(file))) return "linked";
  const name = normalizeName(file.name);
  if (name === "" || name !== normalizeName(team.name)) return null;
  const region = normalizeName(file.region);
  return region !== "" && region === normalizeName(team.region) && nation(file) === nation(team) ? "place" : "name";
}

/** The team club a file club certainly is, by `clubMatch`; none for a bare name match. */
export function knownClub(file: Club, database: TeamDatabase, fileClubs: readonly Club[]): Club | undefined {
  return database.clubs.find((team) => {
    const match = clubMatch(file, team, fileClubs);
    return match !== null && match !== "name";
  });
}

/** The team club with the file club's name only, offered as a suggestion. */
export function suggestedClub(file: Club, database: TeamDatabase, fileClubs: readonly Club[]): Club | undefined {
  return database.clubs.find((team) => clubMatch(file, team, fileClubs) === "name");
}

export function meetKey(swim: Pick<SwimRecord, "meet" | "city" | "start">): string {
  return JSON.stringify([normalizeName(swim.meet), normalizeName(swim.city), swim.start]);
}

/** The race kind, as best times tell races apart. */
export { swimEventKey } from "../draft/bestTimes.ts";

/** Same names after normalisation, same birth date, same gender; patronymic and rank play no part. */
export function isSamePerson(a: Athlete, b: Athlete): boolean {
  return personKey(a) === personKey(b) && a.birthDate === b.birthDate && a.gender === b.gender;
}

/** One file athlete as offered for import. */
export interface ImportRow {
  club: Club;
  person: Athlete;
  /** Every team card with the same `personKey`, in database order. */
  matches: Athlete[];
  /** The single card that is certainly this person, if there is exactly one. */
  exact: Athlete | null;
}

function prefixesAgree(a: Athlete, b: Athlete): boolean {
  return !a.namePrefix || !b.namePrefix || normalizeName(a.namePrefix) === normalizeName(b.namePrefix);
}

export function matchImportRows(fileClubs: Club[], teamAthletes: Athlete[]): ImportRow[] {
  const byPerson = new Map<string, Athlete[]>();
  for (const card of teamAthletes) {
    const key = personKey(card);
    const group = byPerson.get(key);
    if (group) group.push(card);
    else byPerson.set(key, [card]);
  }
  return fileClubs.flatMap((club) =>
    club.athletes.map((person) => {
      const matches = byPerson.get(personKey(person)) ?? [];
      const candidates = matches.filter(
        (card) => isSamePerson(card, person) && card.gender !== "N" && prefixesAgree(card, person),
      );
      return { club, person, matches, exact: candidates.length === 1 ? candidates[0] : null };
    }),
  );
}

/** A team card as the match dialog offers it. */
export interface MatchCandidate {
  athlete: Athlete;
  club: Club;
  priority: number;
  searchText: string;
}

const russian = new Intl.Collator("ru");

/** Every card of the database, best-fitting first: same name 4, same birth date 2, same first name 1. */
export function matchCandidates(row: ImportRow, database: TeamDatabase): MatchCandidate[] {
  const matched = new Set(row.matches.map((card) => card.id));
  const firstName = normalizeName(row.person.firstName);
  const candidates = database.clubs.flatMap((club) =>
    club.athletes.map((athlete) => ({
      athlete,
      club,
      priority:
        (matched.has(athlete.id) ? 4 : 0) +
        (athlete.birthDate === row.person.birthDate ? 2 : 0) +
        (normalizeName(athlete.firstName) === firstName ? 1 : 0),
      // The club's name is normalised too, as the typed pieces are: a club is found in any letter case.
      searchText: normalizeName(`${fullName(athlete)} ${formatDate(athlete.birthDate)} ${club.name}`),
    })),
  );
  return candidates.sort((a, b) => b.priority - a.priority || russian.compare(a.searchText, b.searchText));
}

/** The candidates whose search text holds every piece of the typed text. */
export function filterCandidates(candidates: MatchCandidate[], typed: string): MatchCandidate[] {
  const pieces = normalizeName(typed)
    .split(" ")
    .filter((piece) => piece);
  return candidates.filter((candidate) => pieces.every((piece) => candidate.searchText.includes(piece)));
}
