// The meet model as the interface holds it. Field names are also the keys of its JSON form;
// an absent optional field is left out of the JSON.

/** "entries" | "results" | "auto" reading of a LENEX document. */
export type ReadMode = "entries" | "results" | "auto";

/** "NT", hh:mm:ss.cc, MM:ss.cc, the display form, or text as typed. */
export type EntryTime = string;

export type EntryStatus = "EXH" | "RJC" | "SICK" | "WDR";
/** A result status that a file carries over on an entry: read and kept, never written. */
export type ResultStatus = "DNS" | "DSQ" | "DNF";
export type EntryMark = "X" | "H";

export interface Session {
  id: string;
  number: string;
  name: string;
  date: string;
  startTime?: string;
  /** Entry limits of the session, when the invitation states them. */
  maxEntriesAthlete?: number;
  maxEntriesRelay?: number;
}

export interface AgeGroup {
  id?: string;
  minAge?: number;
  maxAge?: number;
  name?: string;
  gender?: string;
  /** Relay events: "TOTAL" when the swimmers' total age counts, else each swimmer's age. */
  calculate?: string;
}

export interface Event {
  id: string;
  number: string;
  name: string;
  distance: number;
  stroke: string;
  /** "M", "F" or "X" (open to all). */
  gender: string;
  sessionId: string;
  ageGroups?: AgeGroup[];
  /** Swimmers per team; absent means 1. */
  relayCount?: number;
  /** The time-standard lists the event refers to, in document order. */
  timeStandardRefs?: TimeStandardRef[];
  /** At most this many entries of one club on the event. */
  maxEntries?: number;
}

export interface TimeStandardRef {
  listId: string;
  marker?: string;
}

export interface TimeStandard {
  distance: number;
  stroke: string;
  relayCount?: number;
  /** hh:mm:ss.cc as the document writes it. */
  time: string;
}

export interface TimeStandardList {
  id: string;
  name: string;
  code?: string;
  course: string;
  /** "M", "F" or "X". */
  gender: string;
  /** "DEFAULT", "MAXIMUM" (the default) or "MINIMUM". */
  type: string;
  /** The list's age group; absent bounds are open. */
  minAge?: number;
  maxAge?: number;
  standards: TimeStandard[];
}

/** One swimmer of a relay entry: positions 1…relay count, -1 for a reserve. */
export interface RelayPosition {
  number: number;
  athleteId: string;
}

export interface RelayEntry {
  eventId: string;
  entryTime: EntryTime;
  status?: EntryStatus | ResultStatus;
  ageGroupId?: string;
  entryCourse?: string;
  positions: RelayPosition[];
}

export interface RelayTeam {
  number: number;
  name?: string;
  /** "M", "F" or "X". */
  gender: string;
  /** Age bounds; -1 is no bound. */
  ageMin: number;
  ageMax: number;
  ageTotalMin: number;
  ageTotalMax: number;
  entries: RelayEntry[];
}

export interface Entry {
  eventId: string;
  entryTime: EntryTime;
  special?: EntryMark | null;
  status?: EntryStatus | ResultStatus;
  ageGroupId?: string;
  entryCourse?: string;
}

export interface SwimRecord {
  meet: string;
  city: string;
  start: string;
  date: string;
  course: string;
  event: string;
  distance: number;
  stroke: string;
  label: string;
  time: string;
  status: string;
}

export interface Athlete {
  id: string;
  firstName: string;
  lastName: string;
  namePrefix?: string;
  birthDate: string;
  /** "M", "F" or "N". */
  gender: string;
  license?: string;
  /** The sports rank ("КМС", "IIю"), kept in drafts and team databases; the core passes it by, the writer leaves it out. */
  rank?: string;
  entries: Entry[];
  swims?: SwimRecord[];
  teamId?: string;
}

export interface Club {
  id: string;
  name: string;
  shortName?: string;
  city?: string;
  region?: string;
  nation?: string;
  code?: string;
  athletes: Athlete[];
  relays?: RelayTeam[];
}

export interface Meet {
  name: string;
  city: string;
  startDate: string;
  endDate: string;
  course: string;
  sessions: Session[];
  events: Event[];
  clubs: Club[];
  timeStandardLists?: TimeStandardList[];
  maxEntriesAthlete?: number;
  maxEntriesRelay?: number;
  /** Entry deadline, yyyy-mm-dd, as the document writes it. */
  deadline?: string;
  /** The complete text of the document the meet was read from. */
  sourceXml?: string;
}

export interface Eligibility {
  eligible: boolean;
  age?: number;
  ageGroupId?: string;
  reason?: string;
}

/** One standard of a list an event refers to, as it applies to one athlete's time. */
export interface ApplicableStandard {
  listId: string;
  /** The reference's marker, else the list's code, else its name. */
  label: string;
  /** The list's type: "DEFAULT", "MAXIMUM" or "MINIMUM". */
  type: string;
  /** hh:mm:ss.cc */
  time: string;
  hundredths: number;
  /** The time is equal or faster. */
  met: boolean;
}

/** The meet's age reckoning: type ("YEAR", "DATE", ...) and date. */
export interface ReckoningSettings {
  type: string;
  date: string;
}

export interface StrokeName {
  code: string;
  name: string;
}
