// A roster pasted from a spreadsheet or read from a .csv file: rows of last name, first name, birth
// date or year, gender and optionally rank. Headings are recognised when the first row has them;
// each row is checked and matched against the team before anything is added.
import type { Athlete } from "../core/index.ts";
import { countLabel } from "../draft/names.ts";
import { isSamePerson } from "./matching.ts";

export type Column = "lastName" | "firstName" | "namePrefix" | "fullName" | "birthDate" | "gender" | "license";

/** The columns in this order when the first row has no headings. */
const defaultColumns: Column[] = ["lastName", "firstName", "birthDate", "gender", "license"];

// Headings as spreadsheets write them, lower case, "ё" as "е", without dots and spaces.
const headings: [RegExp, Column][] = [
  [/^(фамилия|lastname|surname|familyname)$/, "lastName"],
  [/^(имя|firstname|givenname|name)$/, "firstName"],
  [/^(отчество|patronymic|middlename)$/, "namePrefix"],
  [/^(фио|спортсмен|участник|fullname)$/, "fullName"],
  [/^(датарождения|годрождения|др|гр|годр|рождение|birthdate|birthday|dateofbirth|born|year|год|дата)$/, "birthDate"],
  [/^(пол|gender|sex)$/, "gender"],
  [/^(разряд|звание|разрядзвание|rank|license)$/, "license"],
];

const headingKey = (cell: string) =>
  cell
    .toLocaleLowerCase("ru")
    .replaceAll("ё", "е")
    .replace(/[\s._\-/()]+/g, "");

function columnOf(cell: string): Column | null {
  const key = headingKey(cell);
  for (const [pattern, column] of headings) if (pattern.test(key)) return column;
  return null;
}

/** The delimiter of a text: a tab when any line has one, else the more frequent of ";" and ",". */
export function delimiterOf(text: string): string {
  if (text.includes("\t")) return "\t";
  const firstLine = text.split(/\r\n|\n|\r/, 1)[0];
  const count = (mark: string) => firstLine.split(mark).length - 1;
  return count(";") >= count(",") && count(";") > 0 ? ";" : ",";
}

/** Cells of delimited text; a cell in double quotes may hold the delimiter, line breaks and "". */
export function splitCells(text: string, delimiter = delimiterOf(text)): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  for (let at = 0; at < text.length; at++) {
    const char = text[at];
    if (quoted) {
      if (char === '"' && text[at + 1] === '"') {
        cell += '"';
        at++;
      } else if (char === '"') quoted = false;
      else cell += char;
    } else if (char === '"' && cell.trim() === "") {
      quoted = true;
      cell = "";
    } else if (char === delimiter) {
      row.push(cell);
      cell = "";
    } else if (char === "\n" || char === "\r") {
      if (char === "\r" && text[at + 1] === "\n") at++;
      row.push(cell);
      rows.push(row);
      row = [];
      cell = "";
    } else cell += char;
  }
  if (cell !== "" || row.length > 0) {
    row.push(cell);
    rows.push(row);
  }
  return rows.map((cells) => cells.map((each) => each.trim())).filter((cells) => cells.some((each) => each !== ""));
}

/** A birth date as ISO text: "2012-05-06", "06.05.2012", "6/5/2012", or a year alone ("2012" → "2012-01-01"). */
export function birthDateOf(text: string, thisYear: number): string | null {
  const cell = text.trim();
  let year: number, month: number, day: number;
  let shape = /^(\d{4})$/.exec(cell);
  if (shape) [year, month, day] = [Number(shape[1]), 1, 1];
  else if ((shape = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(cell))) [year, month, day] = shape.slice(1).map(Number);
  else if ((shape = /^(\d{1,2})[./](\d{1,2})[./](\d{4})(?:\s*г\.?)?$/.exec(cell)))
    [day, month, year] = shape.slice(1).map(Number);
  else if ((shape = /^(\d{4})\s*г(?:\.|ода?)?\s*(?:р\.?)?$/.exec(cell))) [year, month, day] = [Number(shape[1]), 1, 1];
  else return null;
  if (year < 1900 || year > thisYear) return null;
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return `${year}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

/** "M" or "F" from "М", "муж", "мужской", "M", "Ж", "жен", "F", "W" and the like. */
export function genderOf(text: string): "M" | "F" | null {
  const cell = text.trim().toLocaleLowerCase("ru").replace(/\.$/, "");
  if (/^(м|m|муж|мужской|мальчик|юноша|male|man)$/.test(cell)) return "M";
  if (/^(ж|f|w|жен|женский|девочка|девушка|female|woman)$/.test(cell)) return "F";
  return null;
}

export type PasteStatus = "new" | "known" | "wrong";

export interface PasteRow {
  /** The row's number in the text, from 1, headings counted. */
  line: number;
  cells: string[];
  status: PasteStatus;
  /** Why a wrong row is wrong, one phrase. */
  reason: string;
  /** The athlete the row makes (absent for a wrong row). */
  athlete?: Athlete;
  /** The team's athlete a known row is. */
  known?: Athlete;
}

export interface PasteTable {
  /** The columns by position; true when they came from a heading row. */
  columns: (Column | null)[];
  headed: boolean;
  rows: PasteRow[];
}

function recognisedColumns(first: string[]): (Column | null)[] | null {
  const columns = first.map(columnOf);
  const named = columns.filter((column) => column !== null);
  const hasName = named.includes("lastName") || named.includes("fullName");
  return hasName && named.length >= 2 && new Set(named).size === named.length ? columns : null;
}

/**
 * The rows of a pasted or read table against the team's athletes: each new, the same as a known
 * athlete (the matching rules), or wrong with its reason. Rows repeating an earlier row are wrong.
 */
export function readRoster(
  text: string,
  known: readonly Athlete[],
  makeId: () => string = () => crypto.randomUUID(),
  thisYear = new Date().getFullYear(),
): PasteTable {
  const cells = splitCells(text);
  const headed = cells.length > 0 ? recognisedColumns(cells[0]) : null;
  const columns = headed ?? defaultColumns;
  const body = headed ? cells.slice(1) : cells;
  const made: { athlete: Athlete; line: number }[] = [];
  const rows = body.map((row, index): PasteRow => {
    const line = index + (headed ? 2 : 1);
    const value = (column: Column) => {
      const at = columns.indexOf(column);
      return at === -1 ? "" : (row[at] ?? "").trim();
    };
    let lastName = value("lastName");
    let firstName = value("firstName");
    let namePrefix = value("namePrefix");
    const full = value("fullName");
    if (full && !lastName) {
      const words = full.split(/\s+/);
      [lastName, firstName, namePrefix] = [
        words[0],
        firstName || (words[1] ?? ""),
        namePrefix || words.slice(2).join(" "),
      ];
    }
    const wrong = (reason: string): PasteRow => ({ line, cells: row, status: "wrong", reason });
    if (!lastName) return wrong("нет фамилии");
    if (!firstName) return wrong("нет имени");
    const dateText = value("birthDate");
    if (!dateText) return wrong("нет даты рождения");
    const birthDate = birthDateOf(dateText, thisYear);
    if (!birthDate) return wrong(`не понята дата рождения «${dateText}»`);
    const genderText = value("gender");
    if (!genderText) return wrong("нет пола");
    const gender = genderOf(genderText);
    if (!gender) return wrong(`не понят пол «${genderText}»`);
    const athlete: Athlete = { id: makeId(), lastName, firstName, birthDate, gender, entries: [] };
    if (namePrefix) athlete.namePrefix = namePrefix;
    const license = value("license");
    if (license) athlete.license = license;
    const twin = made.find((each) => isSamePerson(each.athlete, athlete));
    if (twin) return wrong(`повторяет строку ${twin.line}`);
    made.push({ athlete, line });
    const same = known.find((each) => isSamePerson(each, athlete));
    if (same) return { line, cells: row, status: "known", reason: "", known: same, athlete };
    return { line, cells: row, status: "new", reason: "", athlete };
  });
  return { columns, headed: headed !== null, rows };
}

/** "Новый", "Уже в команде" or "Ошибка: " and the reason. */
export function rowStatusText(row: PasteRow): string {
  return row.status === "new" ? "Новый" : row.status === "known" ? "Уже в команде" : `Ошибка: ${row.reason}`;
}

/** "Новых — 17, уже в команде — 1, с ошибками — 2." */
export function pasteSummary(table: PasteTable): string {
  const count = (status: PasteStatus) => table.rows.filter((row) => row.status === status).length;
  return `Новых — ${count("new")}, уже в команде — ${count("known")}, с ошибками — ${count("wrong")}.`;
}

/** The athletes the new rows make, in their order. */
export const newAthletes = (table: PasteTable): Athlete[] =>
  table.rows.filter((row) => row.status === "new").map((row) => row.athlete!);

/** "Добавить · 17 спортсменов" */
export const addLabel = (count: number) =>
  `Добавить · ${countLabel(count, ["спортсмена", "спортсменов", "спортсменов"])}`;
