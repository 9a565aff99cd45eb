// Stands in for the core's relay swimmer check until it reaches this branch: the team's gender
// and a swimmer once per event only.
import type { Athlete, Club, Event, Meet, RelayTeam } from "../core/index.ts";

export function relaySwimmerReason(
  _meet: Meet,
  club: Club,
  team: RelayTeam,
  event: Event,
  athlete: Athlete,
): string | null {
  if ((team.gender === "M" || team.gender === "F") && athlete.gender !== team.gender) return "Спортсмен другого пола.";
  const entry = team.entries.find((e) => e.eventId === event.id);
  if (entry?.positions.some((p) => p.athleteId === athlete.id)) return "Спортсмен уже в этой команде.";
  const elsewhere = club.relays?.some(
    (other) =>
      other.number !== team.number &&
      other.entries.some((e) => e.eventId === event.id && e.positions.some((p) => p.athleteId === athlete.id)),
  );
  return elsewhere ? "Спортсмен уже в другой команде этой эстафеты." : null;
}
