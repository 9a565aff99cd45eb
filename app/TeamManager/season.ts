// The season's files in the team section: rank lists read from LENEX files, the copy of the base
// saved and read back, and roster tables read from .csv files. Each reads its file and hands the
// result on; storing goes through the section's commits.
import {
  decodeTableBytes,
  openLenexFile,
  openTimeStandardsFile,
  type Meet,
  type TimeStandardList,
} from "../core/index.ts";
import { saveTeamCopy } from "../core/nativeSave.ts";
import { backupBytes, backupName, readBackup, type BackupFile } from "./backup.ts";
import type { TeamDatabase } from "./store.ts";

/** The failure's own sentence, or the reading one when it carries none. */
export function readFailureText(failure: unknown): string {
  const text = (failure as { message?: unknown } | null)?.message;
  return typeof text === "string" && text !== "" ? text : "Не удалось прочитать файл.";
}

/**
 * A file loaded into the section: a meet to import, or the rank lists of a file without a meet.
 * When neither reads, the meet reader's refusal stands.
 */
export async function readTeamFile(file: File): Promise<{ meet: Meet } | { lists: TimeStandardList[] }> {
  try {
    return { meet: await openLenexFile(file, "results") };
  } catch (failure) {
    try {
      return { lists: await openTimeStandardsFile(file) };
    } catch {
      throw failure;
    }
  }
}

/** Saves a copy of the database; the time it was made when saved, null when the dialog was cancelled. */
export async function saveCopy(database: TeamDatabase, now: Date = new Date()): Promise<string | null> {
  const savedAt = now.toISOString();
  const bytes = await backupBytes({ ...database, backupAt: savedAt }, savedAt);
  return (await saveTeamCopy(bytes, backupName(savedAt))) ? savedAt : null;
}

export function readStandardsFile(file: File): Promise<TimeStandardList[]> {
  return openTimeStandardsFile(file);
}

export async function openCopy(file: Blob): Promise<BackupFile> {
  return readBackup(new Uint8Array(await file.arrayBuffer()));
}

export async function readTableFile(file: Blob): Promise<string> {
  return decodeTableBytes(new Uint8Array(await file.arrayBuffer()));
}
