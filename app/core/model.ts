// The meet model as the interface holds it. Field names are also the keys of its JSON form;
// an absent optional field is left out of the JSON.

/** "entries" | "results" | "auto" reading of a LENEX document. */
export type ReadMode = "entries" | "results" | "auto";

/** "NT", hh:mm:ss.cc, MM:ss.cc, the display form, or text as typed. */
export type EntryTime = string;

export type EntryStatus = "EXH" | "RJC" | "SICK" | "WDR";
export type EntryMark = "X" | "H";

export interface Session {
  id: string;
  number: string;
  name: string;
  date: string;
  startTime?: string;
}

export interface AgeGroup {
  id?: string;
  minAge?: number;
  maxAge?: number;
  name?: string;
  gender?: string;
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
}

export interface Entry {
  eventId: string;
  entryTime: EntryTime;
  special?: EntryMark | null;
  status?: EntryStatus;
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
  /** The complete text of the document the meet was read from. */
  sourceXml?: string;
}

export interface Eligibility {
  eligible: boolean;
  age?: number;
  ageGroupId?: string;
  reason?: string;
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
