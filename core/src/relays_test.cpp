// Relay teams through the reader, the export's checks, the writer and the swimmer picker.
#include "lenex/relays.hpp"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/json.hpp"
#include "lenex/reader.hpp"
#include "lenex/writer.hpp"

namespace lenex {
namespace {

// Ages on 2026-12-31 by year: Петров 12, Сидоров 13, Иванова 11, Смирнова 12, Козлова 14,
// Орлов 10, Белова 13, Зайцев 16. Team 1 swims event 202 (ages 12 + 11 + 12 + 10 = 45) with
// Сидоров in reserve.
const std::string kSource = R"(<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0">
  <MEETS>
    <MEET name="Кубок" city="Мытищи" course="SCM">
      <AGEDATE value="2026-12-31" type="YEAR" />
      <SESSIONS>
        <SESSION number="1" date="2026-03-14">
          <EVENTS>
            <EVENT eventid="201" number="1" gender="M">
              <SWIMSTYLE distance="50" stroke="FREE" relaycount="1" />
            </EVENT>
            <EVENT eventid="202" number="2" gender="X">
              <SWIMSTYLE distance="50" stroke="FREE" relaycount="4" />
              <AGEGROUPS>
                <AGEGROUP agegroupid="301" agemin="9" agemax="14" />
                <AGEGROUP agegroupid="302" agemin="40" agemax="52" calculate="TOTAL" />
              </AGEGROUPS>
            </EVENT>
            <EVENT eventid="203" number="3" gender="F">
              <SWIMSTYLE distance="50" stroke="MEDLEY" relaycount="4" />
            </EVENT>
            <EVENT eventid="204" number="4" gender="M">
              <SWIMSTYLE distance="50" stroke="FREE" relaycount="2" />
              <AGEGROUPS>
                <AGEGROUP agegroupid="401" agemin="11" agemax="13" gender="M" />
              </AGEGROUPS>
            </EVENT>
          </EVENTS>
        </SESSION>
      </SESSIONS>
      <CLUBS>
        <CLUB name="Дельфин" clubid="7">
          <ATHLETES>
            <ATHLETE athleteid="1" firstname="Иван" lastname="Петров" gender="M" birthdate="2014-05-01" />
            <ATHLETE athleteid="2" firstname="Олег" lastname="Сидоров" gender="M" birthdate="2013-01-02" />
            <ATHLETE athleteid="3" firstname="Анна" lastname="Иванова" gender="F" birthdate="2015-03-04" />
            <ATHLETE athleteid="4" firstname="Мария" lastname="Смирнова" gender="F" birthdate="2014-06-07" />
            <ATHLETE athleteid="5" firstname="Ольга" lastname="Козлова" gender="F" birthdate="2012-08-09" />
            <ATHLETE athleteid="6" firstname="Пётр" lastname="Орлов" gender="M" birthdate="2016-10-11" />
            <ATHLETE athleteid="7" firstname="Алиса" lastname="Белова" gender="F" birthdate="2013-12-13" />
            <ATHLETE athleteid="8" firstname="Глеб" lastname="Зайцев" gender="M" birthdate="2010-02-14" />
          </ATHLETES>
          <RELAYS>
            <RELAY agemax="-1" agemin="-1" agetotalmax="-1" agetotalmin="-1" gender="X" name="Дельфин-1" number="1">
              <ENTRIES>
                <ENTRY entrytime="00:02:10.00" eventid="202" heatid="9" lane="3">
                  <RELAYPOSITIONS>
                    <RELAYPOSITION athleteid="2" number="-1" />
                    <RELAYPOSITION athleteid="1" number="1" />
                    <RELAYPOSITION athleteid="3" number="2" />
                    <RELAYPOSITION athleteid="4" number="3" />
                    <RELAYPOSITION athleteid="6" number="4" />
                  </RELAYPOSITIONS>
                </ENTRY>
              </ENTRIES>
            </RELAY>
          </RELAYS>
        </CLUB>
        <CLUB name="Волна" clubid="8">
          <ATHLETES>
            <ATHLETE athleteid="20" firstname="Яна" lastname="Волкова" gender="F" birthdate="2014-01-01" />
          </ATHLETES>
        </CLUB>
      </CLUBS>
    </MEET>
  </MEETS>
</LENEX>
)";

// Parsed anew on each call, so a test may change its meet without touching another's.
Meet sourceMeet() { return readLenex(kSource, ReadMode::Entries); }

// Turns a refusal into text, "! " and the message, so one string comparison covers both success
// and failure. Only LenexError is caught; other exceptions fail the test.
std::string outcome(const std::function<std::string()>& fn) {
    try {
        return fn();
    } catch (const LenexError& e) {
        return std::string("! ") + e.what();
    }
}

// Replaces the first occurrence only, so from must be long enough to hit the right element.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    auto at = text.find(from);
    // Without this a mistyped pattern would leave the text as it was and the case would test the
    // valid source.
    if (at == std::string::npos) throw std::logic_error("no such text: " + std::string(from));
    return text.replace(at, from.size(), to);
}

// The result includes both markers. If open is missing, the search for close starts at npos and
// finds nothing either, so the text comes back empty.
std::string between(std::string_view text, std::string_view open, std::string_view close) {
    auto from = text.find(open);
    auto to = text.find(close, from);
    if (from == std::string_view::npos || to == std::string_view::npos) return {};
    return std::string(text.substr(from, to + close.size() - from));
}

RelayPosition at(int number, std::string athleteId) { return {number, std::move(athleteId)}; }

// Status and age group stay at their defaults, so the writer has to find the group unless a test
// names one.
RelayEntry entryOn(std::string eventId, std::vector<RelayPosition> positions, std::string time = "NT") {
    RelayEntry e;
    e.eventId = std::move(eventId);
    e.entryTime = std::move(time);
    e.positions = std::move(positions);
    return e;
}

// The four age bounds keep their defaults, which the writer puts out as -1.
RelayTeam team(int number, std::string gender, std::vector<RelayEntry> entries) {
    RelayTeam t;
    t.number = number;
    t.gender = std::move(gender);
    t.entries = std::move(entries);
    return t;
}

// The reference leads into the meet, so the meet must outlive it. An unknown id throws, which
// points at a mistake in the test itself.
const Event& eventOf(const Meet& meet, std::string_view id) {
    for (const Event& e : meet.events)
        if (e.id == id) return e;
    throw std::logic_error("no such event");
}

const Athlete& athleteOf(const Club& club, std::string_view id) {
    for (const Athlete& a : club.athletes)
        if (a.id == id) return a;
    throw std::logic_error("no such athlete");
}

// ---- reading ----

TEST(ReadRelays, TeamsEntriesAndPositionsAsWritten) {
    // Relay teams must read the same in both modes, although the meet is otherwise read for
    // different purposes.
    for (ReadMode mode : {ReadMode::Entries, ReadMode::Results}) {
        Meet meet = readLenex(kSource, mode);
        // An ASSERT, not an EXPECT: the lines below dereference relays and take its first team.
        ASSERT_TRUE(meet.clubs[0].relays);
        ASSERT_EQ(meet.clubs[0].relays->size(), 1u);
        const RelayTeam& t = meet.clubs[0].relays->front();
        EXPECT_EQ(t.number, 1);
        EXPECT_EQ(t.name, "Дельфин-1");
        EXPECT_EQ(t.gender, "X");
        // All four bounds at once; -1 stands for no bound.
        EXPECT_EQ(std::vector<int>({t.ageMin, t.ageMax, t.ageTotalMin, t.ageTotalMax}), std::vector<int>(4, -1));
        ASSERT_EQ(t.entries.size(), 1u);
        EXPECT_EQ(t.entries[0].eventId, "202");
        // The source has 00:02:10.00; the model drops the zero hours, and the writer puts them
        // back.
        EXPECT_EQ(t.entries[0].entryTime, "02:10.00");
        EXPECT_FALSE(t.entries[0].status);
        std::vector<std::pair<int, std::string>> positions;
        for (const RelayPosition& p : t.entries[0].positions) positions.emplace_back(p.number, p.athleteId);
        // The reserve stays first, as in the document: reading doesn't sort positions, writing
        // does.
        EXPECT_EQ(positions,
                  (std::vector<std::pair<int, std::string>>{{-1, "2"}, {1, "1"}, {2, "3"}, {3, "4"}, {4, "6"}}));
        EXPECT_FALSE(meet.clubs[1].relays);  // a club without RELAYS has none
        EXPECT_EQ((*meet.events[1].ageGroups)[1].calculate, "TOTAL");
    }
}

// Covers what the reader fills in by itself: a team number, absent bounds and the case of the
// gender letter.
TEST(ReadRelays, MissingNumberAndBoundsAndEmptyTeams) {
    // Strips the first team of its number, its name and three of its bounds, and writes the gender
    // in lower case.
    std::string text = replaced(
        kSource, R"(agemax="-1" agemin="-1" agetotalmax="-1" agetotalmin="-1" gender="X" name="Дельфин-1" number="1")",
        R"(gender="f" agetotalmax="60")");
    // The second team has no ENTRIES element, which must give an empty list and not a refusal.
    text = replaced(text, "</RELAYS>", R"(<RELAY gender="M" number="5" agemin="11" /></RELAYS>)");
    Meet meet = readLenex(text, ReadMode::Entries);
    const auto& teams = *meet.clubs[0].relays;
    ASSERT_EQ(teams.size(), 2u);
    EXPECT_EQ(teams[0].number, 1);  // the club's first team
    // The lower-case f of the document arrives as F, the form the gender checks compare with.
    EXPECT_EQ(teams[0].gender, "F");
    EXPECT_EQ(teams[0].ageMin, -1);
    EXPECT_EQ(teams[0].ageTotalMax, 60);
    EXPECT_EQ(teams[1].number, 5);
    EXPECT_EQ(teams[1].ageMin, 11);
    EXPECT_TRUE(teams[1].entries.empty());
}

TEST(ReadRelays, Refusals) {
    // Each row swaps one piece of kSource for another and gives the whole message the reader must
    // answer with, without the "! " that outcome adds.
    struct Case {
        const char* what;
        std::string_view from, to;
        std::string message;
    };
    // The patterns carry a neighbouring attribute or bracket to reach the relay's own text. The
    // event id is followed by heatid because EVENT 202 comes earlier in the source, and
    // number="1"> keeps its bracket because the session and the first event have number="1" too.
    const Case cases[] = {
        {"swimmer nobody is", R"(athleteid="6" number="4")", R"(athleteid="99" number="4")",
         "Эстафета №1 клуба Дельфин ссылается на спортсмена 99 не из этого клуба."},
        {"position without athlete", R"(athleteid="6" number="4")", R"(number="4")",
         "Некорректный LENEX: этап эстафеты №1 клуба Дельфин — отсутствует идентификатор спортсмена."},
        {"position without number", R"(athleteid="6" number="4")", R"(athleteid="6")",
         "Некорректный LENEX: этап эстафеты №1 клуба Дельфин — отсутствует номер."},
        {"position number zero", R"(athleteid="6" number="4")", R"(athleteid="6" number="0")",
         "Неверный номер этапа: 0 (эстафета №1 клуба Дельфин)."},
        {"position number not whole", R"(athleteid="6" number="4")", R"(athleteid="6" number="2.5")",
         "Неверный номер этапа: 2.5 (эстафета №1 клуба Дельфин)."},
        {"entry for a missing event", R"(eventid="202" heatid)", R"(eventid="999" heatid)",
         "Заявка эстафеты №1 клуба Дельфин ссылается на отсутствующую дистанцию 999."},
        {"entry without event", R"(eventid="202" heatid)", "heatid",
         "Некорректный LENEX: заявка эстафеты №1 клуба Дельфин — отсутствует идентификатор дистанции."},
        {"two entries on one event", "</ENTRIES>", R"(<ENTRY eventid="202" /></ENTRIES>)",
         "У эстафеты №1 клуба Дельфин несколько заявок на дистанцию № 2 · 4 × 50 м вольный стиль."},
        {"unknown status", R"(eventid="202" heatid)", R"(eventid="202" status="XYZ" heatid)",
         "Неизвестный статус заявки: XYZ (эстафета №1 клуба Дельфин)."},
        {"no gender", R"(gender="X" name)", "name", "Некорректный LENEX: эстафета №1 клуба Дельфин — отсутствует пол."},
        {"unknown gender", R"(gender="X" name)", R"(gender="A" name)", "Неизвестный пол эстафеты: A"},
        {"bad bound", R"(agemin="-1")", R"(agemin="-2")", "Некорректные возрастные границы эстафеты №1 клуба Дельфин."},
        {"bad team number", R"(number="1">)", R"(number="0">)", "Неверный номер эстафеты клуба Дельфин: 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = replaced(kSource, c.from, c.to);
        // If the reader accepts the text, outcome returns the meet's JSON, which can't equal a
        // message beginning with "! ".
        EXPECT_EQ(outcome([&] { return meetToJsonText(readLenex(text, ReadMode::Entries)); }), "! " + c.message);
    }
}

// ---- writing ----

TEST(WriteRelays, UnchangedMeetReadsBackEqualWithTheGroupCompleted) {
    // The source is valid, so the differences expected below are the writer's own: attribute
    // order, heatid and lane gone, the reserve moved behind the legs and the age group filled in.
    Meet meet = sourceMeet();
    std::string out = writeLenex(meet);
    // Group 301 takes ages 9 to 14 and all five swimmers fit it, the reserve of 13 included. Group
    // 302 would take the total of 45 as well, but it comes later in the event.
    EXPECT_EQ(between(out, "<RELAYS>", "</RELAYS>"),
              "<RELAYS><RELAY number=\"1\" name=\"Дельфин-1\" gender=\"X\" agemin=\"-1\" agemax=\"-1\" "
              "agetotalmin=\"-1\" agetotalmax=\"-1\"><ENTRIES>"
              "<ENTRY eventid=\"202\" entrytime=\"00:02:10.00\" agegroupid=\"301\"><RELAYPOSITIONS>"
              "<RELAYPOSITION athleteid=\"1\" number=\"1\"/><RELAYPOSITION athleteid=\"3\" number=\"2\"/>"
              "<RELAYPOSITION athleteid=\"4\" number=\"3\"/><RELAYPOSITION athleteid=\"6\" number=\"4\"/>"
              "<RELAYPOSITION athleteid=\"2\" number=\"-1\"/>"
              "</RELAYPOSITIONS></ENTRY></ENTRIES></RELAY></RELAYS>");
    // Under the club, after its athletes.
    EXPECT_NE(out.find("</ATHLETES><RELAYS>"), std::string::npos);
    // Up to the clubs the text must be the source's own, indentation included; only the
    // declaration line is compared separately.
    EXPECT_EQ(out.substr(0, out.find("<CLUBS>")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                  kSource.substr(kSource.find("<LENEX"), kSource.find("<CLUBS>") - kSource.find("<LENEX")));

    Meet back = readLenex(out, ReadMode::Entries);
    // The model gets the same two changes the writer made, so that the JSON of both meets can be
    // compared whole.
    RelayEntry& entry = meet.clubs[0].relays->at(0).entries[0];
    entry.ageGroupId = "301";
    // The partition has to be stable to keep the legs in order: -1, 1, 2, 3, 4 becomes 1, 2, 3, 4,
    // -1.
    std::stable_partition(entry.positions.begin(), entry.positions.end(),
                          [](const RelayPosition& p) { return p.number != -1; });
    EXPECT_EQ(meetToJsonText(back), meetToJsonText(meet));
    // Writing what was read back must change nothing more: group and order are already settled.
    EXPECT_EQ(writeLenex(back), out);
}

TEST(WriteRelays, NewTeamsFollowTheModelAndNumberedAthletes) {
    Meet meet = sourceMeet();
    Club& club = meet.clubs[0];
    // A copy of Зайцев, aged 16, who is over the limit of group 301 and so needs the group that
    // counts the total.
    club.athletes.push_back(club.athletes[7]);
    club.athletes.back().id = "new-1";  // numbered afresh: 21
    // The ages are 12 + 11 + 12 + 16 = 51, within the 40 to 52 of group 302 and under the team's
    // limit of 60 set below. The short time 2:05.3 must come out padded as 00:02:05.30.
    RelayEntry mixed = entryOn("202", {at(1, "1"), at(2, "3"), at(3, "4"), at(4, "new-1")}, "2:05.3");
    mixed.status = "EXH";
    mixed.ageGroupId = "302";  // named by the coach: kept, and checked as a total
    club.relays->at(0).entries.clear();
    // The legs are given as 2, 1 and must be written as 1, 2. The ages 13 and 12 fit group 401,
    // which the writer fills in. Since push_back may move the teams, the first one is fetched
    // again with at(0) and not kept by reference.
    club.relays->push_back(team(2, "M", {entryOn("204", {at(2, "2"), at(1, "1")})}));
    club.relays->at(0).entries.push_back(mixed);
    club.relays->at(0).ageTotalMax = 60;
    std::string out = writeLenex(meet);
    // The new athlete's position must carry the number 21 that the writer gave, not new-1. Team 2
    // has no name, so the attribute is left out altogether.
    EXPECT_EQ(between(out, "<RELAYS>", "</RELAYS>"),
              "<RELAYS><RELAY number=\"1\" name=\"Дельфин-1\" gender=\"X\" agemin=\"-1\" agemax=\"-1\" "
              "agetotalmin=\"-1\" agetotalmax=\"60\"><ENTRIES>"
              "<ENTRY eventid=\"202\" entrytime=\"00:02:05.30\" status=\"EXH\" agegroupid=\"302\"><RELAYPOSITIONS>"
              "<RELAYPOSITION athleteid=\"1\" number=\"1\"/><RELAYPOSITION athleteid=\"3\" number=\"2\"/>"
              "<RELAYPOSITION athleteid=\"4\" number=\"3\"/><RELAYPOSITION athleteid=\"21\" number=\"4\"/>"
              "</RELAYPOSITIONS></ENTRY></ENTRIES></RELAY>"
              "<RELAY number=\"2\" gender=\"M\" agemin=\"-1\" agemax=\"-1\" agetotalmin=\"-1\" agetotalmax=\"-1\">"
              "<ENTRIES><ENTRY eventid=\"204\" entrytime=\"NT\" agegroupid=\"401\"><RELAYPOSITIONS>"
              "<RELAYPOSITION athleteid=\"1\" number=\"1\"/><RELAYPOSITION athleteid=\"2\" number=\"2\"/>"
              "</RELAYPOSITIONS></ENTRY></ENTRIES></RELAY></RELAYS>");

    // A club whose teams are gone loses its RELAYS; a new club gets one after its athletes.
    meet.clubs[1].relays = {team(1, "F", {})};
    meet.clubs[0].relays.reset();
    out = writeLenex(meet);
    // The team's name stands nowhere else in the document, so its absence shows that the whole
    // element is gone.
    EXPECT_EQ(out.find("Дельфин-1"), std::string::npos);
    EXPECT_NE(out.find("</ATHLETES><RELAYS><RELAY number=\"1\" gender=\"F\" agemin=\"-1\" agemax=\"-1\" "
                       "agetotalmin=\"-1\" agetotalmax=\"-1\"/></RELAYS></CLUB>"),
              std::string::npos);
}

// Each row breaks the valid meet in one way. The export must refuse with the expected sentence,
// and relayProblems must report the same problem first for the same meet.
TEST(WriteRelays, EveryCheckStopsTheExportWithItsSentence) {
    // An empty message accepts whatever refusal comes. A leading "! " may be written or left out;
    // the loop below evens it out.
    struct Case {
        const char* what;
        std::function<void(Club&)> change;
        std::string message;
        // Rows that change only the club leave this out and get a function that does nothing.
        std::function<void(Meet&)> changeMeet = [](Meet&) {};
    };
    // The return type must be spelled out: without it the lambda would return a copy and the
    // changes would be lost. In the source's order index 0 is the reserve Сидоров and indexes 1 to
    // 4 are legs 1 to 4.
    auto positions = [](Club& c) -> std::vector<RelayPosition>& { return c.relays->at(0).entries[0].positions; };
    auto entry = [](Club& c) -> RelayEntry& { return c.relays->at(0).entries[0]; };
    const std::string on2 = "Недопустимая заявка эстафеты №1 клуба Дельфин на дистанцию № 2 · 4 × 50 м вольный стиль: ";
    const Case cases[] = {
        {"an individual event", [&](Club& c) { entry(c).eventId = "201"; },
         "Недопустимая заявка эстафеты №1 клуба Дельфин на дистанцию № 1 · 50 м вольный стиль: Дистанция не "
         "эстафетная."},
        {"team gender against the event's",
         [&](Club& c) {
             // The event is for F, so this fails on gender before any swimmer is looked at.
             entry(c).eventId = "203";
             c.relays->at(0).gender = "M";
         },
         "Недопустимая заявка эстафеты №1 клуба Дельфин на дистанцию № 3 · 4 × 50 м комплексное плавание: "
         "Дистанция для команд другого пола."},
        {"age groups of another gender", [](Club&) {}, on2 + "Возрастные группы дистанции не для команд этого пола.",
         [](Meet& m) {
             // Both groups now take only M teams, so none is left for the X team although the
             // event itself accepts it.
             for (AgeGroup& g : *m.events[1].ageGroups) g.gender.emplace("M");
         }},
        {"unknown team gender", [&](Club& c) { c.relays->at(0).gender = "A"; },
         "! Неизвестный пол эстафеты №1 клуба Дельфин: A."},
        {"a leg missing", [&](Club& c) { positions(c).pop_back(); }, on2 + "Этапов заполнено: 3 из 4."},
        {"a reserve does not fill a leg", [&](Club& c) { positions(c)[4].number = -1; },
         on2 + "Этапов заполнено: 3 из 4."},
        {"a leg past the relay", [&](Club& c) { positions(c)[4].number = 5; }, on2 + "Неверный номер этапа: 5."},
        {"a leg taken twice", [&](Club& c) { positions(c)[4].number = 3; }, on2 + "Этап 3 указан дважды."},
        {"a swimmer twice", [&](Club& c) { positions(c)[0].athleteId = "6"; },
         on2 + "Спортсмен Орлов Пётр указан в команде дважды."},
        {"a swimmer of no athlete", [&](Club& c) { positions(c)[0].athleteId = "20"; },
         on2 + "Участник эстафеты 20 не найден среди спортсменов клуба."},
        {"a swimmer of the wrong gender",
         [&](Club& c) {
             // An F team may enter the X event, so the refusal has to come from a swimmer.
             c.relays->at(0).gender = "F";
             // The reserve Сидоров stands first in the list and would be named first. With Козлова
             // in his place, Петров on leg 1 is the first boy met.
             positions(c)[0].athleteId = "5";
         },
         on2 + "Спортсмен Петров Иван не подходит команде по полу."},
        {"a reserve too old for the team", [&](Club& c) { c.relays->at(0).ageMax = 12; },
         on2 + "Возраст спортсмена Сидоров Олег вне возрастных границ команды."},
        {"a swimmer too young for the team", [&](Club& c) { c.relays->at(0).ageMin = 11; },
         on2 + "Возраст спортсмена Орлов Пётр вне возрастных границ команды."},
        {"total age over the team's", [&](Club& c) { c.relays->at(0).ageTotalMax = 44; },
         on2 + "Сумма возрастов команды вне её границ."},
        {"total age under the team's", [&](Club& c) { c.relays->at(0).ageTotalMin = 46; },
         on2 + "Сумма возрастов команды вне её границ."},
        {"a swimmer out of every group",
         [&](Club& c) {
             // Both swimmers are boys in an M team, so gender passes. Петров, 12, fits the group
             // of 11 to 13; Зайцев, 16, doesn't.
             c.relays->at(0) = team(1, "M", {entryOn("204", {at(1, "1"), at(2, "8")})});
         },
         "Недопустимая заявка эстафеты №1 клуба Дельфин на дистанцию № 4 · 2 × 50 м вольный стиль: Возраст "
         "спортсмена Зайцев Глеб вне "
         "возрастных групп дистанции."},
        {"total out of every group",
         [&](Club& c) {
             positions(c)[2].athleteId = "8";
             positions(c)[3].athleteId = "5";
             // No swimmer is refused alone, because group 302 admits a person of any age. As a
             // team they fail both: 16 is over the 14 of group 301, and 55 is over the 52 of group
             // 302.
             positions(c)[4].athleteId = "7";  // 12 + 16 + 14 + 13 = 55
         },
         on2 + "Команда вне возрастных групп дистанции."},
        {"a reserve out of the named group",
         [&](Club& c) {
             // Naming 301 takes 302 out of play; otherwise the total group would let a swimmer of
             // 16 through.
             entry(c).ageGroupId = "301";
             positions(c)[0].athleteId = "8";
         },
         on2 + "Возраст спортсмена Зайцев Глеб вне возрастных групп дистанции."},
        {"one athlete in two teams of the event",
         [&](Club& c) {
             // Frees Сидоров for leg 4 of the second team, so Орлов is the only athlete in both.
             // The second team is the one refused, since the first claimed him earlier.
             positions(c).erase(positions(c).begin());
             c.relays->push_back(team(2, "X", {entryOn("202", {at(1, "5"), at(2, "7"), at(3, "6"), at(4, "2")})}));
         },
         "Недопустимая заявка эстафеты №2 клуба Дельфин на дистанцию № 2 · 4 × 50 м вольный стиль: Спортсмен "
         "Орлов Пётр уже заявлен в "
         "эстафете №1 на эту дистанцию."},
        {"two teams with one number", [&](Club& c) { c.relays->push_back(team(1, "F", {})); },
         "! У клуба Дельфин две эстафетные команды №1."},
        {"an entry for a missing event", [&](Club& c) { entry(c).eventId = "999"; },
         "! Заявка эстафеты №1 клуба Дельфин ссылается на отсутствующую дистанцию 999."},
        {"two entries on one event", [&](Club& c) { c.relays->at(0).entries.push_back(entry(c)); },
         "! У эстафеты №1 клуба Дельфин несколько заявок на дистанцию № 2 · 4 × 50 м вольный стиль."},
        {"unknown status", [&](Club& c) { entry(c).status = "XYZ"; }, "! Неизвестный статус заявки: XYZ"},
        {"a result status read from a file", [&](Club& c) { entry(c).status = "DNF"; },
         "! Статус DNF заявки эстафеты №1 клуба Дельфин на дистанцию № 2 · 4 × 50 м вольный стиль — это итог заплыва, "
         "а не статус заявки: "
         "выберите другой статус."},
        {"bad entry time", [&](Club& c) { entry(c).entryTime = "abc"; }, ""},
        {"bad bound", [&](Club& c) { c.relays->at(0).ageMin = -5; },
         "! Некорректные возрастные границы эстафеты №1 клуба Дельфин."},
        {"inverted age bounds",
         [&](Club& c) {
             // Swimmers outside 12 or 14 would break these bounds too; the contradiction is
             // reported instead because the team is judged first.
             c.relays->at(0).ageMin = 14;
             c.relays->at(0).ageMax = 12;
         },
         on2 + "Наименьший возраст команды 14 больше наибольшего 12."},
        {"inverted total bounds",
         [&](Club& c) {
             // Only the bounds' order is wrong; the total of 45 is never reached.
             c.relays->at(0).ageTotalMin = 50;
             c.relays->at(0).ageTotalMax = 40;
         },
         on2 + "Наименьшая сумма возрастов команды 50 больше наибольшей 40."},
    };
    // Not checks of the teams: their cards say nothing.
    const std::set<std::string> offCard = {"unknown status", "a result status read from a file", "bad entry time"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Meet meet = sourceMeet();
        // The club is changed in place inside the meet, so writeLenex and relayProblems below see
        // the same broken state.
        c.change(meet.clubs[0]);
        c.changeMeet(meet);
        std::string got = outcome([&] { return writeLenex(meet); });
        // For such a row only the refusal counts, not its words.
        if (c.message.empty()) {
            EXPECT_TRUE(got.starts_with("! ")) << got;
        } else {
            EXPECT_EQ(got, c.message.starts_with("! ") ? c.message : "! " + c.message);
        }

        // The cards find it first, in the export's own words.
        const Club& club = meet.clubs[0];
        std::vector<RelayProblem> problems = relayProblems(reckoningSettings(meet), club, meet.events);
        // relayProblems doesn't look at status or entry time, so these rows must leave it empty
        // while the export still refuses.
        if (offCard.contains(c.what)) {
            EXPECT_TRUE(problems.empty());
            continue;
        }
        // Stops this test before front() on an empty list.
        ASSERT_FALSE(problems.empty());
        const RelayProblem& first = problems.front();
        std::string shown = "! " + first.sentence;
        // Sentences about a missing or repeated event are complete already; those from the entry
        // checks need the team and event in front. Trying the bare sentence first also keeps
        // eventOf from throwing on event 999, which the meet doesn't have.
        if (first.eventId && shown != got)
            shown = "! " +
                    relayEntryRefusal(club.relays->at(first.team), club, eventOf(meet, *first.eventId), first.sentence);
        EXPECT_EQ(shown, got);
    }
}

// Where the export stops at one problem, this list goes on, so both the full set and its order are
// compared.
TEST(RelayProblems, EveryProblemOfEveryTeamAtOnce) {
    Meet meet = sourceMeet();
    Club& club = meet.clubs[0];
    // Legs 1, 5 and 1 again; Иванова twice; a boy in a girls' team; one more team numbered 1.
    club.relays->at(0).gender = "F";
    club.relays->at(0).entries[0].eventId = "203";
    // Leg 5 is out of range and the second leg 1 is a repeat, so one leg of 4 counts as filled.
    // Иванова comes back as a reserve, and Орлов is the boy in the F team.
    club.relays->at(0).entries[0].positions = {at(1, "3"), at(5, "4"), at(1, "5"), at(-1, "3"), at(-1, "6")};
    // The ages 13 + 16 + 13 + 12 = 54 are over group 302's limit of 52, and the swimmer of 16 is
    // over group 301's 14.
    club.relays->push_back(team(1, "X", {entryOn("202", {at(1, "7"), at(2, "8"), at(3, "2"), at(4, "1")})}));
    // Event 201 is no relay, so the check ends there and says nothing of the empty positions.
    club.relays->push_back(team(3, "M", {entryOn("201", {})}));
    std::vector<std::tuple<std::size_t, std::string, std::string>> got;
    // The problems of a team itself have no event id and show as an empty string.
    for (const RelayProblem& p : relayProblems(reckoningSettings(meet), club, meet.events))
        got.emplace_back(p.team, p.eventId.value_or(""), p.sentence);
    EXPECT_EQ(got, (std::vector<std::tuple<std::size_t, std::string, std::string>>{
                       {0, "", "У клуба Дельфин две эстафетные команды №1."},
                       {0, "203", "Неверный номер этапа: 5."},
                       {0, "203", "Этап 1 указан дважды."},
                       {0, "203", "Этапов заполнено: 1 из 4."},
                       {0, "203", "Спортсмен Иванова Анна указан в команде дважды."},
                       {0, "203", "Спортсмен Орлов Пётр не подходит команде по полу."},
                       {1, "", "У клуба Дельфин две эстафетные команды №1."},
                       {1, "202", "Команда вне возрастных групп дистанции."},
                       {2, "201", "Дистанция не эстафетная."},
                   }));
    // A team as it should be has none.
    EXPECT_TRUE(relayProblems(reckoningSettings(meet), sourceMeet().clubs[0], meet.events).empty());
}

// ---- the picker ----

TEST(RelaySwimmerReason, TheExportsRulesForOneSwimmer) {
    Meet meet = sourceMeet();
    Club& club = meet.clubs[0];
    // An F team already entered on 203, without swimmers.
    club.relays->push_back(team(2, "F", {entryOn("203", {})}));
    // An M team with no entries at all: the picker must answer for an event the team hasn't
    // entered yet.
    club.relays->push_back(team(3, "M", {}));
    const ReckoningSettings settings = reckoningSettings(meet);
    // team is the team's number, which in this club is its index plus one.
    struct Case {
        int team;
        const char* event;
        const char* athlete;
        std::optional<std::string> reason;
    };
    // Each refusal comes from a different step: event type, gender of the event, gender of the
    // swimmer, age group, another team. Орлов is 10 and group 401 starts at 11, while Сидоров at
    // 13 is exactly its upper end.
    const Case cases[] = {
        {1, "202", "8", std::nullopt},  // any age may count in the total of group 302
        {1, "202", "7", std::nullopt},
        {1, "202", "2", std::nullopt},  // already in this team: the interface knows
        {2, "202", "1", "Спортсмен Петров Иван не подходит команде по полу."},
        {2, "202", "3", "Спортсмен Иванова Анна уже заявлен в эстафете №1 на эту дистанцию."},
        {2, "203", "3", std::nullopt},
        {2, "201", "3", "Дистанция не эстафетная."},
        {2, "204", "3", "Дистанция для команд другого пола."},
        {3, "204", "6", "Возраст спортсмена Орлов Пётр вне возрастных групп дистанции."},
        {3, "204", "2", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.athlete);
        const RelayTeam& t = club.relays->at(c.team - 1);
        // An empty optional means the athlete may swim, so reasons and approvals are compared
        // alike.
        EXPECT_EQ(relaySwimmerReason(settings, club, t, eventOf(meet, c.event), athleteOf(club, c.athlete)), c.reason);
    }
    // A team's own bounds, and a group that counts the total takes any single age.
    RelayTeam bounded = club.relays->at(0);
    // Белова is 13 and passes, the bound being inclusive; Орлов is 10 and fails, although group
    // 302 would take him.
    bounded.ageMin = 13;
    EXPECT_EQ(relaySwimmerReason(settings, club, bounded, eventOf(meet, "202"), athleteOf(club, "7")), std::nullopt);
    EXPECT_EQ(relaySwimmerReason(settings, club, bounded, eventOf(meet, "202"), athleteOf(club, "6")),
              "Возраст спортсмена Орлов Пётр вне возрастных границ команды.");
    // The group the entry names is the only one.
    bounded.entries[0].ageGroupId = "301";
    // Lifts the team's own bound so that only the named group decides.
    bounded.ageMin = -1;
    // The same swimmer of 16 was accepted in the table above, where group 302 was still a
    // candidate. With 301 named, its 14 is the limit.
    EXPECT_EQ(relaySwimmerReason(settings, club, bounded, eventOf(meet, "202"), athleteOf(club, "8")),
              "Возраст спортсмена Зайцев Глеб вне возрастных групп дистанции.");
}

// ---- the round trip through a real invitation ----

// What a strict reader of the format asks of a club's relay teams.
void expectLenexRelayRules(const std::string& document) {
    // Works on the written XML and not through the library's reader, so a mistake made alike by
    // reader and writer would still show.
    pugi::xml_document doc;
    // Inside a helper a failed ASSERT leaves only the helper; the calling test goes on.
    ASSERT_TRUE(doc.load_string(document.c_str()));
    std::map<std::string, int> relayCount;
    // Collected first, because the entries below are measured by their event's leg count. A
    // missing relaycount is taken as 1.
    for (pugi::xpath_node e : doc.select_nodes("//EVENT"))
        relayCount[e.node().attribute("eventid").value()] =
            e.node().child("SWIMSTYLE").attribute("relaycount").as_int(1);
    int teams = 0;
    for (pugi::xpath_node c : doc.select_nodes("//CLUB")) {
        pugi::xml_node club = c.node();
        // Kept per club: a position may name only an athlete of its own club.
        std::set<std::string> athletes;
        for (pugi::xml_node a : club.child("ATHLETES").children("ATHLETE"))
            athletes.insert(a.attribute("athleteid").value());
        pugi::xml_node relays = club.child("RELAYS");
        if (!relays) continue;
        // RELAYS has to follow ATHLETES directly, with nothing between them.
        EXPECT_EQ(std::string(relays.previous_sibling().name()), "ATHLETES");
        for (pugi::xml_node relay : relays.children()) {
            ++teams;
            EXPECT_EQ(std::string(relay.name()), "RELAY");
            // All five must be present. The fallback of -2 makes an absent attribute fail the
            // lower limit of -1 as well.
            for (const char* name : {"number", "agemin", "agemax", "agetotalmin", "agetotalmax"}) {
                std::string value = relay.attribute(name).value();
                EXPECT_FALSE(value.empty()) << name;
                EXPECT_GE(relay.attribute(name).as_int(-2), -1) << name;
            }
            EXPECT_TRUE(std::set<std::string>({"M", "F", "X"}).contains(relay.attribute("gender").value()));
            for (pugi::xml_node entry : relay.child("ENTRIES").children("ENTRY")) {
                const std::string eventId = entry.attribute("eventid").value();
                ASSERT_TRUE(relayCount.contains(eventId)) << eventId;
                EXPECT_FALSE(std::string(entry.attribute("entrytime").value()).empty());
                // A multiset, so that a leg written twice isn't hidden as it would be in a set.
                std::multiset<int> legs;
                for (pugi::xml_node p : entry.child("RELAYPOSITIONS").children()) {
                    EXPECT_EQ(std::string(p.name()), "RELAYPOSITION");
                    EXPECT_TRUE(athletes.contains(p.attribute("athleteid").value()));
                    // A missing number reads as 0, which is no leg and breaks the comparison
                    // below; -1 is a reserve and is left out.
                    int number = p.attribute("number").as_int(0);
                    if (number != -1) legs.insert(number);
                }
                // Legs 1 to the relay count, each exactly once: for a relay of four, 1, 2, 3, 4.
                std::multiset<int> expected;
                for (int n = 1; n <= relayCount[eventId]; ++n) expected.insert(n);
                EXPECT_EQ(legs, expected);
            }
        }
    }
    // Without this a document with no teams would pass with nothing checked.
    EXPECT_GT(teams, 0);
}

TEST(WriteRelays, RealInvitationTwoTeamsWrittenAndReadBackEqual) {
    Meet meet = openLenexFile(std::filesystem::path(LENEX_FIXTURES) / "mytishchi-invite.lxf", ReadMode::Entries);
    const Event* relay = nullptr;
    // The last relay event of the list is kept; the assertions below need it to exist and to have
    // four legs.
    for (const Event& e : meet.events)
        if (relayCountOf(e) > 1) relay = &e;
    ASSERT_NE(relay, nullptr);
    ASSERT_EQ(relayCountOf(*relay), 4);

    Club club;
    club.id = "1";
    club.name = "Клуб «Старт»";
    // The letter at index i belongs to the athlete with id i + 1: ids 1, 3, 5 and 7 are boys, the
    // other six are girls.
    const char* genders = "MFMFMFMFFF";
    for (int i = 0; i < 10; ++i) {
        Athlete a;
        a.id = std::to_string(i + 1);
        a.firstName = "Имя" + std::to_string(i);
        a.lastName = "Фамилия" + std::to_string(i);
        // The month runs from 1 to 9, so the fixed zero before it always gives two digits. The
        // years run from 2010 to 2013: i = 9 gives 2011-01-15.
        a.birthDate = std::to_string(2010 + i % 4) + "-0" + std::to_string(1 + i % 9) + "-15";
        a.gender = std::string(1, genders[i]);
        club.athletes.push_back(a);
    }
    // Two boys and two girls with a boy in reserve. Legs in order, the reserve last and a time
    // without hours are already the form a written entry reads back in, so the comparison at the
    // end can be exact.
    RelayTeam first =
        team(1, "X", {entryOn(relay->id, {at(1, "1"), at(2, "2"), at(3, "3"), at(4, "4"), at(-1, "5")}, "02:31.40")});
    // All four are girls, as an F team needs, and none of them swims in the first team, which
    // would be refused as a clash.
    RelayTeam second = team(2, "F", {entryOn(relay->id, {at(1, "6"), at(2, "8"), at(3, "10"), at(4, "9")}, "NT")});
    second.name = "Старт-2";
    // Gives the round trip a status to carry besides the time NT.
    second.entries[0].status = "WDR";
    club.relays = {first, second};
    // Replaces whatever clubs the invitation had, so the ids 1 to 10 belong to this club alone.
    meet.clubs = {club};

    std::string out = writeLenex(meet);
    // Looks at the raw document first; reading it back below only shows that this library
    // understands itself.
    expectLenexRelayRules(out);
    Meet back = readLenex(out, ReadMode::Entries);
    ASSERT_EQ(back.clubs.size(), 1u);
    // Only the club is compared, as JSON, so that athletes, teams, entries and positions are
    // covered at once.
    EXPECT_EQ(toJson(back)["clubs"][0], toJson(meet)["clubs"][0]);
}

}  // namespace
}  // namespace lenex
