// What the athlete card's progress chart shows: the valid swims of one race over the meets' dates,
// the rank standards that apply to it, and the scales that place them.
import type { Athlete, SwimRecord, TimeStandardList } from "../core/index.ts";
import { bestTimesTable, isValidSwim, swimEventKey } from "../draft/bestTimes.ts";
import { formatDate } from "../draft/names.ts";
import { timeHundredths } from "../draft/standards.ts";
import { courseLabel } from "./history.ts";
import { rankNote, swimStandards } from "./ranks.ts";

export interface ChartRace {
  key: string;
  /** "50 м — Баттерфляй, бассейн 25 м" */
  label: string;
}

export interface ChartPoint {
  swim: SwimRecord;
  /** Days since 1970-01-01 of the swim's date. */
  day: number;
  hundredths: number;
  /** The rank the time meets and the gap to the next, as beside best times. */
  rank: string;
}

export interface ChartLine {
  label: string;
  hundredths: number;
  time: string;
}

export interface ChartData {
  race: ChartRace;
  points: ChartPoint[];
  /** Swims of the race left out: disqualified or without a time. */
  leftOut: number;
  lines: ChartLine[];
}

const dayOf = (date: string) => Math.floor(Date.parse(`${date.slice(0, 10)}T00:00:00Z`) / 86_400_000);

/** The races the athlete swam, in the order of the best-times table. */
export function chartRaces(athlete: Athlete): ChartRace[] {
  return bestTimesTable(athlete.swims ?? []).map((swim) => ({
    key: swimEventKey(swim),
    label: `${swim.label}, бассейн ${courseLabel(swim.course)}`,
  }));
}

/** The race shown first: the one with the most swims with a time, earlier in the table on a tie. */
export function firstChartRace(athlete: Athlete): string | null {
  const counts = new Map<string, number>();
  for (const swim of athlete.swims ?? []) {
    if (isValidSwim(swim)) counts.set(swimEventKey(swim), (counts.get(swimEventKey(swim)) ?? 0) + 1);
  }
  let best: string | null = null;
  for (const race of chartRaces(athlete)) {
    if ((counts.get(race.key) ?? 0) > (best === null ? 0 : counts.get(best)!)) best = race.key;
  }
  return best ?? chartRaces(athlete)[0]?.key ?? null;
}

/**
 * The chart of one race: its valid swims by date (equal dates in card order), how many were left
 * out, and the standards for the athlete's age at the last swim that lie within the times shown
 * or are the next rank above the best of them.
 */
export function chartData(
  athlete: Athlete,
  raceKey: string | null,
  lists: readonly TimeStandardList[],
): ChartData | null {
  const races = chartRaces(athlete);
  const race = races.find((each) => each.key === raceKey) ?? races.find((each) => each.key === firstChartRace(athlete));
  if (!race) return null;
  const swims = (athlete.swims ?? []).filter((swim) => swimEventKey(swim) === race.key);
  const points = swims
    .filter(isValidSwim)
    .map((swim, index) => ({ swim, index, day: dayOf(swim.date), hundredths: timeHundredths(swim.time) }))
    .filter((point) => point.hundredths !== null && Number.isFinite(point.day))
    .sort((a, b) => a.day - b.day || a.index - b.index)
    .map(({ swim, day, hundredths }) => {
      const note = rankNote(athlete, swim, lists);
      return {
        swim,
        day,
        hundredths: hundredths!,
        rank: note ? [note.met, note.next].filter(Boolean).join(" · ") : "",
      };
    });
  const leftOut = swims.length - points.length;
  let lines: ChartLine[] = [];
  const last = points[points.length - 1];
  if (last) {
    const standards = swimStandards(athlete, last.swim, lists);
    const fastest = Math.min(...points.map((point) => point.hundredths));
    const slowest = Math.max(...points.map((point) => point.hundredths));
    const next = standards.filter((standard) => standard.hundredths < fastest).at(-1);
    lines = standards
      .filter((standard) => standard === next || (standard.hundredths >= fastest && standard.hundredths <= slowest))
      .map((standard) => ({ label: standard.label, hundredths: standard.hundredths, time: standard.time }));
  }
  return { race, points, leftOut, lines };
}

export interface Tick {
  at: number;
  text: string;
}

/** Hundredths as a chart's axis writes them: "34.21", "1:05.30". */
export function axisTime(hundredths: number): string {
  const minutes = Math.floor(hundredths / 6000);
  const seconds = ((hundredths % 6000) / 100).toFixed(2).padStart(5, "0");
  return minutes > 0 ? `${minutes}:${seconds}` : seconds.replace(/^0(?=\d\.)/, "");
}

/** A time axis from the points and lines: padded bounds and about `count` round ticks. */
export function timeScale(values: readonly number[], count = 5): { low: number; high: number; ticks: Tick[] } {
  let low = Math.min(...values);
  let high = Math.max(...values);
  if (high - low < 50) {
    low -= 50;
    high += 50;
  }
  const pad = (high - low) * 0.08;
  low = Math.max(0, low - pad);
  high += pad;
  const steps = [10, 20, 50, 100, 200, 500, 1000, 2000, 3000, 6000, 12000, 30000];
  const step = steps.find((each) => (high - low) / each <= count) ?? steps[steps.length - 1];
  const ticks: Tick[] = [];
  for (let at = Math.ceil(low / step) * step; at <= high; at += step) ticks.push({ at, text: axisTime(at) });
  return { low, high, ticks };
}

/** Date ticks: every distinct date when few, else the first, the last and some between; `short` writes "05.10.25". */
export function dateTicks(points: readonly ChartPoint[], most = 6, short = false): Tick[] {
  const days = [...new Map(points.map((point) => [point.day, point.swim.date])).entries()];
  const chosen =
    days.length <= most
      ? days
      : Array.from({ length: most }, (_, index) => days[Math.round((index * (days.length - 1)) / (most - 1))]);
  const text = (date: string) =>
    short ? `${date.slice(8, 10)}.${date.slice(5, 7)}.${date.slice(2, 4)}` : formatDate(date.slice(0, 10));
  return chosen.map(([day, date]) => ({ at: day, text: text(date) }));
}
