// The team's rank lists, kept by the file they came from: importing the same lists again replaces
// them, wherever they were kept, and a set is removed as a whole.
import type { TimeStandardList } from "../core/index.ts";
import { countLabel } from "../draft/names.ts";
import type { TeamChange } from "./commit.ts";
import type { ConfirmPrompt } from "./state.ts";
import type { TeamDatabase, TeamStandardSet } from "./store.ts";

/** What makes two lists the same list: name, code, pool, gender and ages, not the file's ids. */
export function listKey(list: TimeStandardList): string {
  const text = (value: string | undefined | null) => (value ?? "").trim().toLocaleLowerCase("ru");
  return [text(list.name), text(list.code), list.course, list.gender, list.minAge ?? "", list.maxAge ?? ""].join("|");
}

/**
 * The database with the file's lists kept as one set: lists equal to one of them leave the sets
 * that held them (a set left empty goes), a set of the same file name is replaced in its place,
 * and a repeated list within the file counts once.
 */
export function withStandardSet(
  database: TeamDatabase,
  file: string,
  lists: readonly TimeStandardList[],
  makeId: () => string = () => crypto.randomUUID(),
  now: () => Date = () => new Date(),
): TeamDatabase {
  const unique = new Map<string, TimeStandardList>();
  for (const list of lists) if (!unique.has(listKey(list))) unique.set(listKey(list), list);
  const sets: TeamStandardSet[] = [];
  let place = -1;
  for (const set of database.standards ?? []) {
    if (set.file === file) {
      place = sets.length;
      continue;
    }
    const kept = set.lists.filter((list) => !unique.has(listKey(list)));
    if (kept.length === set.lists.length) sets.push(set);
    else if (kept.length > 0) sets.push({ ...set, lists: kept });
  }
  const added: TeamStandardSet = { id: makeId(), file, importedAt: now().toISOString(), lists: [...unique.values()] };
  if (place === -1) sets.push(added);
  else sets.splice(place, 0, added);
  return { ...database, standards: sets };
}

/** "Нормативы загружены · 36 списков" after an import. */
export function importedNotice(count: number): string {
  return `Нормативы загружены · ${countLabel(count, ["список", "списка", "списков"])}`;
}

export function removeStandardSetPrompt(database: TeamDatabase, set: TeamStandardSet): ConfirmPrompt {
  return {
    title: `Удалить нормативы «${set.file}»?`,
    body: `Списков — ${set.lists.length}. Разряды на карточках спортсменов пересчитаются.`,
    clubs: database.clubs,
    standards: (database.standards ?? []).filter((each) => each.id !== set.id),
    reset: false,
  };
}

/** The commit of a file's lists, staying with the selected club. */
export function standardsChange(
  database: TeamDatabase,
  file: string,
  lists: readonly TimeStandardList[],
  clubId: string | null,
): TeamChange {
  const next = withStandardSet(database, file, lists);
  const count = next.standards!.find((set) => set.file === file)!.lists.length;
  return { database: next, notice: importedNotice(count), kind: "write", clubId };
}
