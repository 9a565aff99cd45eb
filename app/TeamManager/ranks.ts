// Sports ranks from the team's rank lists: which rank a swim meets and how far the next one is,
// and the highest rank an athlete has met. Which standards a time meets is the core's answer; the
// age counts by the year of the swim, as for a meet without an age rule.
import {
  timeStandardsFor,
  type ApplicableStandard,
  type Athlete,
  type Event,
  type Meet,
  type SwimRecord,
  type TimeStandardList,
  type TimeStandardRef,
} from "../core/index.ts";
import { isFaster, isValidSwim, swimEventKey } from "../draft/bestTimes.ts";
import { timeHundredths, timeNote, type TimeNote } from "../draft/standards.ts";

export { teamStandardLists } from "../draft/standards.ts";

/**
 * A swim is measured against rank lists when its stroke is known: a race of no known stroke has
 * no lists (fin-swimming strokes are known, and only lists of those strokes would rank them).
 */
export function isRankedRace(swim: Pick<SwimRecord, "stroke">): boolean {
  return swim.stroke !== "UNKNOWN" && swim.stroke !== "";
}

interface Prepared {
  lists: TimeStandardList[];
  /** Per pool, references to its lists. */
  refs: Map<string, TimeStandardRef[]>;
}

const prepared = new WeakMap<readonly TimeStandardList[], Prepared>();

// The core holds one set of lists per pool of the meet asked about. Here every list stands under
// one pool and an id of its own place (sets from several files may repeat LENEX ids), and a swim
// refers to the lists of its own pool: swims of both pools then ask the same set.
const onePool = "LCM";

function prepare(lists: readonly TimeStandardList[]): Prepared {
  let held = prepared.get(lists);
  if (!held) {
    const refs = new Map<string, TimeStandardRef[]>();
    const own = lists.map((list, place) => {
      const id = String(place + 1);
      const course = list.course.toUpperCase();
      refs.set(course, [...(refs.get(course) ?? []), { listId: id }]);
      return { ...list, id, course: onePool };
    });
    held = { lists: own, refs };
    prepared.set(lists, held);
  }
  return held;
}

/** The rank standards that apply to a swim of the athlete, fastest first, each with `met`. */
export function swimStandards(
  athlete: Athlete,
  swim: SwimRecord,
  lists: readonly TimeStandardList[],
): readonly ApplicableStandard[] {
  if (lists.length === 0 || !isRankedRace(swim)) return [];
  const { lists: own, refs } = prepare(lists);
  const poolRefs = refs.get(swim.course.toUpperCase());
  if (!poolRefs) return [];
  // Ages count by the year alone, so every swim of a year asks with the same date.
  const meet = { course: onePool, startDate: `${swim.date.slice(0, 4)}-01-01`, timeStandardLists: own } as Meet;
  const event = { id: "", distance: swim.distance, stroke: swim.stroke, relayCount: 1, timeStandardRefs: poolRefs };
  try {
    return timeStandardsFor(meet, athlete, event as unknown as Event, isValidSwim(swim) ? swim.time : "NT");
  } catch {
    // A birth date the core cannot read gives no rank.
    return [];
  }
}

/** "II" and "до I −1.20" of a swim; null without a time or a list for its race. */
export function rankNote(athlete: Athlete, swim: SwimRecord, lists: readonly TimeStandardList[]): TimeNote | null {
  if (!isValidSwim(swim)) return null;
  return timeNote(swimStandards(athlete, swim, lists), timeHundredths(swim.time));
}

/** The text shown beside a best time: "II · до I −1.20", "до III −0.40" or "". */
export function rankText(note: TimeNote | null): string {
  return note ? [note.met, note.next].filter(Boolean).join(" · ") : "";
}

const orders = new WeakMap<readonly TimeStandardList[], ReadonlyMap<string, number>>();

const labelOf = (list: TimeStandardList) => list.code || list.name;

/**
 * The ranks of the lists from the highest down, by their labels. A rank's place is its standing
 * among the ranks of each race it has a time for (fastest 0, slowest 1), averaged over its races.
 */
export function rankOrder(lists: readonly TimeStandardList[]): ReadonlyMap<string, number> {
  let order = orders.get(lists);
  if (order) return order;
  const races = new Map<string, Map<string, number>>();
  for (const list of lists) {
    for (const standard of list.standards) {
      const key = `${list.course}|${list.gender}|${standard.distance}|${standard.stroke}|${standard.relayCount ?? 1}`;
      const hundredths = timeHundredths(standard.time);
      if (hundredths === null) continue;
      let race = races.get(key);
      if (!race) races.set(key, (race = new Map()));
      const label = labelOf(list);
      race.set(label, Math.min(race.get(label) ?? Infinity, hundredths));
    }
  }
  const places = new Map<string, { sum: number; count: number }>();
  for (const race of races.values()) {
    const labels = [...race].sort((a, b) => a[1] - b[1]).map(([label]) => label);
    labels.forEach((label, index) => {
      const place = places.get(label) ?? { sum: 0, count: 0 };
      place.sum += labels.length > 1 ? index / (labels.length - 1) : 0;
      place.count += 1;
      places.set(label, place);
    });
  }
  const ranked = [...places].sort((a, b) => a[1].sum / a[1].count - b[1].sum / b[1].count);
  order = new Map(ranked.map(([label], index) => [label, index]));
  orders.set(lists, order);
  return order;
}

export interface HighestRank {
  label: string;
  /** The swim that first met it (the earliest date; equal dates in card order). */
  swim: SwimRecord;
}

const highest = new WeakMap<readonly SwimRecord[], { lists: readonly TimeStandardList[]; label: string | null }>();

const ranked = (swim: SwimRecord) => isValidSwim(swim) && isRankedRace(swim);
const placeOf = (order: ReadonlyMap<string, number>, label: string) => order.get(label) ?? Infinity;

/** The label of the highest rank the athlete's swims have met, or null. */
export function highestRankLabel(athlete: Athlete, lists: readonly TimeStandardList[]): string | null {
  const swims = athlete.swims ?? [];
  if (lists.length === 0 || swims.length === 0) return null;
  const held = highest.get(swims);
  if (held?.lists === lists) return held.label;
  const order = rankOrder(lists);
  // Within one race and year the age and the standards are the same: the fastest swim decides.
  const fastest = new Map<string, SwimRecord>();
  for (const swim of swims) {
    if (!ranked(swim)) continue;
    const key = `${swimEventKey(swim)}|${swim.date.slice(0, 4)}`;
    const kept = fastest.get(key);
    if (!kept || isFaster(swim.time, kept.time)) fastest.set(key, swim);
  }
  let label: string | null = null;
  const byYear = [...fastest.values()].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
  for (const swim of byYear) {
    const met = rankNote(athlete, swim, lists)?.met;
    if (met && (label === null || placeOf(order, met) < placeOf(order, label))) label = met;
  }
  highest.set(swims, { lists, label });
  return label;
}

/** The highest rank the athlete's swims have met, with the swim that first met it. */
export function highestRank(athlete: Athlete, lists: readonly TimeStandardList[]): HighestRank | null {
  const label = highestRankLabel(athlete, lists);
  if (label === null) return null;
  const byDate = (athlete.swims ?? [])
    .filter(ranked)
    .map((swim, index) => ({ swim, index }))
    .sort((a, b) => (a.swim.date < b.swim.date ? -1 : a.swim.date > b.swim.date ? 1 : a.index - b.index));
  const first = byDate.find(({ swim }) => rankNote(athlete, swim, lists)?.met === label);
  return first ? { label, swim: first.swim } : null;
}

/** The labels of the ranks, highest first: the options of the team page's rank filter. */
export function rankLabels(lists: readonly TimeStandardList[]): string[] {
  return [...rankOrder(lists).keys()];
}
