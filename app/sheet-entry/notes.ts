// The standard marks and limit warnings of what the sheet shows.
import type { Athlete, Club, Meet, TimeStandardList } from "../core/index.ts";
import { clubNotes, limitLabel, type TimeNote } from "../draft/standards.ts";
import type { AthleteGroup, SheetCell } from "./programme.ts";
import type { Action } from "./state.ts";

/** One note per row of the event detail. */
export function rowNotes(
  meet: Meet,
  club: Club | undefined,
  rows: readonly SheetCell[],
  team?: readonly TimeStandardList[],
): (TimeNote | null)[] {
  const { noteOf } = clubNotes(meet, club, team);
  return rows.map((row) => noteOf(row.athlete, row.entry));
}

/** The athlete's notes by event id, and "3 из 4 стартов" for the meet and for each session. */
export function athleteNotes(
  meet: Meet,
  club: Club | undefined,
  athlete: Athlete | undefined,
  groups: readonly AthleteGroup[],
  team?: readonly TimeStandardList[],
) {
  const { limits, noteOf } = clubNotes(meet, club, team);
  const notes = new Map<string, TimeNote | null>();
  const sessionLimits = new Map<string, string>();
  const counted = athlete ? limits.athletes.get(athlete.id) : undefined;
  for (const group of groups) {
    for (const card of group.cards) notes.set(card.event.id, noteOf(card.athlete, card.entry));
    const label = limitLabel(counted?.sessions.get(group.sessionId));
    if (label) sessionLimits.set(group.sessionId, label);
  }
  return { notes, limitText: limitLabel(counted?.meet), sessionLimits };
}

/** The question before export when the club's entries go over a limit; null when none is. */
export function askPastLimits(meet: Meet, club: Club | undefined, proceed: () => void): Action | null {
  const { summary } = clubNotes(meet, club).limits;
  if (summary.length === 0) return null;
  return {
    type: "ask",
    prompt: {
      title: "Заявка превышает лимиты соревнования",
      body: `${summary.join("\n")}\nОрганизатор может не принять лишние старты.`,
      action: "Скачать всё равно",
      accept: proceed,
    },
  };
}
