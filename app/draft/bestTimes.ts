// Best times, derived from an athlete's swims whenever they are needed; never stored.
import type { Athlete, Event, SwimRecord } from "../core/index.ts";

/** A stroke that does not say which race it is: its swims' labels tell the races apart. */
export const unknownStroke = "UNKNOWN";

/** The race kind of a swim: distance, stroke and pool course; for a stroke of no known kind, also its label. */
export function swimEventKey(swim: Pick<SwimRecord, "distance" | "stroke" | "course" | "label">): string {
  const race = [swim.distance, swim.stroke, swim.course];
  return JSON.stringify(swim.stroke === unknownStroke ? [...race, swim.label] : race);
}

/** A swim with a time and a status that counts: empty, OFFICIAL or EXH. */
export function isValidSwim(swim: SwimRecord): boolean {
  return swim.time !== "NT" && (swim.status === "" || swim.status === "OFFICIAL" || swim.status === "EXH");
}

/** Minutes-form times compare as text once both are padded to ten characters. */
export function isFaster(time: string, than: string): boolean {
  return time.padStart(10, "0") < than.padStart(10, "0");
}

/** One best valid swim per race kind, in the order the kinds first received a swim. */
export function bestSwims(swims: readonly SwimRecord[]): SwimRecord[] {
  const best = new Map<string, SwimRecord>();
  for (const swim of swims) {
    if (!isValidSwim(swim)) continue;
    const key = swimEventKey(swim);
    const held = best.get(key);
    if (!held || isFaster(swim.time, held.time)) best.set(key, swim);
  }
  return [...best.values()];
}

/** One row per race kind ever swum: its best valid swim, else a swim standing for it. */
export function bestTimesTable(swims: readonly SwimRecord[]): SwimRecord[] {
  const rows = new Map(bestSwims(swims).map((swim) => [swimEventKey(swim), swim]));
  for (const swim of swims) {
    const key = swimEventKey(swim);
    const held = rows.get(key);
    if (!held || (swim.status === "" && held.time === "NT" && held.status !== "")) rows.set(key, swim);
  }
  return [...rows.values()].sort(
    (a, b) =>
      a.distance - b.distance ||
      compareText(a.stroke, b.stroke) ||
      compareText(a.course, b.course) ||
      compareText(a.label, b.label),
  );
}

const compareText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * The time a new entry starts with: the best valid swim of the same race in the meet's pool, else
 * "NT". An event of no known stroke cannot say which race it is, so it is offered none.
 */
export function bestEntryTime(
  athlete: Pick<Athlete, "swims">,
  event: Pick<Event, "distance" | "stroke">,
  course: string,
): string {
  if (!course || event.stroke === unknownStroke) return "NT";
  const best = bestSwims(athlete.swims ?? []).find(
    (swim) => swim.course === course && swim.distance === event.distance && swim.stroke === event.stroke,
  );
  return best?.time ?? "NT";
}
