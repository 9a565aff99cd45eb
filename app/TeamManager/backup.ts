// A copy of the whole team database in one file: gzip-compressed JSON that names its format and
// version. Reading a copy checks all of it before anything is replaced; a file that is not a copy,
// is damaged or comes from a newer version is refused with one sentence.
import { countLabel, formatDate } from "../draft/names.ts";
import type { TeamDatabase } from "./store.ts";

export const backupFormat = "kvilta-team";
export const backupVersion = 1;

export const foreignText = "Это не копия базы команды, база не изменена.";
export const damagedText = "Файл копии повреждён, база не изменена.";
export const newerText = "Копия сделана более новой версией программы, база не изменена.";

/** What the file holds, as JSON. */
export interface BackupFile {
  format: typeof backupFormat;
  version: number;
  /** ISO date and time the copy was made. */
  savedAt: string;
  database: TeamDatabase;
}

export class BackupError extends Error {
  override name = "BackupError";
}

async function through(bytes: Uint8Array, stream: CompressionStream | DecompressionStream): Promise<Uint8Array> {
  const piped = new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

/** The copy's bytes; `savedAt` is also the database's `backupAt` inside it. */
export async function backupBytes(database: TeamDatabase, savedAt: string): Promise<Uint8Array> {
  const file: BackupFile = { format: backupFormat, version: backupVersion, savedAt, database };
  return through(new TextEncoder().encode(JSON.stringify(file)), new CompressionStream("gzip"));
}

/** "Команда_копия_2026-12-18.json.gz" */
export function backupName(savedAt: string): string {
  return `Команда_копия_${savedAt.slice(0, 10)}.json.gz`;
}

type Fields = Record<string, unknown>;
const isObject = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isText = (value: unknown) => typeof value === "string";
const isOptionalText = (value: unknown) => value === undefined || typeof value === "string";
const listOf = (value: unknown, item: (each: unknown) => boolean) => Array.isArray(value) && value.every(item);

const isSwim = (swim: unknown) =>
  isObject(swim) &&
  ["meet", "date", "course", "stroke", "time"].every((field) => isText(swim[field])) &&
  typeof swim.distance === "number";

const isAthlete = (athlete: unknown) =>
  isObject(athlete) &&
  ["id", "lastName", "firstName", "birthDate", "gender"].every((field) => isText(athlete[field])) &&
  Array.isArray(athlete.entries) &&
  (athlete.swims === undefined || listOf(athlete.swims, isSwim));

const isClub = (club: unknown) =>
  isObject(club) && isText(club.id) && isText(club.name) && listOf(club.athletes, isAthlete);

const isStandardList = (list: unknown) =>
  isObject(list) &&
  ["id", "name", "course", "gender", "type"].every((field) => isText(list[field])) &&
  listOf(
    list.standards,
    (standard) => isObject(standard) && typeof standard.distance === "number" && isText(standard.time),
  );

const isStandardSet = (set: unknown) =>
  isObject(set) && isText(set.id) && isText(set.file) && isText(set.importedAt) && listOf(set.lists, isStandardList);

function isDatabase(value: unknown): value is TeamDatabase {
  return (
    isObject(value) &&
    Number.isInteger(value.revision) &&
    (value.revision as number) >= 0 &&
    listOf(value.clubs, isClub) &&
    (value.standards === undefined || listOf(value.standards, isStandardSet)) &&
    isOptionalText(value.backupAt)
  );
}

/** The copy in a file's bytes; a BackupError with the sentence to show when it is not one. */
export async function readBackup(bytes: Uint8Array): Promise<BackupFile> {
  if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) throw new BackupError(foreignText);
  let file: unknown;
  try {
    const text = new TextDecoder("utf-8", { fatal: true }).decode(
      await through(bytes, new DecompressionStream("gzip")),
    );
    file = JSON.parse(text);
  } catch {
    throw new BackupError(damagedText);
  }
  if (!isObject(file) || file.format !== backupFormat) throw new BackupError(foreignText);
  if (!Number.isInteger(file.version) || (file.version as number) < 1) throw new BackupError(damagedText);
  if ((file.version as number) > backupVersion) throw new BackupError(newerText);
  if (!isText(file.savedAt) || !isDatabase(file.database)) throw new BackupError(damagedText);
  return file as unknown as BackupFile;
}

/** The database a restore stores: the copy's content, under the revision held now. */
export function restoredDatabase(copy: BackupFile, held: TeamDatabase): TeamDatabase {
  return { ...copy.database, revision: held.revision };
}

/** The question before a restore replaces the database. */
export function restorePrompt(copy: BackupFile): { title: string; body: string } {
  const clubs = copy.database.clubs;
  const athletes = clubs.reduce((sum, club) => sum + club.athletes.length, 0);
  const swims = clubs.reduce(
    (sum, club) => sum + club.athletes.reduce((each, athlete) => each + (athlete.swims?.length ?? 0), 0),
    0,
  );
  return {
    title: "Восстановить базу из копии?",
    body:
      `Копия от ${formatDate(copy.savedAt.slice(0, 10))}: ${countLabel(clubs.length, ["клуб", "клуба", "клубов"])}, ` +
      `${countLabel(athletes, ["спортсмен", "спортсмена", "спортсменов"])}, ` +
      `${countLabel(swims, ["результат", "результата", "результатов"])}. ` +
      "Всё, что сейчас в базе команды, будет заменено.",
  };
}

const reminderDays = 30;

/** The reminder shown on the team page, or "" when the last copy is recent or the base is empty. */
export function backupReminder(database: TeamDatabase, now: Date = new Date()): string {
  if (database.clubs.length === 0) return "";
  if (!database.backupAt) return "Копия базы ещё не сохранялась. Сохраните её, чтобы не потерять результаты сезона.";
  const age = now.getTime() - new Date(database.backupAt).getTime();
  if (age <= reminderDays * 24 * 60 * 60 * 1000) return "";
  return `Последняя копия базы сохранена ${formatDate(database.backupAt.slice(0, 10))}, больше ${reminderDays} дней назад.`;
}
