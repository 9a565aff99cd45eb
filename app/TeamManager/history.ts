// The history built from the cards' swims, the lists the pages filter, and the removals they ask for.
import type { Athlete, Club, SwimRecord } from "../core/index.ts";
import { formatDate, fullName } from "../draft/names.ts";
import { meetKey, normalizeName } from "./matching.ts";
import type { ConfirmPrompt } from "./state.ts";
import type { TeamDatabase } from "./store.ts";

export interface SwimPair {
  athlete: Athlete;
  swim: SwimRecord;
}

/** Every swim of the database with its athlete, newest date first; equal dates keep database order. */
export function allSwims(database: TeamDatabase): SwimPair[] {
  const pairs = database.clubs.flatMap((club) =>
    club.athletes.flatMap((athlete) => (athlete.swims ?? []).map((swim) => ({ athlete, swim }))),
  );
  // A stable sort keeps database order among equal dates.
  return pairs.sort((a, b) => (a.swim.date < b.swim.date ? 1 : a.swim.date > b.swim.date ? -1 : 0));
}

export interface MeetGroup {
  key: string;
  /** The meet's newest swim: its name, city and start. */
  first: SwimRecord;
  swimCount: number;
  athleteCount: number;
}

export function meetsList(pairs: readonly SwimPair[]): MeetGroup[] {
  const groups = new Map<string, { first: SwimRecord; swimCount: number; athletes: Set<string> }>();
  for (const { athlete, swim } of pairs) {
    const key = meetKey(swim);
    const group = groups.get(key);
    if (group) {
      group.swimCount += 1;
      group.athletes.add(athlete.id);
    } else groups.set(key, { first: swim, swimCount: 1, athletes: new Set([athlete.id]) });
  }
  return [...groups].map(([key, group]) => ({
    key,
    first: group.first,
    swimCount: group.swimCount,
    athleteCount: group.athletes.size,
  }));
}

export function courseLabel(course: string): string {
  return course === "SCM" ? "25 м" : course === "LCM" ? "50 м" : course || "—";
}

/** The athletes of the selected club, or of every club, whose name holds the search text. */
export function filteredAthletes(
  database: TeamDatabase,
  clubId: string | null,
  search: string,
): { athlete: Athlete; club: Club }[] {
  const needle = normalizeName(search);
  const clubs = clubId === null ? database.clubs : database.clubs.filter((club) => club.id === clubId);
  return clubs.flatMap((club) =>
    club.athletes
      .filter((athlete) => normalizeName(fullName(athlete)).includes(needle))
      .map((athlete) => ({ athlete, club })),
  );
}

export const swimCount = (athlete: Athlete) => athlete.swims?.length ?? 0;
export const clubSwimCount = (club: Club) => club.athletes.reduce((sum, athlete) => sum + swimCount(athlete), 0);

/** Every athlete's swims without those `drop` takes; athletes without a swims list keep none. */
function withoutSwims(database: TeamDatabase, drop: (swim: SwimRecord) => boolean): Club[] {
  return database.clubs.map((club) => ({
    ...club,
    athletes: club.athletes.map((athlete) =>
      athlete.swims ? { ...athlete, swims: athlete.swims.filter((swim) => !drop(swim)) } : athlete,
    ),
  }));
}

const recount = " Лучшие времена пересчитаются.";

export function removeSwimPrompt(database: TeamDatabase, swim: SwimRecord): ConfirmPrompt {
  return {
    title: "Удалить результат?",
    body: `${swim.meet} · ${formatDate(swim.date)} · ${swim.label} · ${swim.time}.${recount}`,
    clubs: withoutSwims(database, (each) => each === swim),
    reset: false,
  };
}

export function removeMeetPrompt(database: TeamDatabase, meet: MeetGroup): ConfirmPrompt {
  return {
    title: "Удалить соревнование?",
    body: `${meet.first.meet} · ${formatDate(meet.first.start)}. Будут удалены все результаты соревнования (${meet.swimCount}).${recount}`,
    clubs: withoutSwims(database, (swim) => meetKey(swim) === meet.key),
    reset: true,
  };
}

export function removeAthletePrompt(database: TeamDatabase, athlete: Athlete, fromCard: boolean): ConfirmPrompt {
  return {
    title: "Удалить спортсмена?",
    body: `${fullName(athlete)} и все его результаты (${swimCount(athlete)}) исчезнут из команды. Текущая заявка сохранится.`,
    clubs: database.clubs.map((club) => ({
      ...club,
      athletes: club.athletes.filter((each) => each.id !== athlete.id),
    })),
    reset: fromCard,
  };
}

export function removeClubPrompt(database: TeamDatabase, club: Club): ConfirmPrompt {
  return {
    title: `Удалить «${club.name}»?`,
    body: `Спортсменов — ${club.athletes.length}. Результатов — ${clubSwimCount(club)}. Все они исчезнут из команды. Текущая заявка сохранится.`,
    clubs: database.clubs.filter((each) => each.id !== club.id),
    reset: true,
  };
}
