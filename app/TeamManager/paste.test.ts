// A roster pasted from a spreadsheet or read from a .csv file: cells, headings, dates and years,
// genders, and each row new, known or wrong with its reason.
import { describe, expect, it } from "vitest";
import { loadCore } from "../../build/wasm/lenex-core.mjs";
import { birthDateOf, genderOf, readRoster, splitCells } from "./paste.ts";
import { testAthlete } from "./testRecords.ts";

let serial = 0;
const id = () => `p${++serial}`;
const read = (
  text: string,
  known = [testAthlete({ id: "k", lastName: "Соколов", firstName: "Илья", birthDate: "2011-03-14" })],
) => readRoster(text, known, id, 2026);
const shown = (text: string) =>
  read(text).rows.map((row) =>
    row.status === "wrong"
      ? `${row.line} ${row.reason}`
      : `${row.line} ${row.status} ${row.athlete!.lastName} ${row.athlete!.firstName} ${row.athlete!.birthDate} ${row.athlete!.gender} ${row.athlete!.license ?? ""}`.trim(),
  );

describe("cells", () => {
  it.each([
    [
      "tabs from a spreadsheet",
      "Иванова\tАнна\t2012\r\nПетров\tИван\t2011\r\n",
      [
        ["Иванова", "Анна", "2012"],
        ["Петров", "Иван", "2011"],
      ],
    ],
    ["semicolons", "Иванова;Анна;06.05.2012\n", [["Иванова", "Анна", "06.05.2012"]]],
    ["commas", "Иванова,Анна,2012", [["Иванова", "Анна", "2012"]]],
    [
      "a quoted cell with the delimiter, a quote and a line break",
      '"Иванова, Анна";"скажи ""да""\nи нет";2012',
      [["Иванова, Анна", 'скажи "да"\nи нет', "2012"]],
    ],
    ["blank lines and blank rows are dropped, cells trimmed", "\n Иванова \t Анна \n\t\t\n", [["Иванова", "Анна"]]],
  ])("%s", (_, text, cells) => {
    expect(splitCells(text)).toEqual(cells);
  });
});

describe("dates and genders", () => {
  it.each([
    ["2012", "2012-01-01"],
    ["2012 г.р.", "2012-01-01"],
    ["2012 г", "2012-01-01"],
    ["06.05.2012", "2012-05-06"],
    ["6.5.2012", "2012-05-06"],
    ["6/5/2012", "2012-05-06"],
    ["2012-05-06", "2012-05-06"],
    ["2012-5-6", "2012-05-06"],
    ["31.02.2012", null],
    ["12", null],
    ["06.05.12", null],
    ["2027", null],
    ["1899", null],
    ["май 2012", null],
  ])("%s → %s", (text, date) => {
    expect(birthDateOf(text, 2026)).toBe(date);
  });

  it.each([
    ["М", "M"],
    ["м", "M"],
    ["M", "M"],
    ["муж.", "M"],
    ["Мужской", "M"],
    ["Ж", "F"],
    ["жен", "F"],
    ["F", "F"],
    ["W", "F"],
    ["X", null],
    ["мж", null],
  ])("%s → %s", (text, gender) => {
    expect(genderOf(text)).toBe(gender);
  });
});

describe("rows", () => {
  it("without headings: last name, first name, birth date or year, gender, rank", () => {
    expect(shown("Иванова\tАнна\t2012\tЖ\tII\nСоколов\tИлья\t14.03.2011\tм")).toEqual([
      "1 new Иванова Анна 2012-01-01 F II",
      "2 known Соколов Илья 2011-03-14 M",
    ]);
  });

  it("headings in any order and spelling name their columns, and their row is not an athlete", () => {
    expect(shown("Пол;Г.р.;Имя;Фамилия;Отчество\nЖ;2013;Мария;Петрова;Ивановна")).toEqual([
      "2 new Петрова Мария 2013-01-01 F",
    ]);
    expect(read("Пол;Г.р.;Имя;Фамилия;Отчество\nЖ;2013;Мария;Петрова;Ивановна").rows[0].athlete!.namePrefix).toBe(
      "Ивановна",
    );
    expect(shown("ФИО\tДата рождения\tПол\tРазряд\nПетрова Мария Ивановна\t01.09.2013\tж\tIIю")).toEqual([
      "2 new Петрова Мария 2013-09-01 F IIю",
    ]);
  });

  it("a first row with one heading-like word is still an athlete", () => {
    expect(read("Имя\tАнна\t2012\tЖ").headed).toBe(false);
  });

  it("wrong rows say why", () => {
    expect(
      shown(
        [
          "Фамилия\tИмя\tГод\tПол",
          "\tАнна\t2012\tЖ",
          "Иванова\t\t2012\tЖ",
          "Иванова\tАнна\t\tЖ",
          "Иванова\tАнна\t31.02.2012\tЖ",
          "Иванова\tАнна\t2012\t",
          "Иванова\tАнна\t2012\tX",
          "Иванова\tАнна\t2012\tЖ",
          "ИВАНОВА\tанна\t2012\tж",
        ].join("\n"),
      ),
    ).toEqual([
      "2 нет фамилии",
      "3 нет имени",
      "4 нет даты рождения",
      "5 не понята дата рождения «31.02.2012»",
      "6 нет пола",
      "7 не понят пол «X»",
      "8 new Иванова Анна 2012-01-01 F",
      "9 повторяет строку 8",
    ]);
  });

  it("a .csv file in windows-1251 reads as the same rows as in UTF-8", async () => {
    const core = await loadCore();
    const utf8 = new TextEncoder().encode("Фамилия;Имя;Год;Пол\nЁлкина;Анна;2012;Ж\n");
    // The same text in windows-1251: Ё is 0xA8, А..я are 0xC0..0xFF.
    const cp1251 = Uint8Array.from("Фамилия;Имя;Год;Пол\nЁлкина;Анна;2012;Ж\n", (char) =>
      char === "Ё"
        ? 0xa8
        : char === "ё"
          ? 0xb8
          : char.charCodeAt(0) >= 0x410
            ? char.charCodeAt(0) - 0x410 + 0xc0
            : char.charCodeAt(0),
    );
    expect(core.decodeTableBytes(cp1251)).toBe(core.decodeTableBytes(utf8));
    expect(shown(core.decodeTableBytes(cp1251))).toEqual(["2 new Ёлкина Анна 2012-01-01 F"]);
  });
});
