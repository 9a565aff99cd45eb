// The face of the core through its Node build, against the real WebAssembly module: every
// function is wired, answers cross intact, and failures arrive as LenexError with the sentence.
import { describe, expect, it } from "vitest";
import { LenexError, loadCore, type Meet, type RelayTeam } from "../../build/wasm/lenex-core.mjs";

const core = await loadCore();

function sentenceOf(run: () => unknown): string {
  try {
    run();
  } catch (error) {
    expect(error).toBeInstanceOf(LenexError);
    expect((error as Error).name).toBe("LenexError");
    return (error as Error).message;
  }
  throw new Error("no failure");
}

const declaration = '<?xml version="1.0" encoding="UTF-8"?>\n';

function lenex(meetAttributes: string, meetBody: string, athleteBody: string): string {
  return `${declaration}<LENEX version="3.0"><MEETS><MEET name="Кубок Мытищ" city="Мытищи" ${meetAttributes}>${meetBody}
<SESSIONS><SESSION number="1" date="2026-12-19"><EVENTS>
<EVENT eventid="1" number="1" gender="M"><SWIMSTYLE distance="100" stroke="BREAST"/>
<AGEGROUPS><AGEGROUP agegroupid="11" agemin="9" agemax="18"/><AGEGROUP agegroupid="12" agemin="19" agemax="-1"/></AGEGROUPS></EVENT>
<EVENT eventid="2" number="2"><SWIMSTYLE distance="50" stroke="FREE" relaycount="4"/></EVENT>
</EVENTS></SESSION></SESSIONS>
<CLUBS><CLUB name="Дельфин"><ATHLETES>
<ATHLETE athleteid="5" firstname="Иван" lastname="Петров" birthdate="2014-12-31" gender="M">${athleteBody}</ATHLETE>
</ATHLETES></CLUB></CLUBS></MEET></MEETS></LENEX>`;
}

const invitation = lenex(
  'course="SCM"',
  '<AGEDATE type="DATE" value="2026-12-19"/>',
  '<ENTRIES><ENTRY eventid="1" entrytime="00:01:02.50"/></ENTRIES>',
);
// Swims cross the boundary apart from the rest of the meet: every field differs somewhere here.
const results = `<LENEX version="3.0"><MEETS><MEET name="Кубок Мытищ" city="Мытищи" course="LCM"><SESSIONS>
<SESSION number="1" date="2026-12-19" course="SCM"><EVENTS>
<EVENT eventid="1" number="1" gender="M"><SWIMSTYLE distance="100" stroke="BREAST"/></EVENT></EVENTS></SESSION>
<SESSION number="2" date="2026-12-20"><EVENTS>
<EVENT eventid="3" number="2"><SWIMSTYLE distance="50" stroke="FLY"/></EVENT></EVENTS></SESSION></SESSIONS>
<CLUBS><CLUB name="Дельфин"><ATHLETES>
<ATHLETE athleteid="5" firstname="Иван" lastname="Петров" birthdate="2014-12-31" gender="M"><RESULTS>
<RESULT eventid="1" swimtime="00:01:05.30"/><RESULT eventid="3" swimtime="00:00:00.00" status="exh"/></RESULTS></ATHLETE>
<ATHLETE athleteid="6" firstname="Пётр" lastname="Сидоров" birthdate="2013-01-01" gender="M"><RESULTS/></ATHLETE>
</ATHLETES></CLUB><CLUB name="Волна"><ATHLETES>
<ATHLETE athleteid="7" firstname="Анна" lastname="Иванова" birthdate="2012-02-02" gender="F"><RESULTS>
<RESULT eventid="3" swimtime="00:00:31.20"/></RESULTS></ATHLETE>
</ATHLETES></CLUB></CLUBS></MEET></MEETS></LENEX>`;

describe("entry times, dates and labels", () => {
  it.each([
    ["normalizeEntryTime", ["34,21"], "00:00:34.21"],
    ["normalizeEntryTime", [" nt "], "NT"],
    ["toMinutesForm", ["01:05:00.00"], "65:00.00"],
    ["toDisplayTime", ["0:05.1"], "05.10"],
    ["toDisplayTime", ["abc"], "abc"],
    ["formatTypedDigits", ["3421", 50], "34.21"],
    ["formatTypedDigits", ["3421", 100], "3:42.1"],
    ["checkDate", ["2024", "рождения"], "2024-01-01"],
    ["eventLabel", [100, "BREAST"], "100 м — Брасс"],
    ["eventLabel", [12.5, "FREE", 4], "4 × 12.5 м — Вольный стиль"],
    ["eventLabel", [50, "SURFACE", 1], "50 м — Плавание в ластах"],
    ["eventLabel", [50, "XYZ", 1], "50 м — XYZ"],
    ["eventLabel", [100000, "FREE", 1], "100000 м — Вольный стиль"],
    ["strokeName", ["FLY"], "Баттерфляй"],
    ["strokeName", ["BIFINS"], "Плавание в классических ластах"],
  ] as const)("%s(%j) gives %j", (name, args, expected) => {
    const fn = core[name] as (...a: readonly unknown[]) => string;
    expect(fn(...args)).toBe(expected);
  });

  it("lists the stroke names in their fixed order", () => {
    const names = core.strokeNames();
    expect(names.slice(0, 7).map((row) => row.code)).toEqual([
      "FREE",
      "BACK",
      "BREAST",
      "FLY",
      "MEDLEY",
      "IMRELAY",
      "UNKNOWN",
    ]);
    // Every fin-swimming stroke of LENEX has its Russian name.
    expect(
      names
        .slice(7)
        .map((row) => row.code)
        .sort(),
    ).toEqual(
      "APNEA BIFINS DYNAMIC DYNAMIC_BIFINS DYNAMIC_NOFINS IMMERSION MIXEDFINS SPEED_APNEA SPEED_ENDURANCE STATIC SURFACE".split(
        " ",
      ),
    );
    for (const row of names) expect(row.name).toMatch(/^[А-Я][а-яё ]+$/);
    expect(names[6]).toEqual({ code: "UNKNOWN", name: "Неизвестный стиль" });
  });

  it.each([
    [() => core.normalizeEntryTime("x"), "Отметка X вводится отдельно от времени."],
    [() => core.toMinutesForm("12.345"), "Неверное заявочное время: 12.345. Пример: 01:23.45"],
    [() => core.checkDate("2023-02-29", "рождения"), "Неверная дата рождения: 2023-02-29"],
  ])("refuses with the core's sentence (%#)", (run, sentence) => {
    expect(sentenceOf(run)).toBe(sentence);
  });
});

describe("reading", () => {
  it("reads entries, keeping the text as sourceXml unchanged", () => {
    const meet = core.readLenex(invitation, "entries");
    expect(meet.sourceXml).toBe(invitation);
    expect(meet).toMatchObject({ name: "Кубок Мытищ", city: "Мытищи", course: "SCM", startDate: "2026-12-19" });
    expect(meet.events.map((event) => event.name)).toEqual(["100 м — Брасс", "4 × 50 м — Вольный стиль"]);
    const athlete = meet.clubs[0].athletes[0];
    expect(athlete.entries).toEqual([{ eventId: "1", entryTime: "01:02.50" }]);
    expect(athlete.swims).toBeUndefined();
  });

  it.each(["results", "auto"] as const)("reads swims in %s mode", (mode) => {
    const meet = core.readLenex(results, mode);
    const [petrov, sidorov] = meet.clubs[0].athletes;
    const common = { meet: "Кубок Мытищ", city: "Мытищи", start: "2026-12-19" };
    expect(petrov.entries).toEqual([]);
    expect(petrov.swims).toEqual([
      {
        ...common,
        date: "2026-12-19",
        course: "SCM",
        event: "1",
        distance: 100,
        stroke: "BREAST",
        label: "100 м — Брасс",
        time: "01:05.30",
        status: "",
      },
      {
        ...common,
        date: "2026-12-20",
        course: "LCM",
        event: "3",
        distance: 50,
        stroke: "FLY",
        label: "50 м — Баттерфляй",
        time: "NT",
        status: "EXH",
      },
    ]);
    expect(sidorov.swims).toEqual([]);
    expect(meet.clubs[1].athletes[0].swims).toMatchObject([{ event: "3", time: "00:31.20" }]);
    expect(core.readLenex(results, "entries").clubs[0].athletes[0].swims).toBeUndefined();
  });

  it.each([
    ["", "LENEX-файл пуст."],
    [
      `<LENEX><MEETS><MEET name="a"/><MEET name="b"/></MEETS></LENEX>`,
      "Файл содержит несколько соревнований. Импортируйте LENEX с одним MEET.",
    ],
  ])("refuses a bad document with the reader's sentence (%#)", (text, sentence) => {
    expect(sentenceOf(() => core.readLenex(text, "entries"))).toBe(sentence);
  });

  // The module checks sixteen bytes at a time: a fault is found at its place wherever it falls
  // among the bytes tested together.
  it.each([
    ['<L a="1" b="2" a="3"/>', "атрибут a повторяется", 15],
    ["<L>\x01</L>", "недопустимый символ U+0001", 3],
    ['<L a="\x0B"/>', "недопустимый символ U+000B", 6],
    ["<L>\uFFFF</L>", "недопустимый символ U+FFFF", 3],
    ["<L>&nbsp;</L>", "неизвестная сущность &nbsp;", 3],
    ['<L a="x & y"/>', "знак & не начинает ссылку", 8],
    ["<L>&#xD800;</L>", "ссылка на недопустимый символ", 3],
    ['<L a="<"/>', "знак < в значении атрибута", 6],
    ["<L><!-- - -- --></L>", "два дефиса внутри комментария", 10],
    ["<L><![CDATA[\x02]]></L>", "недопустимый символ U+0002", 12],
    ["<L></L >x</L>", "закрывающий тег не соответствует открывающему", 11],
  ])("refuses %j at its place however far into the text", (fault, what, at) => {
    for (let pad = 0; pad <= 17; pad++) {
      const column = "<LENEX>".length + pad + at + 1;
      expect(sentenceOf(() => core.readLenex(`<LENEX>${" ".repeat(pad)}${fault}</LENEX>`, "entries"))).toBe(
        `Ошибка XML: ${what} (строка 1, столбец ${column}).`,
      );
    }
  });

  it("lets well-formed markup through however far into the text", () => {
    const fine = `<LENEX a="1" b='2'\tc\n=\r"3">Мытищи\t&amp;&#x10FFFF;<![CDATA[&<]]><!-- & --><?pi &?><L a="a>b"></L ></LENEX>`;
    for (let pad = 0; pad <= 17; pad++)
      expect(sentenceOf(() => core.readLenex(" ".repeat(pad) + fine, "entries"))).toBe(
        "В LENEX отсутствует раздел MEETS/MEET.",
      );
  });

  it("reports what the read allowed beside the meet, never inside it", () => {
    const strict = core.readLenex(invitation, "entries");
    expect(core.readReport(strict)).toEqual([]);
    const allowing = invitation
      .replace('date="2026-12-19"><EVENTS>', 'date="2026-12-19T00:00:00"><EVENTS>')
      .replace('entrytime="00:01:02.50"', 'entrytime="00:01:02.50" status="dns"');
    const meet = core.readLenex(allowing, "entries");
    expect(meet.sessions[0].date).toBe("2026-12-19");
    expect(meet.clubs[0].athletes[0].entries[0].status).toBe("DNS");
    expect(core.readReport(meet)).toEqual([
      { kind: "dateWithTime", count: 1, example: "2026-12-19T00:00:00" },
      { kind: "entryStatusDNS", count: 1, example: "DNS (Петров Иван)" },
    ]);
    expect(JSON.stringify(meet)).not.toContain("dateWithTime");
    expect(core.allowanceSentence(core.readReport(meet))).toBe(
      "Прочитано с поправками: 1 дата со временем суток, 1 заявка со статусом DNS.",
    );
    expect(core.allowanceSentence([])).toBe("");
    expect(sentenceOf(() => core.readLenex(allowing.replace('status="dns"', 'status="XYZ"'), "entries"))).toBe(
      "Неизвестный статус заявки: XYZ (Петров Иван).",
    );
  });

  it("refuses a relay of more swimmers than any relay has, and a draft that holds one", () => {
    const huge = invitation.replace('relaycount="4"', 'relaycount="2147483647"');
    expect(sentenceOf(() => core.readLenex(huge, "entries"))).toBe(
      "В эстафете дистанции №2 слишком много этапов: 2147483647 (не больше 20).",
    );
    // A stored draft may still carry one: writing it ends in a sentence, not a fault of the module.
    const meet = core.readLenex(invitation, "entries");
    meet.events[1].relayCount = 2147483647;
    meet.clubs[0].relays = [
      {
        number: 1,
        gender: "M",
        ageMin: -1,
        ageMax: -1,
        ageTotalMin: -1,
        ageTotalMax: -1,
        entries: [{ eventId: "2", entryTime: "NT", positions: [] }],
      },
    ];
    expect(sentenceOf(() => core.writeLenex(meet))).toBe(
      "Недопустимая заявка эстафеты №1 клуба Дельфин на дистанцию № 2 · 2147483647 × 50 м вольный стиль: Этапов больше 20.",
    );
  });

  it("decodes bytes by their byte-order mark", () => {
    const utf16 = new Uint8Array([0xff, 0xfe, ...[..."<LENEX/>"].flatMap((c) => [c.charCodeAt(0), 0])]);
    expect(core.decodeLenexBytes(utf16)).toBe("<LENEX/>");
    expect(sentenceOf(() => core.decodeLenexBytes(new Uint8Array()))).toBe("LENEX-файл пуст.");
  });
});

describe("age reckoning and eligibility", () => {
  const meet = core.readLenex(invitation, "entries");
  const [event, relay] = meet.events;
  const petrov = meet.clubs[0].athletes[0];

  it("takes the reckoning from the source document and follows it to a new one", () => {
    expect(core.reckoningSettings(meet)).toEqual({ type: "DATE", date: "2026-12-19" });
    expect(core.ageOnReckoningDate(meet, petrov)).toBe(11);
    const yearly = { ...meet, sourceXml: invitation.replace('type="DATE"', 'type="YEAR"') };
    expect(core.reckoningSettings(yearly)).toEqual({ type: "YEAR", date: "2026-12-19" });
    expect(core.ageOnReckoningDate(yearly, petrov)).toBe(12);
    const undated: Meet = { ...meet, sourceXml: undefined, startDate: "" };
    expect(core.ageOnReckoningDate(undated, petrov)).toBeNull();
  });

  it.each([
    ["a group by age", petrov, event, { eligible: true, age: 11, ageGroupId: "11" }],
    ["the second group", { ...petrov, birthDate: "2007-01-01" }, event, { eligible: true, age: 19, ageGroupId: "12" }],
    ["a relay", petrov, relay, { eligible: false, reason: "Эстафеты заявляются отдельно." }],
    ["the other gender", { ...petrov, gender: "F" }, event, { eligible: false, reason: "Дистанция для другого пола." }],
  ])("answers for %s", (_case, athlete, target, expected) => {
    expect(core.checkEligibility(meet, athlete, target)).toEqual(expected);
  });

  it("passes a failure of the reckoning through", () => {
    const lower = { ...meet, sourceXml: invitation.replace('type="DATE"', 'type="date"') };
    expect(sentenceOf(() => core.checkEligibility(lower, petrov, event))).toBe(
      "Способ расчёта возраста date требует отдельной проверки правил соревнований.",
    );
  });

  // A damaged stored draft: its source no longer parses. Relay, gender and the birth date come
  // before the reckoning, so only a pair that needs an age meets the parse failure.
  describe("with a source document that fails to parse", () => {
    const damaged = { ...meet, sourceXml: invitation.slice(0, 200) };
    const unborn = { ...petrov, birthDate: "" };
    const parseFailure = sentenceOf(() => core.reckoningSettings(damaged));

    it.each([
      ["a relay", petrov, relay, { eligible: false, reason: "Эстафеты заявляются отдельно." }],
      [
        "the other gender",
        { ...petrov, gender: "F" },
        event,
        { eligible: false, reason: "Дистанция для другого пола." },
      ],
      ["no birth date", unborn, event, { eligible: false, reason: "Не указана дата рождения." }],
    ])("still answers for %s", (_case, athlete, target, expected) => {
      expect(core.checkEligibility(damaged, athlete, target)).toEqual(expected);
    });

    it("gives no age without a birth date, and the parse failure where an age is needed", () => {
      expect(core.ageOnReckoningDate(damaged, unborn)).toBeNull();
      expect(sentenceOf(() => core.ageOnReckoningDate(damaged, petrov))).toBe(parseFailure);
      expect(sentenceOf(() => core.checkEligibility(damaged, petrov, event))).toBe(parseFailure);
      expect(sentenceOf(() => core.checkEligibility(damaged, { ...petrov, birthDate: "2014-13-01" }, event))).toBe(
        "Неверная дата рождения: 2014-13-01",
      );
      // The settings of a sound meet are still used once known.
      expect(core.checkEligibility(meet, petrov, event)).toEqual({ eligible: true, age: 11, ageGroupId: "11" });
    });
  });
});

describe("relay teams", () => {
  const meet = core.readLenex(invitation, "entries");
  const [event, relay] = meet.events;
  const club = meet.clubs[0];
  const petrov = club.athletes[0];
  const team = (number: number, gender: string, athleteId?: string): RelayTeam => ({
    number,
    gender,
    ageMin: -1,
    ageMax: -1,
    ageTotalMin: -1,
    ageTotalMax: -1,
    entries: athleteId ? [{ eventId: relay.id, entryTime: "NT", positions: [{ number: 1, athleteId }] }] : [],
  });

  it.each([
    ["a mixed team", team(1, "X"), relay, null],
    ["a women's team", team(1, "F"), relay, "Спортсмен Петров Иван не подходит команде по полу."],
    ["an individual event", team(1, "X"), event, "Дистанция не эстафетная."],
    [
      "a team of younger swimmers",
      { ...team(1, "M"), ageMax: 10 },
      relay,
      "Возраст спортсмена Петров Иван вне возрастных границ команды.",
    ],
  ])("answers for %s", (_case, target, on, expected) => {
    expect(core.relaySwimmerReason(meet, { ...club, relays: [target] }, target, on, petrov)).toBe(expected);
  });

  it("names the other team of the event the swimmer is in", () => {
    const other = team(1, "X", petrov.id);
    const mine = team(2, "M");
    expect(core.relaySwimmerReason(meet, { ...club, relays: [other, mine] }, mine, relay, petrov)).toBe(
      "Спортсмен Петров Иван уже заявлен в эстафете №1 на эту дистанцию.",
    );
  });

  it("refuses an incomplete team on export with the check's sentence, which the team's problems give first", () => {
    const relays = [
      team(1, "X", petrov.id),
      { ...team(2, "M"), entries: [{ eventId: event.id, entryTime: "NT", positions: [] }] },
    ];
    const written = { ...meet, clubs: [{ ...club, relays }] };
    expect(sentenceOf(() => core.writeLenex(written))).toBe(
      "Недопустимая заявка эстафеты №1 клуба Дельфин на дистанцию № 2 · 4 × 50 м вольный стиль: Этапов заполнено: 1 из 4.",
    );
    expect(core.relayProblems(written, written.clubs[0])).toEqual([
      { team: 0, eventId: relay.id, sentence: "Этапов заполнено: 1 из 4." },
      { team: 1, eventId: event.id, sentence: "Дистанция не эстафетная." },
    ]);
  });
});

describe("writing and files", () => {
  const meet = core.readLenex(invitation, "entries");

  it("writes the source document with the edited entries and reads back", () => {
    const [club] = meet.clubs;
    const athlete = { ...club.athletes[0], entries: [{ eventId: "1", entryTime: "1:01.2" }] };
    const text = core.writeLenex({ ...meet, clubs: [{ ...club, athletes: [athlete] }] });
    expect(text.startsWith(declaration)).toBe(true);
    const written = core.readLenex(text, "entries");
    expect(written.clubs[0].athletes[0].entries[0].entryTime).toBe("01:01.20");
    expect(core.reckoningSettings(written)).toEqual({ type: "DATE", date: "2026-12-19" });
  });

  it("writes a fresh document for a meet without a source and refuses a blank name", () => {
    const fresh: Meet = { ...meet, sourceXml: undefined };
    expect(core.readLenex(core.writeLenex(fresh), "entries").events).toHaveLength(2);
    expect(sentenceOf(() => core.writeLenex({ ...fresh, name: " " }))).toBe("Введите название соревнований.");
  });

  it("packs an archive that opens as the same meet", async () => {
    const archive = core.buildLxfArchive(meet);
    expect(archive).toBeInstanceOf(Uint8Array);
    expect([archive[0], archive[1]]).toEqual([0x50, 0x4b]);
    const opened = await core.openLenexFile({ name: "ЗАЯВКА.LXF", bytes: archive }, "auto");
    expect(opened.clubs[0].athletes[0]).toMatchObject({ id: "5", lastName: "Петров" });
    expect(opened.sourceXml).toBe(core.writeLenex(meet));
    expect(sentenceOf(() => core.buildLxfArchive(meet, "entries.xml"))).toBe(
      "Внутренний файл архива должен иметь расширение .lef.",
    );
  });

  it("gives an opened file's source document to every way of reading the meet", async () => {
    const file = { name: "meet.lef", bytes: new TextEncoder().encode(invitation) };
    const copied = await core.openLenexFile(file, "entries");
    expect({ ...copied }.sourceXml).toBe(invitation);
    expect(JSON.parse(JSON.stringify(await core.openLenexFile(file, "entries"))).sourceXml).toBe(invitation);
    expect(structuredClone(await core.openLenexFile(file, "entries")).sourceXml).toBe(invitation);
    const replaced = await core.openLenexFile(file, "entries");
    replaced.sourceXml = "<LENEX/>";
    expect(replaced.sourceXml).toBe("<LENEX/>");
    expect(Object.getOwnPropertyDescriptor(copied, "sourceXml")).toMatchObject({ value: invitation, writable: true });
  });

  it.each([
    ["meet.txt", invitation, "Выберите файл .lef, .xml или .lxf."],
    ["meet.lxf", invitation, "Файл .lxf повреждён: ожидался архив ZIP."],
  ])("refuses %s with the intake's sentence", async (name, text, sentence) => {
    const opening = core.openLenexFile({ name, bytes: new TextEncoder().encode(text) }, "entries");
    await expect(opening).rejects.toBeInstanceOf(LenexError);
    await expect(opening).rejects.toMatchObject({ name: "LenexError", message: sentence });
  });
});
