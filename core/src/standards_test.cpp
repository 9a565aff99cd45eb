/*
 * Checks time standards from the LENEX text to the verdict on a swimmer's time. The first half
 * reads real fixture files and small documents put together by document and list, and looks at
 * which lists, references, limits and deadlines survive. The second half asks timeStandardsFor
 * about swimmers whose age, gender and time sit on or near a boundary, and compares the answers as
 * the short strings summary makes. The last test holds the prepared TimeStandards to the same
 * answers.
 */
#include "lenex/standards.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/reader.hpp"

namespace lenex {
namespace {

Meet fixture(const char* file, ReadMode mode = ReadMode::Entries) {
    return openLenexFile(std::filesystem::path(LENEX_FIXTURES) / file, mode);
}

// Gives a reference into the meet, so the meet must be a named object that outlives it. An unknown
// id throws, which fails the test with the id in the message.
const Event& eventOf(const Meet& meet, std::string_view id) {
    auto found = std::ranges::find(meet.events, id, &Event::id);
    if (found == meet.events.end()) throw std::runtime_error("no event " + std::string(id));
    return *found;
}

// Dereferences the optional lists unchecked: a test asserts that they are there before it calls
// this.
const TimeStandardList& listOf(const Meet& meet, std::string_view id) {
    auto found = std::ranges::find(*meet.timeStandardLists, id, &TimeStandardList::id);
    if (found == meet.timeStandardLists->end()) throw std::runtime_error("no list " + std::string(id));
    return *found;
}

// Sets an id and the two things the verdict turns on, gender and birth date. An empty birth date
// stands for an unknown one.
Athlete swimmer(std::string gender, std::string birthDate) {
    Athlete a;
    a.id = "1";
    a.gender = std::move(gender);
    a.birthDate = std::move(birthDate);
    return a;
}

// "label:met" per standard, fastest first.
std::string summary(const std::vector<ApplicableStandard>& standards) {
    std::string out;
    for (const ApplicableStandard& s : standards) {
        if (!out.empty()) out += ' ';
        // A missed OQT followed by a met TR reads "OQT- TR+", so one string checks the selection,
        // the order, the labels and the verdicts.
        out += s.label + (s.met ? "+" : "-");
    }
    return out;
}

// ---- Reading ----

TEST(ReadTimeStandards, RussianRankListsOfTheRealInvitationInEveryMode) {
    // The same expectations run for every mode listed, so the standards must not depend on whether
    // entries or results are asked for.
    for (ReadMode mode : {ReadMode::Entries, ReadMode::Results, ReadMode::Auto}) {
        Meet meet = fixture("mytishchi-invite.lxf", mode);
        ASSERT_TRUE(meet.timeStandardLists);
        EXPECT_EQ(meet.timeStandardLists->size(), 36u);
        const TimeStandardList& first = listOf(meet, "2826");
        EXPECT_EQ(first.name, "Норматив I разряд");
        EXPECT_EQ(first.code, "I");
        EXPECT_EQ(first.course, "SCM");
        EXPECT_EQ(first.gender, "F");
        EXPECT_EQ(first.type, "MINIMUM");
        EXPECT_EQ(first.minAge, 9);
        EXPECT_FALSE(first.maxAge);  // agemax="-1"
        ASSERT_EQ(first.standards.size(), 18u);
        EXPECT_EQ(first.standards[0].distance, 100);
        EXPECT_EQ(first.standards[0].stroke, "FLY");
        EXPECT_EQ(first.standards[0].relayCount, 1);
        EXPECT_EQ(first.standards[0].time, "00:01:09.50");

        const Event& fly = eventOf(meet, "1060");
        ASSERT_TRUE(fly.timeStandardRefs);
        ASSERT_EQ(fly.timeStandardRefs->size(), 8u);
        EXPECT_EQ(fly.timeStandardRefs->at(0).listId, "2854");
        EXPECT_EQ(fly.timeStandardRefs->at(0).marker, "мс");
        // The optional itself is unset, not an empty vector. timeStandardsFor tests it to return
        // at once.
        EXPECT_FALSE(eventOf(meet, "4018").timeStandardRefs);  // the relay refers to none
        EXPECT_FALSE(meet.deadline);
        EXPECT_FALSE(meet.maxEntriesAthlete);
        EXPECT_FALSE(fly.maxEntries);
    }
}

TEST(ReadTimeStandards, DeadlineAndListsOfTheDocumentationSample) {
    Meet meet = fixture("example-results.lxf");
    EXPECT_EQ(meet.deadline, "2024-04-30");
    ASSERT_TRUE(meet.timeStandardLists);
    // 62 lists, 54 of them for a handicap class.
    EXPECT_EQ(meet.timeStandardLists->size(), 8u);
    const TimeStandardList& trials = listOf(meet, "280");
    EXPECT_EQ(trials.type, "MAXIMUM");
    EXPECT_EQ(trials.minAge, 13);
    EXPECT_EQ(trials.maxAge, 18);
    // Events that refer only to handicap lists keep no references.
    EXPECT_FALSE(eventOf(meet, "266").timeStandardRefs);
    // These three references are the ones the qualifying test further down decides on.
    ASSERT_TRUE(eventOf(meet, "22").timeStandardRefs);
    EXPECT_EQ(eventOf(meet, "22").timeStandardRefs->size(), 3u);
}

// A small document: lists at the LENEX element and in the MEET, events with references.
std::string document(const std::string& lists, const std::string& refs, const std::string& meetAttrs = "",
                     const std::string& sessionAttrs = "", const std::string& eventAttrs = "") {
    // The attribute arguments go into the open tags as they are, so each must be complete
    // attribute text such as maxentries="4". The lists stand after the meets, so an event refers
    // to lists that come later in the text. The single event is a 50 m butterfly with id 1.
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           "\n<LENEX version=\"3.0\"><MEETS><MEET name=\"Кубок\" course=\"SCM\" " +
           meetAttrs + R"(><SESSIONS><SESSION number="1" date="2026-03-01" )" + sessionAttrs +
           R"(><EVENTS><EVENT eventid="1" number="1" gender="F" )" + eventAttrs +
           R"(><SWIMSTYLE distance="50" stroke="FLY"/><TIMESTANDARDREFS>)" + refs +
           "</TIMESTANDARDREFS></EVENT></EVENTS></SESSION></SESSIONS></MEET></MEETS>"
           "<TIMESTANDARDLISTS>" +
           lists + "</TIMESTANDARDLISTS></LENEX>";
}

// The defaults give one standard of 30.00 for 50 m butterfly, the race of document's event.
// ageGroup is a whole element and goes in front of the standards.
std::string list(const std::string& attrs, const std::string& time = "00:00:30.00",
                 const std::string& style = R"(distance="50" stroke="FLY")", const std::string& ageGroup = "") {
    return "<TIMESTANDARDLIST " + attrs + ">" + ageGroup + "<TIMESTANDARDS><TIMESTANDARD swimtime=\"" + time +
           "\"><SWIMSTYLE " + style + "/></TIMESTANDARD></TIMESTANDARDS></TIMESTANDARDLIST>";
}

TEST(ReadTimeStandards, MalformedListsAndReferencesAreLeftOutAlone) {
    // Leaves out the id, so that a case can put its own in front, or none at all for the "no id"
    // case.
    const std::string good = R"(name="Норматив" course="SCM" gender="F")";
    struct Case {
        const char* what;
        std::string element;
    };
    // Each element has one thing wrong with it, so a list that gets through points at the rule
    // that failed. Those with an id use 9, which the first reference below names.
    const Case malformed[] = {
        {"no id", list(good)},
        {"no name", list(R"(timestandardlistid="9" course="SCM" gender="F")")},
        {"unknown course", list(R"(timestandardlistid="9" name="N" course="SCM25" gender="F")")},
        {"gender A", list(R"(timestandardlistid="9" name="N" course="SCM" gender="A")")},
        {"unknown type", list(R"(timestandardlistid="9" type="FAST" )" + good)},
        {"handicap class", list(R"(timestandardlistid="9" handicap="5" )" + good)},
        {"time not a time", list(R"(timestandardlistid="9" )" + good, "00:00:3x.00")},
        {"zero time", list(R"(timestandardlistid="9" )" + good, "00:00:00.00")},
        {"no distance", list(R"(timestandardlistid="9" )" + good, "00:00:30.00", R"(stroke="FLY")")},
        {"relay count 0",
         list(R"(timestandardlistid="9" )" + good, "00:00:30.00", R"(distance="50" stroke="FLY" relaycount="0")")},
        {"age not a number", list(R"(timestandardlistid="9" )" + good, "00:00:30.00", R"(distance="50" stroke="FLY")",
                                  R"(<AGEGROUP agemin="девять"/>)")},
        {"no standards", R"(<TIMESTANDARDLIST timestandardlistid="9" )" + good + "/>"},
    };
    const std::string kept = list(R"(timestandardlistid="1" )" + good);
    for (const Case& c : malformed) {
        SCOPED_TRACE(c.what);
        // The malformed list comes first, to show that dropping it does not stop the reading of
        // the next. Of the three references, the first names the dropped list, the second has no
        // id, and only the third can stay.
        Meet meet = readLenex(document(c.element + kept, R"(<TIMESTANDARDREF timestandardlistid="9"/>)"
                                                         R"(<TIMESTANDARDREF marker="m"/>)"
                                                         R"(<TIMESTANDARDREF timestandardlistid="1"/>)"),
                              ReadMode::Entries);
        ASSERT_TRUE(meet.timeStandardLists);
        ASSERT_EQ(meet.timeStandardLists->size(), 1u);
        EXPECT_EQ(meet.timeStandardLists->at(0).id, "1");
        EXPECT_EQ(meet.timeStandardLists->at(0).type, "MAXIMUM");  // the LENEX default
        ASSERT_TRUE(meet.events.at(0).timeStandardRefs);
        ASSERT_EQ(meet.events[0].timeStandardRefs->size(), 1u);
        EXPECT_EQ(meet.events[0].timeStandardRefs->at(0).listId, "1");
        // The marker "m" belonged to the reference without an id and must not pass to the one that
        // is kept.
        EXPECT_FALSE(meet.events[0].timeStandardRefs->at(0).marker);
    }
}

TEST(ReadTimeStandards, ListsOfTheMeetElementAndRepeatedIds) {
    // Course, gender and type are in lower case here; the expectations below want them in upper
    // case.
    const std::string attrs = R"(timestandardlistid="1" name="N" course="scm" gender="x" type="minimum")";
    std::string text =
        document(list(attrs, "00:00:30.00") + list(attrs, "00:00:20.00"),
                 R"(<TIMESTANDARDREF timestandardlistid="1"/><TIMESTANDARDREF timestandardlistid="2"/>)");
    // Replacing zero characters inserts the text in front of the sessions, which makes these lists
    // children of the MEET element.
    text.replace(text.find("<SESSIONS>"), 0,
                 "<TIMESTANDARDLISTS>" + list(R"(timestandardlistid="2" name="M" course="SCM" gender="F")") +
                     list(attrs, "00:00:10.00") + "</TIMESTANDARDLISTS>");
    Meet meet = readLenex(text, ReadMode::Entries);
    ASSERT_EQ(meet.timeStandardLists->size(), 2u);
    // Three lists share id 1, with 30.00 and 20.00 at the LENEX element and 10.00 in the meet. The
    // 30.00 one wins although the 10.00 one stands earlier in the text: the lists of the LENEX
    // element go first, and then the first of an id is kept.
    EXPECT_EQ(meet.timeStandardLists->at(0).standards.at(0).time, "00:00:30.00");
    EXPECT_EQ(meet.timeStandardLists->at(0).course, "SCM");
    EXPECT_EQ(meet.timeStandardLists->at(0).gender, "X");
    EXPECT_EQ(meet.timeStandardLists->at(0).type, "MINIMUM");
    EXPECT_EQ(meet.timeStandardLists->at(1).id, "2");
    // Both references hold, one to a list of the LENEX element and one to a list of the meet.
    EXPECT_EQ(meet.events.at(0).timeStandardRefs->size(), 2u);
}

TEST(ReadTimeStandards, ListsOfAFileWithOrWithoutAMeet) {
    // The file is handed over as a name, a size and a function that gives the bytes, so the test
    // supplies the reading itself.
    std::vector<TimeStandardList> ranks = openTimeStandardsFile(
        "mytishchi-standards.lxf",
        std::filesystem::file_size(std::filesystem::path(LENEX_FIXTURES) / "mytishchi-standards.lxf"), [] {
            // Binary mode keeps the bytes as they are on platforms that would otherwise translate
            // line ends.
            std::ifstream in(std::filesystem::path(LENEX_FIXTURES) / "mytishchi-standards.lxf", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        });
    ASSERT_EQ(ranks.size(), 36u);
    EXPECT_EQ(ranks[0].name, "Норматив I разряд");
    EXPECT_EQ(ranks[0].code, "I");
    EXPECT_EQ(ranks[0].minAge, 9);
    EXPECT_FALSE(ranks[0].maxAge);

    // A document with a meet gives the lists its meet gets, those of the MEET element included.
    const std::string attrs = R"(name="N" course="SCM" gender="F")";
    std::string text = document(list(R"(timestandardlistid="1" )" + attrs) + list(R"(timestandardlistid="2" )" + attrs),
                                R"(<TIMESTANDARDREF timestandardlistid="1"/>)");
    text.replace(text.find("<SESSIONS>"), 0,
                 "<TIMESTANDARDLISTS>" + list(R"(timestandardlistid="3" )" + attrs) + "</TIMESTANDARDLISTS>");
    std::vector<TimeStandardList> lists = readTimeStandardLists(text);
    ASSERT_EQ(lists.size(), 3u);
    // List 3 stands first in the text but comes last, since the lists of the MEET element follow
    // those of the LENEX element.
    EXPECT_EQ(lists[2].id, "3");
    EXPECT_EQ(lists.size(), readLenex(text, ReadMode::Entries).timeStandardLists->size());

    const std::string none = "В файле нет нормативов, которые можно загрузить.";
    // Two ways to end up with nothing: an element without lists, and one whose only list is
    // dropped for its unknown course. Both must give the same message, not an empty result.
    for (const std::string& empty :
         {std::string(R"(<?xml version="1.0"?><LENEX version="3.0"><TIMESTANDARDLISTS/></LENEX>)"),
          std::string(R"(<?xml version="1.0"?><LENEX version="3.0"><TIMESTANDARDLISTS>)") +
              list(R"(timestandardlistid="9" name="N" course="SCM25" gender="F")") + "</TIMESTANDARDLISTS></LENEX>"}) {
        try {
            readTimeStandardLists(empty);
            // Reached only when nothing was thrown; without it a successful read would pass
            // unnoticed.
            ADD_FAILURE() << "read " << empty;
        } catch (const LenexError& error) {
            EXPECT_EQ(std::string(error.what()), none);
        }
    }
    EXPECT_THROW(readTimeStandardLists("not xml"), LenexError);
}

TEST(ReadTimeStandards, LimitsAndDeadline) {
    struct Case {
        const char* value;
        std::optional<int> limit;
    };
    // A limit is a whole number above zero, and blanks around it are allowed. Everything else, 0
    // and -1 included, reads as no limit and does not fail the document.
    const Case limits[] = {{"4", 4},
                           {" 12 ", 12},
                           {"0", std::nullopt},
                           {"-1", std::nullopt},
                           {"2.5", std::nullopt},
                           {"четыре", std::nullopt},
                           {"", std::nullopt}};
    for (const Case& c : limits) {
        SCOPED_TRACE(c.value);
        const std::string attr = std::string("\"") + c.value + "\"";
        // One value goes into five attributes on three levels, meet, session and event, so that
        // all of them are held to the same rule.
        Meet meet = readLenex(document("", "", "maxentriesathlete=" + attr + " maxentriesrelay=" + attr,
                                       "maxentriesathlete=" + attr + " maxentriesrelay=" + attr, "maxentries=" + attr),
                              ReadMode::Entries);
        EXPECT_EQ(meet.maxEntriesAthlete, c.limit);
        EXPECT_EQ(meet.maxEntriesRelay, c.limit);
        EXPECT_EQ(meet.sessions.at(0).maxEntriesAthlete, c.limit);
        EXPECT_EQ(meet.sessions.at(0).maxEntriesRelay, c.limit);
        EXPECT_EQ(meet.events.at(0).maxEntries, c.limit);
        // Empty list and reference elements leave the optionals unset, just as if the elements
        // were not there.
        EXPECT_FALSE(meet.timeStandardLists);
        EXPECT_FALSE(meet.events[0].timeStandardRefs);
    }
    // The date must exist in the calendar: 30 February is dropped, while 1800 shows that an old
    // year alone is no reason to drop one.
    const std::pair<const char*, std::optional<std::string>> deadlines[] = {{"2026-02-20", "2026-02-20"},
                                                                            {"1800-01-01", "1800-01-01"},
                                                                            {"2026-02-30", std::nullopt},
                                                                            {"скоро", std::nullopt}};
    for (const auto& [value, deadline] : deadlines) {
        SCOPED_TRACE(value);
        EXPECT_EQ(readLenex(document("", "", std::string("deadline=\"") + value + "\""), ReadMode::Entries).deadline,
                  deadline);
    }
}

// ---- Deciding ----

TEST(TimeStandardsFor, RussianRanksOfTheRealInvitation) {
    const Meet meet = fixture("mytishchi-invite.lxf");  // SCM, ages by the year 2026
    const Event& fly = eventOf(meet, "1060");           // 50 m butterfly, girls
    struct Case {
        const char* what;
        Athlete athlete;
        const char* time;
        std::string expected;
    };
    // The age is the difference of the years, which the birth dates at either end of a year bring
    // out: 2016-12-31 gives 10 and 2018-01-01 gives 8. A list whose age group does not fit is
    // missing from the string, while a standard that fits but is not reached stays with a minus.
    // The times come in several forms, such as 27.30 and 00:28.00, and must compare alike once
    // normalized.
    const Case cases[] = {
        {"КМС, not МС", swimmer("F", "2012-05-06"), "00:28.00", "мс- кмс+ I+ II+ III+ Iюн+ IIюн+ IIIюн+"},
        {"equal is met", swimmer("F", "2012-05-06"), "27.30", "мс+ кмс+ I+ II+ III+ Iюн+ IIюн+ IIIюн+"},
        {"a hundredth slower", swimmer("F", "2012-05-06"), "00:00:27.31", "мс- кмс+ I+ II+ III+ Iюн+ IIюн+ IIIюн+"},
        {"slower than every rank", swimmer("F", "2012-05-06"), "01:10.00", "мс- кмс- I- II- III- Iюн- IIюн- IIIюн-"},
        {"no time", swimmer("F", "2012-05-06"), "NT", "мс- кмс- I- II- III- Iюн- IIюн- IIIюн-"},
        {"text that is not a time", swimmer("F", "2012-05-06"), "28.4x", "мс- кмс- I- II- III- Iюн- IIюн- IIIюн-"},
        {"10 years: from КМС down", swimmer("F", "2016-12-31"), "00:28.00", "кмс+ I+ II+ III+ Iюн+ IIюн+ IIIюн+"},
        {"8 years: youth ranks only", swimmer("F", "2018-01-01"), "00:45.00", "Iюн- IIюн+ IIIюн+"},
        {"7 years: none", swimmer("F", "2019-01-01"), "00:28.00", ""},
        {"a boy on the girls' lists", swimmer("M", "2012-05-06"), "00:28.00", ""},
        {"no birth date", swimmer("F", ""), "00:28.00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(summary(timeStandardsFor(meet, c.athlete, fly, c.time)), c.expected);
    }
    std::vector<ApplicableStandard> ranks = timeStandardsFor(meet, swimmer("F", "2012-05-06"), fly, "00:28.00");
    ASSERT_EQ(ranks.size(), 8u);
    // Position 1 is the second fastest standard, the one labelled кмс, as the result is sorted by
    // time and not by list id.
    EXPECT_EQ(ranks[1].listId, "2851");
    EXPECT_EQ(ranks[1].type, "MINIMUM");
    EXPECT_EQ(ranks[1].time, "00:00:28.45");
    // 28 * 100 + 45. The swimmer's 28.00 is 2800, so this standard is met.
    EXPECT_EQ(ranks[1].hundredths, 2845);
    EXPECT_EQ(ranks[7].time, "00:01:03.55");
    // (1 * 60 + 3) * 100 + 55: the minute counts as 6000 hundredths.
    EXPECT_EQ(ranks[7].hundredths, 6355);

    // Only the copy's course changes. fly still refers into the first meet, which is fine, as the
    // event is passed separately and the course comes from the meet.
    Meet longCourse = meet;
    longCourse.course = "LCM";  // the event's lists are all short course
    EXPECT_TRUE(timeStandardsFor(longCourse, swimmer("F", "2012-05-06"), fly, "00:28.00").empty());
}

TEST(TimeStandardsFor, QualifyingTimesOfTheDocumentationSample) {
    const Meet meet = fixture("example-results.lxf");  // LCM, ages by the year 2024
    const Event& free400 = eventOf(meet, "22");        // men, OQT then two trials lists by age
    struct Case {
        const char* birthDate;
        const char* time;
        std::string expected;
    };
    // The second case tells the two trials lists apart: 4:05.00 is 24500 hundredths, slower than
    // the senior 24310 but within the junior 25018, so the plus shows that the list was chosen by
    // age. The last swimmer is 12, too young for either trials list, and keeps OQT alone.
    const Case cases[] = {
        {"2005-03-01", "4:03.10", "OQT- TR+"},  // 19: the senior trials time 4:03.10
        {"2008-03-01", "4:05.00", "OQT- TR+"},  // 16: the junior one, 4:10.18
        {"2008-03-01", "3:46.78", "OQT+ TR+"},
        {"2011-03-01", "4:00.00", "OQT- TR+"},  // 13 is the youngest the trials take
        {"2012-03-01", "4:00.00", "OQT-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.birthDate);
        EXPECT_EQ(summary(timeStandardsFor(meet, swimmer("M", c.birthDate), free400, c.time)), c.expected);
    }
    // With "NT" the standards that apply are still listed, so a caller can show what has to be
    // swum.
    std::vector<ApplicableStandard> senior = timeStandardsFor(meet, swimmer("M", "2005-03-01"), free400, "NT");
    ASSERT_EQ(senior.size(), 2u);
    EXPECT_EQ(senior[0].listId, "1250");
    // MINIMUM here and MAXIMUM below: the type is passed through for the caller and plays no part
    // in the comparison.
    EXPECT_EQ(senior[0].type, "MINIMUM");
    EXPECT_EQ(senior[1].listId, "284");
    EXPECT_EQ(senior[1].label, "TR");  // no marker: the list's code
    EXPECT_EQ(senior[1].type, "MAXIMUM");
    EXPECT_EQ(senior[1].time, "00:04:03.10");
}

TEST(TimeStandardsFor, LabelsGendersRelaysAndRepeatedReferences) {
    Meet meet;
    meet.course = "SCM";
    meet.startDate = "2026-03-01";
    auto make = [](std::string id, std::optional<std::string> code, std::string gender, std::string time,
                   std::optional<int> relayCount = std::nullopt) {
        // Values in braces are evaluated from left to right, so the name copies time before the
        // last member moves it away. The name keeps the time as written, which shows in a label
        // that falls back to it. No ages are given, so no birth date can rule a list out.
        return TimeStandardList{std::move(id),
                                "Норматив " + std::string(time),
                                std::move(code),
                                "SCM",
                                std::move(gender),
                                "MAXIMUM",
                                std::nullopt,
                                std::nullopt,
                                {TimeStandard{50, "FREE", relayCount, std::move(time)}}};
    };
    // The lists differ in what the label and the choice depend on: b has no code and c an empty
    // one, r is for a relay of four, and b and d have the same time written in two ways.
    meet.timeStandardLists = {make("a", "A", "X", "00:00:31.00"), make("b", std::nullopt, "F", "0:30.5"),
                              make("c", "", "M", "00:00:29.00"), make("r", "R", "X", "00:00:28.00", 4),
                              make("d", "D", "X", "00:00:30.50")};
    Event event;
    event.distance = 50;
    event.stroke = "FREE";
    // b has an empty marker, which counts as none. The second reference to a must add nothing, so
    // "again" never shows, and the id "missing" belongs to no list and is passed over.
    event.timeStandardRefs = {{{"a", "мк"},
                               {"b", ""},
                               {"c", std::nullopt},
                               {"r", std::nullopt},
                               {"a", "again"},
                               {"missing", "x"},
                               {"d", std::nullopt}}};
    // b and d are equally fast: document order stays.
    EXPECT_EQ(summary(timeStandardsFor(meet, swimmer("F", "2010-01-01"), event, "30.50")), "Норматив 0:30.5+ D+ мк+");
    // The first answer is b, written as 0:30.5 in its list: the time comes out normalized, while
    // the name in the label above stays as written.
    EXPECT_EQ(timeStandardsFor(meet, swimmer("F", "2010-01-01"), event, "NT")[0].time, "00:00:30.50");
    // A man gets c in place of b. Its 29.00 is met exactly, and its empty code leads on to the
    // name.
    EXPECT_EQ(summary(timeStandardsFor(meet, swimmer("M", "2010-01-01"), event, "29.00")),
              "Норматив 00:00:29.00+ D+ мк+");
    // A gender that is neither F nor M fits only the lists for X: d at 30.50 is missed by 31.00,
    // and a at 31.00 is met exactly.
    EXPECT_EQ(summary(timeStandardsFor(meet, swimmer("N", "2010-01-01"), event, "31.00")), "D- мк+");
    // The relay count is part of the race, so the same references now lead to r alone, which the
    // individual event above passed over.
    event.relayCount = 4;
    EXPECT_EQ(summary(timeStandardsFor(meet, swimmer("F", "2010-01-01"), event, "27.99")), "R+");
    event.timeStandardRefs.reset();
    EXPECT_TRUE(timeStandardsFor(meet, swimmer("F", "2010-01-01"), event, "27.99").empty());
}

TEST(TimeStandardsFor, PreparedListsAnswerAsTheSingleQuestion) {
    const Meet meet = fixture("mytishchi-invite.lxf");
    // Prepared once and asked for every event and athlete below, where timeStandardsFor builds its
    // own from the meet for each question.
    const TimeStandards prepared(meet.timeStandardLists, meet.course);
    const ReckoningSettings settings = reckoningSettings(meet);
    // Each event is asked about a girl and a younger boy, so the two ways must also agree where
    // gender or age turns a list down. The strings compare order, labels and verdicts, not the
    // list ids or times.
    for (const char* id : {"1060", "1062", "1064", "2289"})
        for (const Athlete& athlete : {swimmer("F", "2012-05-06"), swimmer("M", "2015-01-01")}) {
            SCOPED_TRACE(id);
            const Event& event = eventOf(meet, id);
            EXPECT_EQ(summary(prepared.applicable(settings, athlete, event, "00:31.00")),
                      summary(timeStandardsFor(meet, athlete, event, "00:31.00")));
        }
}

}  // namespace
}  // namespace lenex
