/*
 * Pins down what readLenex accepts, refuses and returns, including the exact Russian sentence for
 * each refusal. Small helpers glue XML fragments into a complete document with sensible defaults,
 * so a test spells out only the part it is about. Most tests are tables: each row's text goes
 * through the reader, and either the error message or selected fields of the returned Meet are
 * compared. A middle group covers deviations that are read but noted in a ReadReport, next to
 * similar input that is still refused. The last tests run archives from the fixtures directory,
 * both as extracted text and through openLenexFile.
 */
#include "lenex/reader.hpp"

#include <gtest/gtest.h>
#include <unzip.h>

#include <filesystem>
#include <functional>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/times.hpp"

namespace lenex {
namespace {

// ---- Small documents ----

const std::string kEvent =
    R"(<EVENT eventid="1" number="1" gender="F"><SWIMSTYLE distance="100" stroke="FREE"/></EVENT>)";

// The defaults describe one valid session holding kEvent. Because kEvent carries eventid 1 and
// event ids must be unique across the meet, a test with two sessions passes "" or other events for
// the second one. An empty string still produces an EVENTS element, just with nothing in it.
std::string session(const std::string& attrs = R"(number="1" date="2026-03-01")", const std::string& events = kEvent) {
    return "<SESSION " + attrs + "><EVENTS>" + events + "</EVENTS></SESSION>";
}

const std::string kAnna = R"(athleteid="5" firstname="Анна" lastname="Иванова" birthdate="2014-05-06" gender="F")";

// Whatever is passed as inner goes between the tags unchanged, so one helper serves athletes with
// ENTRIES, with RESULTS, with both or with neither. Two athletes with the default attributes share
// id 5, which the reader refuses as a repeat.
std::string athlete(const std::string& attrs = kAnna, const std::string& inner = "") {
    return "<ATHLETE " + attrs + ">" + inner + "</ATHLETE>";
}

// Only ATHLETES can be placed inside the club. Tests that need RELAYS or CONTACT write the CLUB
// element out by hand or append the relays to the athletes string.
std::string club(const std::string& athletes, const std::string& attrs = R"(name="Дельфин")") {
    return "<CLUB " + attrs + "><ATHLETES>" + athletes + "</ATHLETES></CLUB>";
}

// Wraps ENTRY elements for use as the inner text of athlete(). The same ENTRIES element also
// occurs inside RELAY, where the tests write it by hand.
std::string entries(const std::string& entryElements) { return "<ENTRIES>" + entryElements + "</ENTRIES>"; }

// A document with one meet; `clubs` are CLUB elements, `sessions` SESSION elements.
std::string lenex(const std::string& clubs = "", const std::string& sessions = session(),
                  const std::string& meetAttrs = R"(name="Кубок" city="Мытищи")") {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           "\n<LENEX version=\"3.0\"><MEETS><MEET " +
           meetAttrs + "><SESSIONS>" + sessions + "</SESSIONS>" +
           (clubs.empty() ? "" : "<CLUBS>" + clubs + "</CLUBS>") + "</MEET></MEETS></LENEX>";
}

// Turns a read into a string, so that success and failure can be compared in the same table. Only
// LenexError is caught: any other exception escapes and fails the test, which keeps an unexpected
// error type from passing as a refusal.
std::string failureOf(const std::string& text, ReadMode mode = ReadMode::Entries) {
    try {
        // The returned Meet is dropped on purpose, since only whether the call throws matters
        // here.
        readLenex(text, mode);
    } catch (const LenexError& e) {
        return e.what();
    }
    // A marker in parentheses that none of the expected messages equals, so a document that is
    // read by mistake shows up plainly in the comparison.
    return "(read)";
}

// ---- Failures ----

struct FailureCase {
    // Names the row in the output of a failed check, because the texts themselves are long or
    // contain unprintable characters.
    const char* what;
    std::string text;
    std::string message;
    // Last so that rows can leave it out. Only a row that depends on reading results has to name
    // its mode.
    ReadMode mode = ReadMode::Entries;
};

// Covers the checks that concern the document as a whole: emptiness, DTD, a single root, the
// root's name and version, and the presence of one MEET with a schedule.
TEST(ReadLenex, DocumentCheckFailures) {
    // A MEET whose SESSIONS element is present but empty. It gets past the check for a missing
    // schedule and fails on the next one, that no session has any events.
    const std::string meets = "<MEETS><MEET name=\"M\"><SESSIONS/></MEET></MEETS>";
    // The DTD refusal works on the text and not on parsed nodes: it applies even inside a comment,
    // in lower case, with a space after "<!" or a line break after the word. The word must be
    // whole, though, so "<!ENTITYX" gets the parser's own message at column 8, just after the
    // seven characters of "<LENEX>". The row with comments and an instruction around the root
    // fails only for lack of MEETS, which shows that such nodes are allowed there.
    const FailureCase cases[] = {
        {"empty", "", "LENEX-файл пуст."},
        {"white space", " \r\n\t ", "LENEX-файл пуст."},
        {"doctype", "<!DOCTYPE LENEX><LENEX/>", "LENEX с DTD или внешними сущностями не поддерживается."},
        {"doctype in a comment", "<LENEX><!-- <! doctype x> --></LENEX>",
         "LENEX с DTD или внешними сущностями не поддерживается."},
        {"entity", "<LENEX><!ENTITY\n e 'x'></LENEX>", "LENEX с DTD или внешними сущностями не поддерживается."},
        {"not a whole word", "<LENEX><!ENTITYX></LENEX>",
         "Ошибка XML: неверное объявление типа документа (строка 1, столбец 8)."},
        {"only a declaration", "\xEF\xBB\xBF<?xml version='1.0'?>\n", "Ошибка XML: нет корневого элемента."},
        {"two roots", "<LENEX/><LENEX/>", "Ошибка XML: несколько корневых элементов (строка 1, столбец 9)."},
        {"text after the root", "<LENEX/>\n junk", "Ошибка XML: текст вне корневого элемента (строка 1, столбец 9)."},
        {"CDATA before the root", "<![CDATA[x]]><LENEX/>",
         "Ошибка XML: текст вне корневого элемента (строка 1, столбец 1)."},
        {"comment and PI beside the root", "<!-- c --><?pi x?><LENEX version=\"3.0\"/>\n<!-- c -->",
         "В LENEX отсутствует раздел MEETS/MEET."},
        {"other root", "<ROOT/>", "Это не LENEX: ожидается корневой элемент <LENEX>."},
        {"version 2.0", "<LENEX version=\"2.0\"/>", "Версия LENEX 2.0 не поддерживается. Ожидается LENEX 3.x."},
        {"version 3.x", "<LENEX version=\"3.x\"/>", "Версия LENEX 3.x не поддерживается. Ожидается LENEX 3.x."},
        {"version 3.", "<LENEX version=\"3.\"/>", "Версия LENEX 3. не поддерживается. Ожидается LENEX 3.x."},
        {"no MEETS", "<LENEX version=\"3.0\"/>", "В LENEX отсутствует раздел MEETS/MEET."},
        {"empty MEETS", "<LENEX><MEETS/></LENEX>", "В LENEX отсутствует раздел MEETS/MEET."},
        {"second MEET empty", "<LENEX><MEETS><MEET name=\"M\"><SESSIONS/></MEET><MEET/></MEETS></LENEX>",
         "Файл содержит несколько соревнований. Импортируйте LENEX с одним MEET."},
        {"no SESSIONS", "<LENEX><MEETS><MEET name=\"M\"/></MEETS></LENEX>", "В LENEX отсутствует расписание SESSIONS."},
        {"no sessions", "<LENEX>" + meets + "</LENEX>", "В LENEX нет сессий с дистанциями."},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.text, c.mode), c.message) << c.what;
}

// Every diagnostic of the parser in Russian, where it failed: the line, and the column in
// characters, counted in the text as given (declaration and byte-order mark included).
TEST(ReadLenex, ParserDiagnosticsSayWhereInRussian) {
    // The column is where parsing stopped, not where the element starts. In the row with Cyrillic
    // names the fault is the unquoted b, character 31 of the line; counted in UTF-8 bytes it would
    // be 42, because the eleven Cyrillic letters before it take two bytes each. Line ends may be
    // CR LF, which counts once, or a lone CR, which also starts a new line.
    const FailureCase cases[] = {
        {"tags mismatch", "<?xml version=\"1.0\"?>\r\n<LENEX>\r\n  <MEETS>\r\n  </MEET>\r\n</LENEX>",
         "Ошибка XML: закрывающий тег не соответствует открывающему (строка 4, столбец 5)."},
        {"unrecognised tag", "<LENEX>< /></LENEX>", "Ошибка XML: не удалось распознать тег (строка 1, столбец 9)."},
        {"unclosed root", "<LENEX><MEETS>",
         "Ошибка XML: закрывающий тег не соответствует открывающему (строка 1, столбец 14)."},
        {"columns count characters", "<LENEX name=\"Кубок\"><Мытищи a=b/></LENEX>",
         "Ошибка XML: неверный атрибут (строка 1, столбец 31)."},
        {"a lone carriage return ends a line", "<LENEX>\r<MEETS a=b/></LENEX>",
         "Ошибка XML: неверный атрибут (строка 2, столбец 10)."},
        {"comment", "<LENEX><!-- x", "Ошибка XML: неверный комментарий (строка 1, столбец 12)."},
        {"CDATA", "<LENEX><![CDATA[x", "Ошибка XML: неверный раздел CDATA (строка 1, столбец 17)."},
        {"processing instruction", "<LENEX><?pi",
         "Ошибка XML: неверное объявление XML или инструкция обработки (строка 1, столбец 11)."},
        {"start tag", "<LENEX><a b=\"1\"", "Ошибка XML: неверный открывающий тег (строка 1, столбец 15)."},
        {"end tag", "<LENEX></LENEX x>", "Ошибка XML: неверный закрывающий тег (строка 1, столбец 16)."},
        {"DOCTYPE inside the root", "<LENEX><!DOCTYPEX></LENEX>",
         "Ошибка XML: неверное объявление типа документа (строка 1, столбец 8)."},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.text, c.mode), c.message) << c.what;
}

// What the parser would let through though XML does not allow it.
TEST(ReadLenex, RefusesWhatXmlRefuses) {
    const std::string head = "<?xml version=\"1.0\"?>\n";
    // Each row has one fault, and its position is the first character of the offending piece: the
    // & of a reference, the first letter of a repeated attribute name, or the control character
    // itself. The NUL row gives std::string an explicit length of 9, since the literal would
    // otherwise end at its first byte. In the row with "<!--" inside an attribute value, that text
    // must not be taken for the start of a comment, or the < would go unreported.
    const FailureCase cases[] = {
        {"reference to NUL", head + "<LENEX a=\"&#0;x\"/>",
         "Ошибка XML: ссылка на недопустимый символ (строка 2, столбец 11)."},
        {"reference to a surrogate", "<LENEX>&#xD800;</LENEX>",
         "Ошибка XML: ссылка на недопустимый символ (строка 1, столбец 8)."},
        {"reference above U+10FFFF", "<LENEX>&#x110000;</LENEX>",
         "Ошибка XML: ссылка на недопустимый символ (строка 1, столбец 8)."},
        {"reference too long for any number", "<LENEX>&#99999999999999999999999;</LENEX>",
         "Ошибка XML: ссылка на недопустимый символ (строка 1, столбец 8)."},
        {"reference to a control character", "<LENEX a=\"&#x1;\"/>",
         "Ошибка XML: ссылка на недопустимый символ (строка 1, столбец 11)."},
        {"reference to U+FFFE", "<LENEX>&#65534;</LENEX>",
         "Ошибка XML: ссылка на недопустимый символ (строка 1, столбец 8)."},
        {"raw control character", head + "<LENEX>\x01</LENEX>",
         "Ошибка XML: недопустимый символ U+0001 (строка 2, столбец 8)."},
        {"raw control character in a comment", "<LENEX><!-- \x1F --></LENEX>",
         "Ошибка XML: недопустимый символ U+001F (строка 1, столбец 13)."},
        {"control character between attributes", "<LENEX a=\"1\"\x02 b=\"2\"/>",
         "Ошибка XML: недопустимый символ U+0002 (строка 1, столбец 13)."},
        {"control character in an end tag", "<LENEX></LENEX\x03>",
         "Ошибка XML: недопустимый символ U+0003 (строка 1, столбец 15)."},
        {"control character in the declaration", "<?xml version=\"1.0\"\x04?><LENEX/>",
         "Ошибка XML: недопустимый символ U+0004 (строка 1, столбец 20)."},
        {"raw U+FFFF", "<LENEX a=\"\xEF\xBF\xBF\"/>", "Ошибка XML: недопустимый символ U+FFFF (строка 1, столбец 11)."},
        {"a NUL and a document after it", lenex("") + std::string("\0<LENEX/>", 9),
         "Ошибка XML: недопустимый символ U+0000 (строка 2, столбец 261)."},
        {"duplicate attribute", "<LENEX version=\"3.0\" version=\"3.0\"/>",
         "Ошибка XML: атрибут version повторяется (строка 1, столбец 22)."},
        {"duplicate attribute deep down", lenex(club(athlete(kAnna + R"( gender="M")"))),
         "Ошибка XML: атрибут gender повторяется (строка 2, столбец 369)."},
        {"undefined entity", "<LENEX>&nbsp;</LENEX>", "Ошибка XML: неизвестная сущность &nbsp; (строка 1, столбец 8)."},
        {"undefined entity in an attribute", "<LENEX a=\"&x;\"/>",
         "Ошибка XML: неизвестная сущность &x; (строка 1, столбец 11)."},
        {"bare ampersand", "<LENEX a=\"a & b\"/>", "Ошибка XML: знак & не начинает ссылку (строка 1, столбец 13)."},
        {"reference without its semicolon", "<LENEX>&amp</LENEX>",
         "Ошибка XML: знак & не начинает ссылку (строка 1, столбец 8)."},
        {"hexadecimal X in upper case", "<LENEX>&#X41;</LENEX>",
         "Ошибка XML: знак & не начинает ссылку (строка 1, столбец 8)."},
        {"empty reference", "<LENEX>&#x;</LENEX>", "Ошибка XML: знак & не начинает ссылку (строка 1, столбец 8)."},
        {"white space before the declaration", "  " + head + "<LENEX/>",
         "Ошибка XML: объявление XML допускается только в начале документа (строка 1, столбец 3)."},
        {"comment before the declaration", "<!-- c -->" + head + "<LENEX/>",
         "Ошибка XML: объявление XML допускается только в начале документа (строка 1, столбец 11)."},
        {"second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><LENEX/>",
         "Ошибка XML: объявление XML допускается только в начале документа (строка 1, столбец 22)."},
        {"declaration after the byte-order mark and a line", "\xEF\xBB\xBF\n<?xml version=\"1.0\"?><LENEX/>",
         "Ошибка XML: объявление XML допускается только в начале документа (строка 2, столбец 1)."},
        {"declaration of another version", "<?xml version=\"2.0\"?><LENEX/>",
         "Ошибка XML: неверное объявление XML (строка 1, столбец 1)."},
        {"version after the encoding", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><LENEX/>",
         "Ошибка XML: неверное объявление XML (строка 1, столбец 1)."},
        {"a DOCTYPE the parser would drop", "<!DOCTYPEX><LENEX/>",
         "Ошибка XML: неверное объявление типа документа (строка 1, столбец 1)."},
        {"two dashes inside a comment", "<LENEX><!-- a -- b --></LENEX>",
         "Ошибка XML: два дефиса внутри комментария (строка 1, столбец 15)."},
        {"< in an attribute value", "<LENEX a=\"<!--\"/><!-- &x; -->",
         "Ошибка XML: знак < в значении атрибута (строка 1, столбец 11)."},
        {"declaration without a version", "\xEF\xBB\xBF<?xml encoding=\"UTF-8\"?><LENEX/>",
         "Ошибка XML: неверное объявление XML (строка 1, столбец 1)."},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.text, c.mode), c.message) << c.what;

    // Past the first 32 attributes of a tag the names are compared through a set.
    std::string many = "<LENEX";
    // Builds a0 to a39, forty distinct names, so the last eight lie beyond the first 32. The names
    // must all differ, because the first check below expects the tag to pass the duplicate test
    // and fail only for lack of MEETS.
    for (int i = 0; i < 40; ++i) many += " a" + std::to_string(i) + "=\"\"";
    EXPECT_EQ(failureOf(many + "/>"), "В LENEX отсутствует раздел MEETS/MEET.");
    // a35 is the 36th attribute, so both it and its repeat are past the first 32. The added text
    // starts with a space at position size + 1, which puts the repeated name at size + 2. The
    // string is plain ASCII, so its size in bytes equals its length in characters.
    EXPECT_EQ(failureOf(many + " a35=\"\"/>"),
              "Ошибка XML: атрибут a35 повторяется (строка 1, столбец " + std::to_string(many.size() + 2) + ").");

    // A long text is checked beside the parse; its fault is told all the same.
    const std::string opening = "<LENEX><!--" + std::string(2 << 20, 'a') + "--><MEETS a=\"1\" ";
    EXPECT_EQ(failureOf(opening + "a=\"2\"/></LENEX>"),
              "Ошибка XML: атрибут a повторяется (строка 1, столбец " + std::to_string(opening.size() + 1) + ").");
}

// The counterpart of the refusals above: the nearest forms that must still be read, so that a
// stricter check does not start rejecting valid documents.
TEST(ReadLenex, ReferencesAndMarkupXmlAllows) {
    // Covers the five predefined entities and numeric references in decimal and hexadecimal. &#65;
    // and &#x42; give A and B, &#x10FFFF; is the highest code point and takes four bytes in UTF-8,
    // and &#9; is a tab, one of the few control characters that may be referred to.
    const std::string sessions = session(R"(number="1" name="&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x10FFFF;&#9;")");
    // A bare & is fine inside a comment, an instruction or CDATA, where nothing is a reference.
    // The meet's name is U+FFFD twice, which differs from the refused U+FFFF only in its last
    // byte. The attributes a, A and x:a count as three different names, so none of them is a
    // repeat.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a & b --><?pi & ?>\n<LENEX><![CDATA[ &x ]]><MEETS>"
        "<MEET name=\"\xEF\xBF\xBD\xEF\xBF\xBD\" a=\"1\" A=\"2\" x:a=\"3\"><SESSIONS>" +
        sessions + "</SESSIONS></MEET></MEETS></LENEX>";
    Meet meet = readLenex(text, ReadMode::Entries);
    EXPECT_EQ(meet.sessions.at(0).name, "&<>\"'AB\xF4\x8F\xBF\xBF\t");
    EXPECT_EQ(meet.name, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

// The version may be missing, empty, a bare 3 or 3 with any digits after the point, such as 3.10.
// The root's name is matched without regard to case or namespace prefix.
TEST(ReadLenex, AcceptedRootsAndVersions) {
    const std::string meets = "<MEETS><MEET name=\"M\"><SESSIONS>" + session() + "</SESSIONS></MEET></MEETS>";
    const std::pair<std::string, std::string> roots[] = {
        {"<LENEX version=\"3.0\">", "</LENEX>"},
        {"<LENEX version=\"3\">", "</LENEX>"},
        {"<LENEX version=\"3.10\">", "</LENEX>"},
        {"<LENEX version=\"\">", "</LENEX>"},
        {"<lenex>", "</lenex>"},
        {"<lx:LENEX xmlns:lx=\"urn:x\">", "</lx:LENEX>"},
    };
    // Each closing tag comes with its opening tag, because XML requires the two to match even
    // where the reader ignores case and prefix.
    for (const auto& [open, close] : roots) EXPECT_EQ(failureOf(open + meets + close), "(read)") << open;
}

// Many rows carry two faults at once and expect the message for the one that is checked first.
// Reordering checks in the reader therefore fails here even if each single check still works.
TEST(ReadLenex, SessionAndEventFailuresInCheckOrder) {
    // A session that has a number and an EVENTS element with nothing in it. The row using it adds
    // a second session without EVENTS at all, and the two together still count as no schedule.
    const std::string noEvents = "<SESSION number=\"1\"><EVENTS/></SESSION>";
    // Ids are compared after generation: a session without sessionid gets "session-" plus its
    // number, so an explicit "session-1" clashes with the id made for session 1. For an event the
    // order is id, SWIMSTYLE, distance, stroke, gender, number. For example, the event with gender
    // "w" and no number is refused for its gender, shown in upper case. A session's date is
    // checked before its events are looked at.
    const FailureCase cases[] = {
        {"sessions without events", lenex("", noEvents + "<SESSION number=\"2\"/>"),
         "В LENEX нет сессий с дистанциями."},
        {"session number", lenex("", session(R"(number="  ")")), "Некорректный LENEX: сессия — отсутствует номер."},
        {"repeated generated session id", lenex("", session(R"(number="2")") + session(R"(number="2")", "")),
         "Повторяющийся идентификатор сессии: session-2"},
        {"session id repeats a generated one",
         lenex("", session(R"(number="1")") + session(R"(number="2" sessionid="session-1")", "")),
         "Повторяющийся идентификатор сессии: session-1"},
        {"session date", lenex("", session(R"(number="3" date="2026-02-30")")), "Неверная дата сессии 3: 2026-02-30"},
        {"session date before its events", lenex("", session(R"(number="3" date="1.3.2026")", "<EVENT/>")),
         "Неверная дата сессии 3: 1.3.2026"},
        {"event id", lenex("", session(R"(number="1")", "<EVENT number=\"1\"/>")),
         "Некорректный LENEX: дистанция №1 — отсутствует идентификатор дистанции."},
        {"event id repeated in a later session", lenex("", session(R"(number="1")") + session(R"(number="2")", kEvent)),
         "Повторяющийся идентификатор дистанции №1."},
        {"no SWIMSTYLE before gender", lenex("", session(R"(number="1")", "<EVENT eventid=\"4\" gender=\"W\"/>")),
         "Дистанция не содержит SWIMSTYLE."},
        {"distance", lenex("", session(R"(number="1")", "<EVENT eventid=\"4\"><SWIMSTYLE stroke=\"FREE\"/></EVENT>")),
         "Некорректный LENEX: дистанция — отсутствует длина."},
        {"stroke after distance",
         lenex("", session(R"(number="1")", "<EVENT eventid=\"4\"><SWIMSTYLE distance=\"0\"/></EVENT>")),
         "Неверные параметры SWIMSTYLE для дистанции."},
        {"stroke", lenex("", session(R"(number="1")", "<EVENT eventid=\"4\"><SWIMSTYLE distance=\"50\"/></EVENT>")),
         "Некорректный LENEX: дистанция — отсутствует способ плавания."},
        {"gender before number",
         lenex("", session(R"(number="1")",
                           "<EVENT eventid=\"4\" gender=\"w\"><SWIMSTYLE distance=\"50\" stroke=\"FREE\"/></EVENT>")),
         "Неизвестный пол дистанции: W"},
        {"empty gender",
         lenex("", session(R"(number="1")",
                           "<EVENT eventid=\"4\" gender=\"\"><SWIMSTYLE distance=\"50\" stroke=\"FREE\"/></EVENT>")),
         "Неизвестный пол дистанции: "},
        {"event number",
         lenex("",
               session(R"(number="1")", "<EVENT eventid=\"4\"><SWIMSTYLE distance=\"50\" stroke=\"FREE\"/></EVENT>")),
         "Некорректный LENEX: дистанция — отсутствует номер."},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.text, c.mode), c.message) << c.what;
}

// Numbers are parsed in full: surrounding spaces are dropped, but a trailing letter, "inf" and
// "nan" are refused. The distance may be fractional, as 12.5 is, and must be above zero.
TEST(ReadLenex, SwimStyleNumbers) {
    struct StyleCase {
        std::string attrs;
        bool valid;
    };
    // The relay count must be a whole number by value and not by spelling, so "4.0" passes and
    // "1.5" does not. Leaving the attribute out is fine, while giving it empty is an error.
    const StyleCase cases[] = {
        {R"(distance="50")", true},
        {R"(distance=" 12.5 ")", true},
        {R"(distance="50" relaycount="4")", true},
        {R"(distance="50" relaycount="4.0")", true},
        {R"(distance="0")", false},
        {R"(distance="-50")", false},
        {R"(distance="50m")", false},
        {R"(distance="inf")", false},
        {R"(distance="nan")", false},
        {R"(distance="50" relaycount="")", false},
        {R"(distance="50" relaycount="0")", false},
        {R"(distance="50" relaycount="1.5")", false},
        {R"(distance="50" relaycount="x")", false},
    };
    for (const auto& c : cases) {
        std::string event = "<EVENT eventid=\"4\" number=\"1\"><SWIMSTYLE stroke=\"FREE\" " + c.attrs + "/></EVENT>";
        // The event has a number, so a refusal names it as №1. Without a number the same message
        // would end after the word for the event, as a row of the previous test shows.
        std::string got = failureOf(lenex("", session(R"(number="1")", event)));
        EXPECT_EQ(got, c.valid ? "(read)" : "Неверные параметры SWIMSTYLE для дистанции №1.") << c.attrs;
    }
    // A relay of a handful of swimmers: a count beyond any relay would freeze whoever fills its legs.
    for (auto [count, valid] : {std::pair{"20", true}, std::pair{"21", false}, std::pair{"2147483647", false}}) {
        std::string event = R"(<EVENT eventid="4" number="1"><SWIMSTYLE stroke="FREE" distance="50" relaycount=")" +
                            std::string(count) + "\"/></EVENT>";
        std::string got = failureOf(lenex("", session(R"(number="1")", event)));
        EXPECT_EQ(got, valid
                           ? "(read)"
                           : "В эстафете дистанции №1 слишком много этапов: " + std::string(count) + " (не больше 20).")
            << count;
    }
}

// Age bounds follow the same rule as the relay count, whole by value, but here an empty or missing
// bound means no limit instead of an error.
TEST(ReadLenex, AgeGroupBounds) {
    // Puts the given attributes on the only AGEGROUP of the only event, so the checks below can
    // read events[0] and its first group directly.
    auto withGroup = [](const std::string& attrs) {
        return lenex(
            "",
            session(R"(number="1")",
                    R"(<EVENT eventid="1" number="1"><SWIMSTYLE distance="50" stroke="FREE"/><AGEGROUPS><AGEGROUP )" +
                        attrs + "/></AGEGROUPS></EVENT>"));
    };
    // "1e400" is larger than a double can hold, so it stands for a bound that overflows while
    // being parsed. One bad bound is enough to refuse the group, even when the other one is a
    // proper number.
    for (std::string bad : {R"(agemin="9.5")", R"(agemax="x")", R"(agemin="10" agemax="1e400")"})
        EXPECT_EQ(failureOf(withGroup(bad)), "Некорректный возрастной диапазон в AGEGROUP.") << bad;
    struct BoundCase {
        std::string attrs;
        std::optional<int> min, max;
    };
    // The value -1 means that a side is open and is stored as no value, exactly like an empty or
    // absent attribute. "12.0" becomes 12 and " 14 " becomes 14. Code that uses the bounds
    // therefore has to test for presence and not for -1.
    const BoundCase cases[] = {
        {R"(agemin="-1" agemax="-1")", std::nullopt, std::nullopt},
        {R"(agemin="12.0" agemax=" 14 ")", 12, 14},
        {R"(agemin="" agemax="")", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Meet meet = readLenex(withGroup(c.attrs), ReadMode::Entries);
        const AgeGroup& g = meet.events[0].ageGroups->at(0);
        EXPECT_EQ(g.minAge, c.min) << c.attrs;
        EXPECT_EQ(g.maxAge, c.max) << c.attrs;
    }
}

// Athletes are checked before the name of their club, and the meet's own name comes last, so a
// document with several of these faults reports the innermost one.
TEST(ReadLenex, ClubAndAthleteFailuresInCheckOrder) {
    // The common start of messages about a missing required value. Wrong values have sentences of
    // their own and do not use it.
    const std::string p = "Некорректный LENEX: ";
    // Athlete ids are unique across the whole meet, so the same id in a second club is a repeat.
    // Clubs without a name are called by their position counted from 1: the second club with name
    // " " is "клуб 2", since spaces alone count as missing. Only the type UNATTACHED in capitals
    // frees a club from having a name, and the lower-case spelling does not.
    const FailureCase cases[] = {
        {"athlete id", lenex(club(athlete(R"(firstname="A")"))),
         p + "спортсмен A — отсутствует идентификатор спортсмена."},
        {"athlete id repeated in another club", lenex(club(athlete()) + club(athlete())),
         "Повторяющийся идентификатор спортсмена Иванова Анна."},
        {"birth date", lenex(club(athlete(R"(athleteid="7" firstname="И" lastname="Л" birthdate="2014-13-01")"))),
         "Неверная дата Л: 2014-13-01"},
        {"gender", lenex(club(athlete(R"(athleteid="7" firstname="И" lastname="Л" birthdate="2014" gender="x")"))),
         "Неизвестный пол спортсмена Л: X"},
        {"no gender", lenex(club(athlete(R"(athleteid="7" firstname="И" lastname="Л" birthdate="2014")"))),
         "Неизвестный пол спортсмена Л: "},
        {"club name after its athletes", lenex(club(athlete(R"(athleteid="7")"), "")), "Неизвестный пол спортсмена : "},
        {"club name", lenex(club("") + club(athlete(), R"(name=" ")")), p + "клуб 2 — отсутствует название."},
        {"unattached club needs a name in lower case", lenex(club(athlete(), R"(type="unattached")")),
         p + "клуб 1 — отсутствует название."},
        {"meet name last", lenex(club(athlete(), ""), session(), ""), p + "клуб 1 — отсутствует название."},
        {"meet name", lenex(club(athlete()), session(), R"(city="Мытищи")"),
         p + "соревнование — отсутствует название."},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.text, c.mode), c.message) << c.what;
}

// Entry checks run in the order event, status, time. The name in most of these messages is the
// athlete's, so a reader of the sentence can find the entry in the source.
TEST(ReadLenex, EntryFailures) {
    auto withEntries = [](const std::string& e) { return lenex(club(athlete(kAnna, entries(e)))); };
    // An unreadable status is reported even when the time is bad as well, and a status such as DSQ
    // does not excuse a bad time. "0:00.00" is refused as a zero time, whereas the forms
    // "00:00:00.00" and "00:00:00" mean no time and are read as NT in a later test. A result's
    // swim time is checked with the same rules and the same wording, which is why the last row
    // reads in results mode.
    const FailureCase cases[] = {
        {"event id", withEntries("<ENTRY entrytime=\"1:00.00\"/>"),
         "Некорректный LENEX: заявка спортсмена Иванова Анна — отсутствует идентификатор дистанции."},
        {"unknown event", withEntries("<ENTRY eventid=\"99\"/>"),
         "Заявка спортсмена Иванова Анна ссылается на отсутствующую дистанцию 99."},
        {"status", withEntries("<ENTRY eventid=\"1\" status=\"xyz\"/>"),
         "Неизвестный статус заявки: XYZ (Иванова Анна)."},
        {"status before time", withEntries("<ENTRY eventid=\"1\" status=\"OK\" entrytime=\"abc\"/>"),
         "Неизвестный статус заявки: OK (Иванова Анна)."},
        {"time after a result status", withEntries("<ENTRY eventid=\"1\" status=\"DSQ\" entrytime=\"abc\"/>"),
         "Неверное заявочное время: abc. Пример: 01:23.45"},
        {"time", withEntries("<ENTRY eventid=\"1\" entrytime=\"1:60\"/>"), "Неверное заявочное время: 1:60"},
        {"zero time not of the zero form", withEntries("<ENTRY eventid=\"1\" entrytime=\"0:00.00\"/>"),
         "Заявочное время должно быть больше нуля: 0:00.00"},
        {"result time in results mode",
         lenex(club(athlete(kAnna, "<RESULTS><RESULT eventid=\"1\" swimtime=\"12.345\"/></RESULTS>"))),
         "Неверное заявочное время: 12.345. Пример: 01:23.45", ReadMode::Results},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.text, c.mode), c.message) << c.what;
}

TEST(ReadLenex, SizeLimitCountsCharacters) {
    const std::string head = "<LENEX><!--", tail = "--></LENEX>";
    // 2-byte characters: more bytes than the limit, fewer characters.
    std::string text = head;
    // Thirty million two-byte letters make 60,000,000 bytes, over 50 MB however a megabyte is
    // counted, but only about 30 million characters.
    const size_t fill = 30000000;
    // The exact final size is known, so reserving it avoids repeated copying of a string that
    // grows to 60 MB.
    text.reserve(head.size() + 2 * fill + tail.size());
    for (size_t i = 0; i < fill; ++i) text += "я";
    text += tail;
    // Failing for lack of MEETS proves that the text got past the size check and was parsed.
    EXPECT_EQ(failureOf(text), "В LENEX отсутствует раздел MEETS/MEET.");
    // The filler alone is as long as the limit, and head and tail add 11 characters each, so the
    // text exceeds it by 22. With one byte per character it is too long by either count.
    text = head + std::string(kMaxDocumentBytes, 'a') + tail;
    EXPECT_EQ(failureOf(text), "LENEX-файл слишком большой (максимум 50 МБ).");
}

// ---- What is read ----

TEST(ReadLenex, MeetSessionsEventsAndAgeGroups) {
    // Each event gets its name from a different source: its own name attribute, which wins over
    // the style's, then the SWIMSTYLE name, and finally a sentence built from distance and stroke
    // when the name is absent or empty. The second session is dated before the first and the third
    // has no date, to exercise the meet's date range.
    const std::string sessions =
        session(
            R"(number="1" date="2026-03-02" daytime="" course="LCM")",
            R"(<EVENT eventid="10" number="1" name="Финал"><SWIMSTYLE distance="50" stroke="free" name="Вольный"/></EVENT>)"
            R"(<EVENT eventid="11" number="2" gender="a"><SWIMSTYLE distance="100" stroke="BACK" name="Спина"/>)"
            R"(<AGEGROUPS><AGEGROUP agegroupid="7" agemin="9" agemax="12" name="9–12" gender="a"/>)"
            R"(<AGEGROUP agegroupid="" gender="W"/></AGEGROUPS></EVENT>)") +
        session(
            R"(number="2" sessionid="S2" name="" date="2024" daytime="09:30")",
            R"(<EVENT eventid="12" number="3" gender="m"><SWIMSTYLE distance="50" stroke="FREE" relaycount="4"/><AGEGROUPS/></EVENT>)") +
        session(R"(number="3")",
                R"(<EVENT eventid="13" number="4" name=""><SWIMSTYLE distance="200" stroke="SURFACE"/></EVENT>)");
    // The meet's attributes are replaced, which leaves the meet without a city or a course and
    // with spaces around its name. This shows the trimming and the values used as a fallback.
    Meet meet = readLenex(lenex("", sessions, R"(name=" Кубок " )"), ReadMode::Entries);

    EXPECT_EQ(meet.name, "Кубок");
    EXPECT_EQ(meet.city, "");
    EXPECT_EQ(meet.course, "LCM");  // from the first session
    // The earliest date wins regardless of the order of sessions, and the empty date of the third
    // session is ignored. A bare year is kept as written here, unlike a birth date, which is
    // completed to 1 January.
    EXPECT_EQ(meet.startDate, "2024");
    EXPECT_EQ(meet.endDate, "2026-03-02");
    ASSERT_EQ(meet.sessions.size(), 3u);
    EXPECT_EQ(meet.sessions[0].id, "session-1");
    // A missing name is replaced by one made from the number, but an explicitly empty name, as in
    // the second session, stays empty.
    EXPECT_EQ(meet.sessions[0].name, "Сессия 1");
    EXPECT_FALSE(meet.sessions[0].startTime);
    EXPECT_EQ(meet.sessions[1].id, "S2");
    EXPECT_EQ(meet.sessions[1].name, "");
    EXPECT_EQ(meet.sessions[1].date, "2024");
    EXPECT_EQ(meet.sessions[1].startTime, "09:30");
    EXPECT_EQ(meet.sessions[2].date, "");

    ASSERT_EQ(meet.events.size(), 4u);
    const Event& final50 = meet.events[0];
    EXPECT_EQ(final50.name, "Финал");
    // An event without gender is open to all and reads as X, and so does one with "a". On an age
    // group "a" stays A, and an unusable value such as "W" is dropped there without an error,
    // though on an event it would stop the read.
    EXPECT_EQ(final50.gender, "X");
    EXPECT_EQ(final50.stroke, "FREE");
    EXPECT_EQ(final50.sessionId, "session-1");
    EXPECT_EQ(final50.relayCount, 1);
    // No AGEGROUPS element means no list at all, while an empty element, as on the relay event,
    // gives an empty list. Code using the field has to tell the two apart before dereferencing it.
    EXPECT_FALSE(final50.ageGroups);
    const Event& back = meet.events[1];
    EXPECT_EQ(back.name, "Спина");
    EXPECT_EQ(back.gender, "X");
    ASSERT_EQ(back.ageGroups->size(), 2u);
    const AgeGroup& g = back.ageGroups->at(0);
    EXPECT_EQ(g.id, "7");
    EXPECT_EQ(g.minAge, 9);
    EXPECT_EQ(g.maxAge, 12);
    EXPECT_EQ(g.name, "9–12");
    EXPECT_EQ(g.gender, "A");
    EXPECT_FALSE(back.ageGroups->at(1).id);
    EXPECT_FALSE(back.ageGroups->at(1).gender);
    const Event& relay = meet.events[2];
    EXPECT_EQ(relay.name, "4 × 50 м — Вольный стиль");
    EXPECT_EQ(relay.gender, "M");
    EXPECT_EQ(relay.relayCount, 4);
    EXPECT_EQ(relay.sessionId, "S2");
    EXPECT_TRUE(relay.ageGroups && relay.ageGroups->empty());
    EXPECT_EQ(meet.events[3].name, "200 м — Плавание в ластах");
}

TEST(ReadLenex, ClubsAndAthletes) {
    // Four clubs, each for one rule: all attributes given; no id and no CONTACT; an empty id with
    // a CONTACT lacking a city; and a nameless UNATTACHED club. An empty clubid is treated like a
    // missing one, and both get a generated id.
    const std::string clubs =
        club(
            athlete(
                R"(athleteid=" 5 " firstname=" Анна " lastname="Иванова" birthdate="2010" gender="f" nameprefix="Петровна" license="")"),
            R"(clubid="31" name="Дельфин" shortname="Дельф" region="МОС" nation="RUS" code="DLF" city="Клин")") +
        "<CLUB name=\"Без контакта\" city=\"Клин\"/>" +
        "<CLUB name=\"Контакт без города\" city=\"Клин\" clubid=\"\"><CONTACT email=\"a@b\"/></CLUB>" +
        club(athlete(R"(athleteid="6" firstname="Б" lastname="В" birthdate="2011-02-03" gender="N")"),
             R"(type="UNATTACHED")");
    const std::string text = lenex(clubs);
    Meet meet = readLenex(text, ReadMode::Entries);

    ASSERT_EQ(meet.clubs.size(), 4u);
    const Club& dolphin = meet.clubs[0];
    EXPECT_EQ(dolphin.id, "31");
    EXPECT_EQ(dolphin.shortName, "Дельф");
    EXPECT_EQ(dolphin.region, "МОС");
    EXPECT_EQ(dolphin.nation, "RUS");
    EXPECT_EQ(dolphin.code, "DLF");
    EXPECT_EQ(dolphin.city, "Клин");
    const Athlete& anna = dolphin.athletes.at(0);
    EXPECT_EQ(anna.id, "5");
    EXPECT_EQ(anna.firstName, "Анна");
    // A birth date given as a year alone is completed to 1 January, so later code can rely on a
    // full date whenever the field is not empty.
    EXPECT_EQ(anna.birthDate, "2010-01-01");
    EXPECT_EQ(anna.gender, "F");
    EXPECT_EQ(anna.namePrefix, "Петровна");
    EXPECT_FALSE(anna.license);
    EXPECT_TRUE(anna.entries.empty());
    // In entries mode the list of swims is absent, not empty. That difference is how a Meet shows
    // which way it was read.
    EXPECT_FALSE(anna.swims);

    EXPECT_EQ(meet.clubs[1].id, "source-club-1");
    EXPECT_EQ(meet.clubs[1].city, "Клин");
    EXPECT_FALSE(meet.clubs[1].shortName);
    EXPECT_EQ(meet.clubs[2].id, "source-club-2");
    // Once a CONTACT element exists, the city is taken from it alone. The CLUB's own city "Клин"
    // is not used as a fallback here, although it is for the club before, which has no CONTACT.
    EXPECT_FALSE(meet.clubs[2].city);
    // Unattached swimmers come in a club without a name.
    EXPECT_EQ(meet.clubs[3].name, "");
    EXPECT_EQ(meet.clubs[3].athletes.at(0).gender, "N");

    EXPECT_EQ(meet.sourceXml, text);
}

// The stored source must equal the input byte for byte, byte-order mark included, and must take
// over its memory, because documents can be tens of megabytes long.
TEST(ReadLenex, SourceXmlIsThePassedTextItself) {
    std::string text = "\xEF\xBB\xBF" + lenex(club(athlete()));
    const std::string expected = text;
    // Comparing addresses works because the text is too long to be stored inside the string object
    // itself. Moving such a string hands over its heap buffer, while a very short one would be
    // copied even by a move. The pointer is taken before the move.
    const char* buffer = text.data();
    Meet meet = readLenex(std::move(text), ReadMode::Entries);
    EXPECT_EQ(meet.sourceXml, expected);
    EXPECT_EQ(meet.sourceXml->data(), buffer);  // moved, not copied
}

// ---- What is read with an allowance, and its neighbours that are still refused ----

struct AllowanceCase {
    const char* what;
    std::string text;
    ReadReport report;
    std::function<void(const Meet&)> check;
};

// Flattens a report into one string, so that a mismatch in kind, count, example or order shows in
// a single readable comparison.
std::string reportText(const ReadReport& report) {
    std::string out;
    for (const ReadAllowance& a : report) out += a.kind + " " + std::to_string(a.count) + " " + a.example + "; ";
    return out;
}

TEST(ReadLenex, AllowancesAreReadAndReported) {
    // Adds a second event with id 2, so that one athlete can hold entries in two events without
    // the second counting as a repeat.
    const std::string twoEvents =
        kEvent + R"(<EVENT eventid="2" number="2"><SWIMSTYLE distance="50" stroke="BACK"/></EVENT>)";
    auto withEntries = [&](const std::string& e) {
        return lenex(club(athlete(kAnna, entries(e))), session(R"(number="1")", twoEvents));
    };
    // Replacing zero characters at the found position inserts the AGEDATE element just before
    // SESSIONS, inside MEET. The text must contain "<SESSIONS>", since replace throws when given
    // the position of a failed search. It is taken by value and changed in place.
    auto withAgeDate = [](std::string text, const std::string& ageDate) {
        return text.replace(text.find("<SESSIONS>"), 0, ageDate);
    };
    const std::string relayEvent =
        R"(<EVENT eventid="9" number="9"><SWIMSTYLE distance="50" relaycount="4" stroke="FREE"/></EVENT>)";
    // The entry's status is "dsq" in lower case, so a document with this relay also reports
    // entryStatusDSQ, in addition to whatever its positions cause.
    auto relay = [&](const std::string& positions) {
        return R"(<RELAYS><RELAY number="1" gender="F"><ENTRIES><ENTRY eventid="9" status="dsq"><RELAYPOSITIONS>)" +
               positions + "</RELAYPOSITIONS></ENTRY></ENTRIES></RELAY></RELAYS>";
    };
    // Leg 1 is this club's own athlete 5 and leg 2 is athlete 8, who appears only in the club
    // placed after this one. Deciding that 8 belongs to another club and not to nobody requires
    // knowing the athletes of all clubs, including later ones.
    const std::string ownClub =
        R"(<CLUB name="Дельфин"><ATHLETES>)" + athlete() + "</ATHLETES>" +
        relay(R"(<RELAYPOSITION athleteid="5" number="1"/><RELAYPOSITION athleteid="8" number="2"/>)") + "</CLUB>";
    const std::string otherClub = club(
        athlete(R"(athleteid="8" firstname="О" lastname="Петрова" birthdate="2014" gender="F")"), R"(name="Волна")");
    // Allowances of one kind are merged into a single line with a count and the first example, so
    // two dated sessions give dateWithTime 2. An athlete counts as nameless when either name is
    // blank, and the example falls back to the id, 4058, for want of a name. For repeated entries
    // the first one stands: " 1 " is trimmed to 1, so the 2:00.00 entry and the bare one are both
    // skipped, which makes a count of 2.
    const AllowanceCase cases[] = {
        {"session dates with a time of day",
         lenex("", session(R"(number="1" date="2025-11-22T00:00:00")") +
                       session(R"(number="2" date="2025-11-23T09:30+03:00")", "")),
         {{"dateWithTime", 2, "2025-11-22T00:00:00"}},
         [](const Meet& m) {
             EXPECT_EQ(m.sessions[0].date, "2025-11-22");
             EXPECT_EQ(m.sessions[1].date, "2025-11-23");
             EXPECT_EQ(m.startDate, "2025-11-22");
             EXPECT_EQ(m.endDate, "2025-11-23");
         }},
        {"birth date, deadline and age date with a time of day",
         withAgeDate(
             lenex(club(athlete(
                       R"(athleteid="5" firstname="А" lastname="Б" birthdate="2014-05-06T00:00:00.000Z" gender="F")")),
                   session(), R"(name="Кубок" deadline="2025-11-01T18:00:00-05:00")"),
             R"(<AGEDATE type="DATE" value="2025-12-31T23:59:59"/>)"),
         {{"dateWithTime", 3, "2014-05-06T00:00:00.000Z"}},
         [](const Meet& m) {
             EXPECT_EQ(m.clubs[0].athletes[0].birthDate, "2014-05-06");
             EXPECT_EQ(m.deadline, "2025-11-01");
             EXPECT_EQ(reckoningSettings(m).date, "2025-12-31");
         }},
        {"result statuses on entries, upper-cased",
         withEntries(R"(<ENTRY eventid="1" status="dns" entrytime="00:01:05.30"/><ENTRY eventid="2" status="Dsq"/>)"),
         {{"entryStatusDNS", 1, "DNS (Иванова Анна)"}, {"entryStatusDSQ", 1, "DSQ (Иванова Анна)"}},
         [](const Meet& m) {
             const auto& e = m.clubs[0].athletes[0].entries;
             ASSERT_EQ(e.size(), 2u);
             EXPECT_EQ(e[0].status, "DNS");
             EXPECT_EQ(e[0].entryTime, "01:05.30");
             EXPECT_EQ(e[0].special, std::nullopt);
             EXPECT_EQ(e[1].status, "DSQ");
         }},
        {"a repeated entry is skipped, the first stands",
         withEntries(
             R"(<ENTRY eventid="1" entrytime="1:00.00"/><ENTRY eventid=" 1 " entrytime="2:00.00"/><ENTRY eventid="1"/>)"),
         {{"repeatedEntry", 2, "Иванова Анна, 1"}},
         [](const Meet& m) {
             const auto& e = m.clubs[0].athletes[0].entries;
             ASSERT_EQ(e.size(), 1u);
             EXPECT_EQ(e[0].entryTime, "01:00.00");
         }},
        {"a placeholder athlete without names or birth date",
         lenex(club(athlete(R"(gender="M" athleteid="4058")") +
                    athlete(R"(athleteid="6" firstname=" " lastname="Б" birthdate="" gender="F")"))),
         {{"athleteWithoutName", 2, "4058"}, {"athleteWithoutBirthDate", 2, "4058"}},
         [](const Meet& m) {
             const Athlete& a = m.clubs[0].athletes[0];
             EXPECT_EQ(a.firstName, "");
             EXPECT_EQ(a.lastName, "");
             EXPECT_EQ(a.birthDate, "");
             EXPECT_EQ(ageOnReckoningDate(m, a), std::nullopt);
         }},
        {"a relay leg swum by another club's athlete is left out",
         lenex(ownClub + otherClub, session(R"(number="1")", kEvent + relayEvent)),
         {{"entryStatusDSQ", 1, "DSQ (эстафета №1 клуба Дельфин)"},
          {"relaySwimmerOfOtherClub", 1, "№1 клуба Дельфин, 8"}},
         [](const Meet& m) {
             const RelayEntry& e = m.clubs[0].relays->at(0).entries.at(0);
             EXPECT_EQ(e.status, "DSQ");
             ASSERT_EQ(e.positions.size(), 1u);
             EXPECT_EQ(e.positions[0].athleteId, "5");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadReport report;
        Meet meet = readLenex(c.text, ReadMode::Entries, &report);
        EXPECT_EQ(reportText(report), reportText(c.report));
        c.check(meet);
    }
    // A strict document reports nothing.
    ReadReport none{{"x", 1, "y"}};
    readLenex(lenex(club(athlete())), ReadMode::Entries, &none);
    EXPECT_TRUE(none.empty());
}

// Marks where each allowance ends. Loosening a rule in the reader so far that one of these texts
// is read fails here.
TEST(ReadLenex, NeighboursOfTheAllowancesAreStillRefused) {
    auto withEntries = [](const std::string& e) { return lenex(club(athlete(kAnna, entries(e)))); };
    // The appended quote closes the date attribute, because the raw string ends right after its
    // opening quote.
    auto sessionDated = [](const std::string& date) {
        return lenex("", session(R"(number="1" date=")" + date + "\""));
    };
    // A time of day is tolerated only after a complete date and only when it is well formed
    // itself: hour 25, a one-digit minute, an empty fraction or the zone "+3" make the whole value
    // invalid, and the message repeats it in full. A relay leg is skipped only if its athlete
    // exists in another club. Athlete 77 is in no club at all, so that reference is an error.
    const FailureCase cases[] = {
        {"bad date part", sessionDated("2025-13-22T00:00:00"), "Неверная дата сессии 1: 2025-13-22T00:00:00"},
        {"hour 25", sessionDated("2025-11-22T25:00"), "Неверная дата сессии 1: 2025-11-22T25:00"},
        {"minutes only one digit", sessionDated("2025-11-22T10:5"), "Неверная дата сессии 1: 2025-11-22T10:5"},
        {"empty fraction", sessionDated("2025-11-22T10:05:00."), "Неверная дата сессии 1: 2025-11-22T10:05:00."},
        {"bad zone", sessionDated("2025-11-22T10:05+3"), "Неверная дата сессии 1: 2025-11-22T10:05+3"},
        {"time after a year", sessionDated("2025T10:00"), "Неверная дата сессии 1: 2025T10:00"},
        {"nothing after T", sessionDated("2025-11-22T"), "Неверная дата сессии 1: 2025-11-22T"},
        {"a space instead of T", sessionDated("2025-11-22 10:00"), "Неверная дата сессии 1: 2025-11-22 10:00"},
        {"birth date with a bad time",
         lenex(club(athlete(R"(athleteid="7" firstname="И" lastname="Л" birthdate="2014-01-01T12:60" gender="F")"))),
         "Неверная дата Л: 2014-01-01T12:60"},
        {"unknown status", withEntries(R"(<ENTRY eventid="1" status="XYZ"/>)"),
         "Неизвестный статус заявки: XYZ (Иванова Анна)."},
        {"unknown relay status",
         lenex(
             R"(<CLUB name="Д"><RELAYS><RELAY number="1" gender="F"><ENTRIES><ENTRY eventid="9" status="XYZ"/></ENTRIES></RELAY></RELAYS></CLUB>)",
             session(
                 R"(number="1")",
                 R"(<EVENT eventid="9" number="9"><SWIMSTYLE distance="50" relaycount="4" stroke="FREE"/></EVENT>)")),
         "Неизвестный статус заявки: XYZ (эстафета №1 клуба Д)."},
        {"a relay leg of nobody in the meet",
         lenex(
             R"(<CLUB name="Д"><RELAYS><RELAY number="1" gender="F"><ENTRIES><ENTRY eventid="9"><RELAYPOSITIONS><RELAYPOSITION athleteid="77" number="1"/></RELAYPOSITIONS></ENTRY></ENTRIES></RELAY></RELAYS></CLUB>)",
             session(
                 R"(number="1")",
                 R"(<EVENT eventid="9" number="9"><SWIMSTYLE distance="50" relaycount="4" stroke="FREE"/></EVENT>)")),
         "Эстафета №1 клуба Д ссылается на спортсмена 77 не из этого клуба."},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.text, c.mode), c.message) << c.what;
}

// The noun's form depends on the count, as Russian grammar requires, and the order of the phrases
// follows the report. An empty report gives an empty string, so a caller can show the result
// without a separate test.
TEST(AllowanceSentence, CountsInRussian) {
    EXPECT_EQ(allowanceSentence({}), "");
    EXPECT_EQ(allowanceSentence({{"dateWithTime", 3, ""}, {"entryStatusDNS", 12, ""}}),
              "Прочитано с поправками: 3 даты со временем суток, 12 заявок со статусом DNS.");
    // The last digit picks the form, except when the last two digits are 11 to 14. So 21 takes the
    // singular like 1, and 22 takes the same form as 2, while 111 ends in 11 and takes the plural
    // used for 5. In the singular the word for "skipped" agrees as well.
    EXPECT_EQ(allowanceSentence({{"dateWithTime", 21, ""},
                                 {"repeatedEntry", 1, ""},
                                 {"athleteWithoutName", 111, ""},
                                 {"athleteWithoutBirthDate", 22, ""},
                                 {"entryStatusDNF", 5, ""}}),
              "Прочитано с поправками: 21 дата со временем суток, 1 повторная заявка пропущена, 111 спортсменов без "
              "имени или фамилии, 22 спортсмена без даты рождения, 5 заявок со статусом DNF.");
}

// An entry carries three separate results: a time or NT, an optional mark X or H, and an optional
// status. Letters can arrive in either attribute, and the table fixes where each of them ends up.
TEST(ReadLenex, EntriesMarksAndStatuses) {
    struct EntryCase {
        std::string attrs;
        std::string entryTime;
        std::optional<std::string> special, status;
    };
    // The letters x and h set the mark from either attribute and leave no status behind. EXH stays
    // as the status and also sets X, unless the time attribute says h, in which case H wins. Times
    // are normalised to minutes and seconds with two decimals: 1:02.5 becomes 01:02.50, and
    // 01:40:00.00 becomes 100:00.00, since 60 + 40 minutes go into one field.
    const EntryCase cases[] = {
        {R"(entrytime="x")", "NT", "X", std::nullopt},
        {R"(entrytime="1:02.5" status="EXH")", "01:02.50", "X", "EXH"},
        {R"(entrytime="00:01:05.3" status="x")", "01:05.30", "X", std::nullopt},
        {R"(entrytime="h" status="EXH")", "NT", "H", "EXH"},
        {R"(entrytime="00:00:34.21" status="h")", "00:34.21", "H", std::nullopt},
        {R"(entrytime="00:00:00.00")", "NT", std::nullopt, std::nullopt},
        {R"(entrytime="00:00:00")", "NT", std::nullopt, std::nullopt},
        {R"(entrytime="")", "NT", std::nullopt, std::nullopt},
        {"", "NT", std::nullopt, std::nullopt},
        {R"(entrytime="NT" status="wdr")", "NT", std::nullopt, "WDR"},
        {R"(entrytime="01:40:00.00" status="SICK")", "100:00.00", std::nullopt, "SICK"},
        {R"(status="RJC")", "NT", std::nullopt, "RJC"},
    };
    for (const auto& c : cases) {
        std::string e = "<ENTRY eventid=\"1\" " + c.attrs + "/>";
        Meet meet = readLenex(lenex(club(athlete(kAnna, entries(e)))), ReadMode::Entries);
        const Entry& entry = meet.clubs[0].athletes[0].entries.at(0);
        EXPECT_EQ(entry.eventId, "1");
        EXPECT_EQ(entry.entryTime, c.entryTime) << c.attrs;
        EXPECT_EQ(entry.special, c.special) << c.attrs;
        EXPECT_EQ(entry.status, c.status) << c.attrs;
    }
    Meet meet =
        readLenex(lenex(club(athlete(kAnna, entries(R"(<ENTRY eventid="1" agegroupid="3" entrycourse="LCM"/>)")))),
                  ReadMode::Entries);
    // The event in this document has no age groups at all, so the id 3 is kept as written without
    // being matched against anything.
    EXPECT_EQ(meet.clubs[0].athletes[0].entries[0].ageGroupId, "3");
    EXPECT_EQ(meet.clubs[0].athletes[0].entries[0].entryCourse, "LCM");
}

TEST(ReadLenex, SwimRecordsInResultsMode) {
    // The sessions differ in what they leave out: the second has no course and the third has an
    // empty course and no date. The swims below show what fills the gaps. The earliest date,
    // 2026-03-01, is in the second session and becomes the start of the meet.
    const std::string sessions =
        session(R"(number="1" date="2026-03-02" course="LCM")",
                R"(<EVENT eventid="1" number="1" name="Финал"><SWIMSTYLE distance="100" stroke="BREAST"/></EVENT>)"
                R"(<EVENT eventid="2" number="2"><SWIMSTYLE distance="50" stroke="FREE" relaycount="4"/></EVENT>)") +
        session(R"(number="2" date="2026-03-01")",
                R"(<EVENT eventid="3" number="3"><SWIMSTYLE distance="12.5" stroke="fly"/></EVENT>)") +
        session(R"(number="3" course="")",
                R"(<EVENT eventid="4" number="4"><SWIMSTYLE distance="200" stroke="MEDLEY"/></EVENT>)");
    // Five results lead to three swims. A relay result and one for an unknown event are passed
    // over in silence, although an entry for an unknown event would stop a read in entries mode.
    // The time may come from swimtime or resulttime, and the split's own swimtime must not be
    // mistaken for that of the result.
    const std::string results =
        "<RESULTS>"
        R"(<RESULT eventid="1" swimtime="00:01:05.30" status="dsq"><SPLITS><SPLIT distance="50" swimtime="00:00:30.00"/></SPLITS></RESULT>)"
        R"(<RESULT eventid="2" swimtime="00:04:00.00"/>)"   // relay: skipped
        R"(<RESULT eventid="99" swimtime="00:04:00.00"/>)"  // no such event: skipped
        R"(<RESULT eventid="3" swimtime="" SWIMTIME=" 00:00:00.00 "/>)"
        R"(<RESULT eventid="4" resulttime="02:10.5"/>)"
        "</RESULTS>";
    // The entry refers to event 7, which does not exist. It does no harm because entries are not
    // read in these modes. The same text in entries mode would be refused.
    const std::string text =
        lenex(club(athlete(kAnna, entries("<ENTRY eventid=\"7\" status=\"DNS\"/>") + results) +
                   athlete(R"(athleteid="6" firstname="Б" lastname="В" birthdate="2011" gender="M")")),
              sessions, R"(name="Кубок" city="Мытищи" course="SCM")");

    // Auto has to give the same outcome as Results, since the document contains RESULT elements.
    for (ReadMode mode : {ReadMode::Results, ReadMode::Auto}) {
        Meet meet = readLenex(text, mode);
        const Athlete& anna = meet.clubs[0].athletes[0];
        EXPECT_TRUE(anna.entries.empty());
        ASSERT_TRUE(anna.swims);
        ASSERT_EQ(anna.swims->size(), 3u);
        const SwimRecord& first = anna.swims->at(0);
        EXPECT_EQ(first.meet, "Кубок");
        EXPECT_EQ(first.city, "Мытищи");
        EXPECT_EQ(first.start, "2026-03-01");
        EXPECT_EQ(first.date, "2026-03-02");
        // The session's course wins over the meet's SCM. The other two swims get SCM, because an
        // absent course and an empty one both fall back to the meet.
        EXPECT_EQ(first.course, "LCM");
        EXPECT_EQ(first.event, "1");
        EXPECT_EQ(first.distance, 100);
        EXPECT_EQ(first.stroke, "BREAST");
        // The label is built from distance and stroke, not from the event's name "Финал", so swims
        // of the same race at different meets can carry the same label.
        EXPECT_EQ(first.label, "100 м — Брасс");
        EXPECT_EQ(first.time, "01:05.30");
        EXPECT_EQ(first.status, "DSQ");
        const SwimRecord& fly = anna.swims->at(1);
        EXPECT_EQ(fly.time, "NT");
        EXPECT_EQ(fly.course, "SCM");
        EXPECT_EQ(fly.label, "12.5 м — Баттерфляй");
        EXPECT_EQ(fly.status, "");
        const SwimRecord& medley = anna.swims->at(2);
        EXPECT_EQ(medley.time, "02:10.50");
        EXPECT_EQ(medley.date, "2026-03-01");  // the session has no date
        EXPECT_EQ(medley.course, "SCM");
        // An athlete without RESULTS still marks a results document.
        EXPECT_TRUE(meet.clubs[0].athletes[1].swims && meet.clubs[0].athletes[1].swims->empty());
    }
}

// With the stroke UNKNOWN the usual label would say nothing, so it is made from the event's name
// and the style's id instead.
TEST(ReadLenex, SwimsOfNoKnownStrokeAreLabelledByTheirRace) {
    auto unknown = [](const char* id, const char* style, const char* name) {
        return std::string("<EVENT eventid=\"") + id + "\" number=\"" + id + "\" name=\"" + name +
               "\"><SWIMSTYLE distance=\"50\" stroke=\"UNKNOWN\"" + style + "/></EVENT>";
    };
    // Events 1 and 2 share style id 7, after trimming, and so form one race: both get the name of
    // the first event, even though the second is for girls. Event 3 has no style id and a name
    // without a distance, so "50 м — " is put in front. The name of event 4 already gives the
    // distance and is used alone.
    const std::string events = unknown("1", R"( swimstyleid="7")", "50 м ноги на спине, юноши") +
                               unknown("2", R"( swimstyleid=" 7 ")", "50 м ноги на спине, девушки") +
                               unknown("3", "", "Ноги брасс") + unknown("4", R"( swimstyleid="8")", "50 м ноги кроль") +
                               unknown("5", "", "Ноги брасс");
    std::string results;
    for (const char* id : {"1", "2", "3", "4", "5"})
        results += std::string("<RESULT eventid=\"") + id + "\" swimtime=\"00:00:40.00\"/>";
    Meet meet =
        readLenex(lenex(club(athlete(kAnna, "<RESULTS>" + results + "</RESULTS>")), session(R"(number="1")", events)),
                  ReadMode::Results);
    std::vector<std::string> labels;
    for (const SwimRecord& swim : *meet.clubs[0].athletes[0].swims) labels.push_back(swim.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"50 м ноги на спине, юноши", "50 м ноги на спине, юноши",
                                                "50 м — Ноги брасс", "50 м ноги кроль", "50 м — Ноги брасс"}));
}

// Crosses documents that have entries, results or both with the three modes. What an athlete
// carries depends on the mode, and in auto mode on whether the meet holds any RESULT.
TEST(ReadLenex, ModeDecidesWhatAthletesCarry) {
    const std::string entryAndResult = entries(R"(<ENTRY eventid="1" entrytime="1:00.00"/>)") +
                                       R"(<RESULTS><RESULT eventid="1" swimtime="00:01:01.00"/></RESULTS>)";
    const std::string withBoth = lenex(club(athlete(kAnna, entryAndResult)));
    const std::string entriesOnly = lenex(club(athlete(kAnna, entries(R"(<ENTRY eventid="1"/>)"))));
    // A RESULT anywhere inside MEET makes auto mode read results.
    const std::string resultElsewhere =
        lenex(club(athlete(kAnna, entries(R"(<ENTRY eventid="1"/>)")) +
                   "<RELAYS><RELAY><RESULTS><RESULT eventid=\"1\"/></RESULTS></RELAY></RELAYS>"));
    // The text is held by reference, so the strings declared above must outlive the table. For
    // swims no value means that results were not read, whereas 0 means they were read and there
    // were none.
    struct ModeCase {
        const char* what;
        const std::string& text;
        ReadMode mode;
        size_t entries;
        std::optional<size_t> swims;
    };
    const ModeCase cases[] = {
        {"entries", withBoth, ReadMode::Entries, 1, std::nullopt},
        {"results", withBoth, ReadMode::Results, 0, 1},
        {"auto with a result", withBoth, ReadMode::Auto, 0, 1},
        {"auto without results", entriesOnly, ReadMode::Auto, 1, std::nullopt},
        {"results without results", entriesOnly, ReadMode::Results, 0, 0},
        {"auto, relay result only", resultElsewhere, ReadMode::Auto, 0, 0},
    };
    for (const auto& c : cases) {
        Meet meet = readLenex(c.text, c.mode);
        const Athlete& a = meet.clubs.at(0).athletes.at(0);
        EXPECT_EQ(a.entries.size(), c.entries) << c.what;
        // Maps the optional list to an optional size, which keeps an absent list apart from an
        // empty one in the comparison.
        EXPECT_EQ(a.swims ? std::optional<size_t>(a.swims->size()) : std::nullopt, c.swims) << c.what;
    }
}

// Names are matched exactly, so a capital letter is enough for a LenexError rather than a silent
// default.
TEST(ReadModeFromName, KnownNames) {
    EXPECT_EQ(readModeFromName("entries"), ReadMode::Entries);
    EXPECT_EQ(readModeFromName("results"), ReadMode::Results);
    EXPECT_EQ(readModeFromName("auto"), ReadMode::Auto);
    EXPECT_THROW(readModeFromName("Auto"), LenexError);
}

// The declaration is accepted in upper case, with spaces around the equals sign and after a
// byte-order mark. It does not become a node: the first child of the document is the comment that
// follows it.
TEST(ParseLenexDocument, KeepsCommentsAndInstructionsAfterTheDeclaration) {
    pugi::xml_document doc;
    pugi::xml_node root = parseLenexDocument(
        "\xEF\xBB\xBF<?XML version = \"1.0\" encoding=\"windows-1251\"?>\r\n<!-- c --><?pi x?><LENEX/>", doc);
    EXPECT_STREQ(root.name(), "LENEX");
    EXPECT_EQ(doc.first_child().type(), pugi::node_comment);
    EXPECT_EQ(doc.first_child().next_sibling().type(), pugi::node_pi);
}

// ---- The real files ----

std::string innerDocument(const std::string& archiveName) {
    std::string path = std::string(LENEX_FIXTURES) + "/" + archiveName;
    unzFile zip = unzOpen(path.c_str());
    if (!zip) throw std::runtime_error("cannot open " + path);
    std::string content;
    unz_file_info info{};
    if (unzGoToFirstFile(zip) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        // minizip writes into memory supplied by the caller, so the string must have its full size
        // before the read.
        content.resize(info.uncompressed_size);
        int got = unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(zip);
        // The return value is the number of bytes read, or negative on an error. Anything but the
        // full size empties the string, which leads to the exception below, after the archive has
        // been closed.
        if (got != static_cast<int>(content.size())) content.clear();
    }
    unzClose(zip);
    if (content.empty()) throw std::runtime_error("cannot read " + path);
    return content;
}

// Counts of what `read` gives, or the failure's sentence.
std::string summary(const std::function<Meet()>& read) {
    try {
        Meet meet = read();
        size_t athletes = 0, entries = 0, swims = 0, withSwims = 0;
        for (const auto& c : meet.clubs)
            for (const auto& a : c.athletes) {
                ++athletes;
                entries += a.entries.size();
                // The comma joins both steps into one statement, so both depend on the if. Only
                // athletes that have a list are counted, whether it is empty or not.
                if (a.swims) ++withSwims, swims += a.swims->size();
            }
        return std::to_string(meet.sessions.size()) + " sessions, " + std::to_string(meet.events.size()) + " events, " +
               std::to_string(meet.clubs.size()) + " clubs, " + std::to_string(athletes) + " athletes, " +
               std::to_string(entries) + " entries, " + std::to_string(swims) + " swims in " +
               std::to_string(withSwims) + " lists";
    } catch (const LenexError& e) {
        return e.what();
    }
}

// The expected counts tie the modes together: 3088 entries in one example file correspond to 3088
// swims in the results file. In auto mode each file must match the mode that suits its content.
TEST(ReadLenex, RealFilesInEveryMode) {
    const std::string noMeet = "В LENEX отсутствует раздел MEETS/MEET.";
    const std::string example = "14 sessions, 142 events, 150 clubs, 865 athletes, ";
    const std::string exampleEntries = example + "3088 entries, 0 swims in 0 lists";
    const std::string exampleNoSwims = example + "0 entries, 0 swims in 865 lists";
    const std::string exampleResults = example + "0 entries, 3088 swims in 865 lists";
    const std::string exampleNoEntries = example + "0 entries, 0 swims in 0 lists";
    const std::string invite = "1 sessions, 33 events, 0 clubs, 0 athletes, 0 entries, 0 swims in 0 lists";
    const std::string mytishchi = "1 sessions, 33 events, 36 clubs, ";
    const std::string mytishchiEntries = mytishchi + "121 athletes, 314 entries, 0 swims in 0 lists";
    struct FileCase {
        const char* file;
        std::string entries, results, automatic;
    };
    // The records and standards files contain no MEET, so every mode refuses them with the same
    // sentence. The invitation has events but no clubs, which makes its three summaries equal.
    const FileCase cases[] = {
        {"example-entries.lxf", exampleEntries, exampleNoSwims, exampleEntries},
        {"example-startlist.lxf", exampleEntries, exampleNoSwims, exampleEntries},
        {"example-results.lxf", exampleNoEntries, exampleResults, exampleResults},
        {"example-records.lxf", noMeet, noMeet, noMeet},
        {"mytishchi-standards.lxf", noMeet, noMeet, noMeet},
        {"mytishchi-invite.lxf", invite, invite, invite},
        {"mytishchi-entries.lxf", mytishchiEntries, mytishchi + "121 athletes, 0 entries, 0 swims in 121 lists",
         mytishchiEntries},
        {"mytishchi-results.lxf", mytishchi + "119 athletes, 0 entries, 0 swims in 0 lists",
         mytishchi + "119 athletes, 0 entries, 314 swims in 119 lists",
         mytishchi + "119 athletes, 0 entries, 314 swims in 119 lists"},
    };
    // The document itself, and the file through the whole intake.
    for (const auto& c : cases) {
        const std::string text = innerDocument(c.file);
        const std::filesystem::path file = std::filesystem::path(LENEX_FIXTURES) / c.file;
        // The pairs point to the expected strings instead of copying them. Both checks use the
        // same expectation, so a difference between reading the bare document and opening the
        // archive fails on one of them.
        for (auto [mode, expected] :
             {std::pair{ReadMode::Entries, &c.entries}, std::pair{ReadMode::Results, &c.results},
              std::pair{ReadMode::Auto, &c.automatic}}) {
            EXPECT_EQ(summary([&] { return readLenex(text, mode); }), *expected) << c.file;
            EXPECT_EQ(summary([&] { return openLenexFile(file, mode); }), *expected) << c.file;
        }
    }
}

// The entries of the real files keep their result statuses; placeholder athletes read empty.
TEST(ReadLenex, RealFilesReadWithTheirAllowances) {
    // All four reads share one report object. That works only because each read replaces its
    // contents, which the last check relies on when it expects an empty report.
    auto open = [](const char* name, ReadMode mode, ReadReport& report) {
        return openLenexFile(std::filesystem::path(LENEX_FIXTURES) / name, mode, &report);
    };
    auto statuses = [](const Meet& meet) {
        std::size_t dns = 0;
        for (const Club& club : meet.clubs)
            for (const Athlete& a : club.athletes)
                for (const Entry& e : a.entries) dns += e.status == "DNS";
        return dns;
    };
    ReadReport report;
    Meet example = open("example-entries.lxf", ReadMode::Entries, report);
    EXPECT_EQ(statuses(example), 23u);
    EXPECT_EQ(allowanceSentence(report), "Прочитано с поправками: 23 заявки со статусом DNS.");

    Meet entries = open("mytishchi-entries.lxf", ReadMode::Entries, report);
    EXPECT_EQ(statuses(entries), 8u);
    // Points into the clubs held by entries, so it is valid only as long as that Meet is alive and
    // unchanged. The assertion after the loop stops the test before a null pointer could be used.
    const Athlete* placeholder = nullptr;
    for (const Club& club : entries.clubs)
        for (const Athlete& a : club.athletes)
            if (a.id == "4058") placeholder = &a;
    ASSERT_NE(placeholder, nullptr);
    // Joining the three fields checks in one go that all of them are empty, since any text in one
    // would make the whole non-empty.
    EXPECT_EQ(placeholder->firstName + placeholder->lastName + placeholder->birthDate, "");
    EXPECT_EQ(allowanceSentence(report),
              "Прочитано с поправками: 8 заявок со статусом DNS, 7 спортсменов без даты рождения, 2 спортсмена без "
              "имени или фамилии, 7 этапов эстафеты со спортсменами других клубов пропущено.");

    Meet results = open("mytishchi-results.lxf", ReadMode::Results, report);
    for (const Club& club : results.clubs)
        for (const Athlete& a : club.athletes)
            if (a.id == "4024") {
                EXPECT_EQ(a.birthDate, "");
            }
    EXPECT_EQ(allowanceSentence(report), "Прочитано с поправками: 5 спортсменов без даты рождения.");

    // Only the report is of interest here, so the returned Meet is dropped.
    open("example-results.lxf", ReadMode::Results, report);
    EXPECT_TRUE(report.empty());
}

// Checks the settings for working out ages on a document from a fixture archive: the type is read
// as YEAR, and a date is available as well.
TEST(ReckoningSettings, RealInvitationReckonsByYear) {
    Meet meet = readLenex(innerDocument("mytishchi-invite.lxf"), ReadMode::Entries);
    ReckoningSettings settings = reckoningSettings(meet);
    EXPECT_EQ(settings.type, "YEAR");
    EXPECT_FALSE(settings.date.empty());
}

}  // namespace
}  // namespace lenex
