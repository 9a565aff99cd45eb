// The entries file for the organiser: the draft reduced to the current club, written into the
// invitation's own document, packed as .lxf and handed to the save bridge.
import { buildLxfArchive, LenexError, writeLenex, type Athlete, type Club, type Meet } from "../core/index.ts";
import { saveLenexFile, saveLxfArchive } from "../core/nativeSave.ts";
import { relayEntryCount } from "./relays.ts";

/** An athlete (and the event of its entry, when the refusal is about one) that a refusal names. */
export interface RefusalTarget {
  athleteId: string;
  eventId?: string;
}

export interface ExportRequest {
  draft: Meet;
  currentClub: Club | undefined;
  /** The key of the practice lesson; absent outside practice mode. */
  lesson?: string;
  /** The frame's notice; a refusal that names an athlete also gives where to mend it. */
  showNotice: (message: string, error?: boolean, target?: RefusalTarget) => void;
  saveLxfArchive?: (bytes: Uint8Array, name: string) => Promise<boolean>;
  saveLenexFile?: (text: string, name: string) => Promise<boolean>;
}

const failurePrefix = "Не удалось скачать заявку. ";

/** A refusal of this flow, worded as the writer's own. */
class ExportRefusal extends Error {}

/** A file name without the characters file systems refuse: trimmed, 60 characters, else "team". */
export function cleanFileName(text: string): string {
  const clean = [...text.replace(/[<>:"/\\|?*]/g, "").trim()].slice(0, 60).join("");
  return clean || "team";
}

/** The suggested name: "example.lef"/"example.lxf" in lessons, else "<club>_заявка.lxf". */
export function entriesFileName(club: Club, lesson?: string): string {
  if (lesson !== undefined) return lesson === "lef" ? "example.lef" : "example.lxf";
  return `${cleanFileName(club.shortName || club.name)}_заявка.lxf`;
}

/** The draft holding only the given club; everything else goes to the writer unchanged. */
export function exportMeet(draft: Meet, club: Club): Meet {
  return { ...draft, clubs: [club] };
}

/** Runs the export of the header's button; every outcome is reported through showNotice. */
export async function exportEntries(request: ExportRequest): Promise<void> {
  const { draft, currentClub: club, lesson, showNotice } = request;
  let meet: Meet | undefined;
  try {
    if (!club) throw new ExportRefusal("Сначала создайте или выберите команду.");
    if (club.athletes.every((athlete) => athlete.entries.length === 0) && relayEntryCount(club) === 0) {
      throw new ExportRefusal("Нет заявленных дистанций. Добавьте хотя бы один старт и повторите скачивание.");
    }
    meet = exportMeet(draft, club);
    if (lesson === "lef") {
      await (request.saveLenexFile ?? saveLenexFile)(writeLenex(meet), entriesFileName(club, lesson));
      return;
    }
    const bytes = buildLxfArchive(meet);
    if (await (request.saveLxfArchive ?? saveLxfArchive)(bytes, entriesFileName(club, lesson))) {
      showNotice("Файл заявки .lxf подготовлен");
    }
  } catch (error) {
    if (error instanceof LenexError && meet && club) {
      showNotice(failurePrefix + error.message, true, refusalTarget(meet, club, error.message));
    } else {
      const sentence =
        error instanceof LenexError || error instanceof ExportRefusal ? error.message : "Повторите попытку.";
      showNotice(failurePrefix + sentence, true);
    }
  }
}

function writerSentence(meet: Meet): string | undefined {
  try {
    writeLenex(meet);
    return undefined;
  } catch (error) {
    return error instanceof LenexError ? error.message : undefined;
  }
}

/**
 * The athlete whose record the writer refused, and the entry when one alone brings the refusal.
 * Athletes the sentence may name (by family name, birth date, an entry's event or time) are
 * confirmed by writing them alone, so a value that only looks alike is never taken.
 */
export function refusalTarget(meet: Meet, club: Club, sentence: string): RefusalTarget | undefined {
  const numbers = new Map(meet.events.map((event) => [event.id, event.number]));
  const named = (value: string | undefined) => !!value && value !== "NT" && sentence.includes(value);
  const alone = (athlete: Athlete) =>
    writerSentence({ ...meet, clubs: [{ ...club, athletes: [athlete] }] }) === sentence;
  for (const athlete of club.athletes) {
    const mentioned =
      named(athlete.lastName) ||
      named(athlete.birthDate) ||
      athlete.entries.some((e) => named(e.eventId) || named(e.entryTime.trim()) || named(numbers.get(e.eventId)));
    if (!mentioned || !alone(athlete)) continue;
    if (alone({ ...athlete, entries: [] })) return { athleteId: athlete.id };
    const entry = athlete.entries.find((e) => alone({ ...athlete, entries: [e] }));
    return entry ? { athleteId: athlete.id, eventId: entry.eventId } : { athleteId: athlete.id };
  }
  return undefined;
}
