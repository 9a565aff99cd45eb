// What both editors do to relay teams when an athlete leaves the club.
import type { Club } from "../core/index.ts";

/** The club without the athlete in any team: a deleted athlete leaves no position naming it. */
export function withoutRelaySwimmer(club: Club, athleteId: string): Club {
  if (!club.relays?.some((team) => team.entries.some((e) => e.positions.some((p) => p.athleteId === athleteId))))
    return club;
  const relays = club.relays.map((team) => ({
    ...team,
    entries: team.entries.map((entry) => ({
      ...entry,
      positions: entry.positions.filter((p) => p.athleteId !== athleteId),
    })),
  }));
  return { ...club, relays };
}
