#include "lenex/writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <zlib.h>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/json.hpp"
#include "lenex/reader.hpp"
#include "lenex/times.hpp"

namespace lenex {
namespace {

std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// An organiser's invitation with two clubs already in it, written the way meet programs write:
// CRLF line ends, " />" empty elements, entity references in attribute values.
const std::string kSource = crlf(R"(<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0" revisiondate="2024-12-02">
  <!-- prepared by the organiser -->
  <CONSTRUCTOR name="Meet Organiser" version="11.2">
    <CONTACT email="org@example.org" />
  </CONSTRUCTOR>
  <MEETS>
    <MEET name="Кубок города" city="Мытищи" course="SCM" nation="RUS" timing="AUTOMATIC">
      <AGEDATE value="2026-12-31" type="YEAR" />
      <POOL name="Бассейн &apos;Волна&apos; &amp; СК" lanemin="1" lanemax="6" />
      <FEES>
        <FEE type="ATHLETE" value="500" currency="RUB" />
      </FEES>
      <SESSIONS>
        <SESSION number="1" date="2026-03-14" daytime="10:00" sessionid="1">
          <EVENTS>
            <EVENT eventid="101" number="1" gender="M">
              <SWIMSTYLE distance="50" stroke="FREE" relaycount="1" />
              <AGEGROUPS>
                <AGEGROUP agegroupid="11" agemin="9" agemax="12" />
                <AGEGROUP agegroupid="12" agemin="13" agemax="-1" />
              </AGEGROUPS>
            </EVENT>
            <EVENT eventid="102" number="2" gender="F">
              <SWIMSTYLE distance="100" stroke="BREAST" relaycount="1" />
            </EVENT>
            <EVENT eventid="103" number="3">
              <SWIMSTYLE distance="50" stroke="FREE" relaycount="4" />
            </EVENT>
            <EVENT eventid="104" number="4" gender="A">
              <SWIMSTYLE distance="100" stroke="MEDLEY" relaycount="1" />
              <AGEGROUPS>
                <AGEGROUP agegroupid="41" agemin="-1" agemax="10" />
                <AGEGROUP agegroupid="42" agemin="11" agemax="-1" />
              </AGEGROUPS>
              <!-- times from the regional ranking -->
              <TIMESTANDARDREFS>
                <TIMESTANDARDREF timestandardlistid="3" />
              </TIMESTANDARDREFS>
            </EVENT>
          </EVENTS>
        </SESSION>
      </SESSIONS>
      <CLUBS>
        <CLUB name="Дельфин" clubid="7" code="DLF" nation="RUS" region="МОС" shortname="Дельф" type="CLUB">
          <CONTACT city="Мытищи" email="club@example.org" />
          <ATHLETES>
            <ATHLETE athleteid="5" firstname="Иван" lastname="Петров" gender="M" birthdate="2015-05-01" swrid="99">
              <ENTRIES>
                <ENTRY eventid="101" entrytime="00:00:35.10" agegroupid="11" entrycourse="LCM">
                  <MEETINFO date="2025-11-01" />
                </ENTRY>
              </ENTRIES>
              <RESULTS>
                <RESULT eventid="104" swimtime="00:01:30.00" />
              </RESULTS>
            </ATHLETE>
            <ATHLETE athleteid="12" firstname="Анна" lastname="Соколова" gender="F" birthdate="2011-02-03">
              <ENTRIES>
                <ENTRY eventid="104" entrytime="00:01:25.00" />
              </ENTRIES>
            </ATHLETE>
          </ATHLETES>
        </CLUB>
        <!-- a club without an id -->
        <CLUB name="Волна" region="МОС" swrid="4">
          <ATHLETES>
            <ATHLETE athleteid="30" firstname="Пётр" lastname="Орлов" gender="M" birthdate="2014" />
          </ATHLETES>
        </CLUB>
      </CLUBS>
    </MEET>
  </MEETS>
</LENEX>
)");

// The source without its declaration line, as the tree holds it.
std::string_view sourceBody(std::string_view source) { return source.substr(source.find("?>") + 4); }

constexpr std::string_view kDeclarationLine = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The text without its (first) CLUBS element.
std::string withoutClubs(std::string_view text) {
    auto from = text.find("<CLUBS");
    auto to = text.find("</CLUBS>");
    if (from == std::string_view::npos || to == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, from)) + std::string(text.substr(to + 8));
}

// The text between the first `open` and the next `close`, both included.
std::string between(std::string_view text, std::string_view open, std::string_view close) {
    auto from = text.find(open);
    if (from == std::string_view::npos) return {};
    auto to = text.find(close, from);
    if (to == std::string_view::npos) return {};
    return std::string(text.substr(from, to + close.size() - from));
}

Meet sourceMeet() { return readLenex(kSource, ReadMode::Entries); }

Athlete& athlete(Meet& meet, std::string_view lastName) {
    for (auto& club : meet.clubs)
        for (auto& a : club.athletes)
            if (a.lastName == lastName) return a;
    throw std::logic_error("no such athlete");
}

Entry entryOn(std::string eventId, std::string time = "NT") {
    Entry e;
    e.eventId = std::move(eventId);
    e.entryTime = std::move(time);
    return e;
}

Club clubNamed(std::string id, std::string name, std::vector<Athlete> athletes = {}) {
    Club c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.athletes = std::move(athletes);
    return c;
}

Athlete person(std::string id, std::string first, std::string last, std::string birth, std::string gender) {
    Athlete a;
    a.id = std::move(id);
    a.firstName = std::move(first);
    a.lastName = std::move(last);
    a.birthDate = std::move(birth);
    a.gender = std::move(gender);
    return a;
}

Event eventOf(std::string id, double distance, std::string stroke, std::string gender, std::string sessionId) {
    Event e;
    e.id = id;
    e.number = std::move(id);
    e.distance = distance;
    e.stroke = std::move(stroke);
    e.gender = std::move(gender);
    e.sessionId = std::move(sessionId);
    return e;
}

AgeGroup group(std::optional<std::string> id, std::optional<int> min, std::optional<int> max,
               std::optional<std::string> name = {}, std::optional<std::string> gender = {}) {
    AgeGroup g;
    g.id = std::move(id);
    g.minAge = min;
    g.maxAge = max;
    g.name = std::move(name);
    g.gender = std::move(gender);
    return g;
}

std::string outcome(const std::function<std::string()>& fn) {
    try {
        return fn();
    } catch (const LenexError& e) {
        return std::string("! ") + e.what();
    }
}

TEST(WriteLenex, UnchangedMeetKeepsTheSourceOutsideClubsByteForByte) {
    std::string out = writeLenex(sourceMeet());
    ASSERT_TRUE(out.starts_with(kDeclarationLine));
    std::string_view tree = std::string_view(out).substr(kDeclarationLine.size());
    EXPECT_EQ(withoutClubs(tree), withoutClubs(sourceBody(kSource)));
    EXPECT_EQ(out.find('\xEF'), std::string::npos);  // no byte-order mark
    for (std::string_view part :
         {"<!-- prepared by the organiser -->", "<AGEDATE value=\"2026-12-31\" type=\"YEAR\" />",
          "<POOL name=\"Бассейн &apos;Волна&apos; &amp; СК\" lanemin=\"1\" lanemax=\"6\" />"})
        EXPECT_NE(out.find(part), std::string::npos) << part;
    EXPECT_NE(out.find(between(kSource, "<SESSIONS>", "</SESSIONS>")), std::string::npos);
}

TEST(WriteLenex, ReadsBackAsTheSameMeet) {
    Meet meet = sourceMeet();
    Meet back = readLenex(writeLenex(meet), ReadMode::Entries);
    athlete(meet, "Соколова").entries[0].ageGroupId = "42";  // completed by the writer
    EXPECT_EQ(meetToJsonText(back), meetToJsonText(meet));

    // And again from what was written: the output is stable.
    std::string once = writeLenex(back);
    EXPECT_EQ(writeLenex(readLenex(once, ReadMode::Entries)), once);
}

// A source of more than a megabyte has its clubs printed in runs: joined, they are the one
// print of a smaller source, and a meet read from the output writes it again unchanged.
TEST(WriteLenex, LargeSourceWritesBackUnchanged) {
    Meet meet = sourceMeet();
    const Club dolphin = meet.clubs[0];
    meet.clubs.clear();
    for (int c = 0; c < 2000; ++c) {
        Club club = dolphin;
        club.name = "Дельфин " + std::to_string(c);
        for (std::size_t i = 0; i < club.athletes.size(); ++i)
            club.athletes[i].id = std::to_string(100 + c * 10 + static_cast<int>(i));
        meet.clubs.push_back(std::move(club));
    }
    const std::string once = writeLenex(meet);
    ASSERT_GT(once.size(), 1u << 20);
    const Meet back = readLenex(once, ReadMode::Entries);
    ASSERT_EQ(back.clubs.size(), meet.clubs.size());
    EXPECT_EQ(back.clubs.back().name, meet.clubs.back().name);
    EXPECT_EQ(writeLenex(back), once);
}

TEST(WriteLenex, RewritesClubsFromCopiesOfTheSourceClubs) {
    std::string out = writeLenex(sourceMeet());
    std::string clubs = between(out, "<CLUBS>", "</CLUBS>");
    // Non-CLUB children of CLUBS stay; the clubs follow them without white space.
    EXPECT_EQ(
        clubs,
        "<CLUBS>"
        "<!-- a club without an id -->"
        "<CLUB name=\"Дельфин\" clubid=\"7\" code=\"DLF\" nation=\"RUS\" region=\"МОС\" shortname=\"Дельф\" "
        "type=\"CLUB\">"
        "<CONTACT city=\"Мытищи\" email=\"club@example.org\"/>"
        "<ATHLETES>"
        "<ATHLETE athleteid=\"5\" firstname=\"Иван\" lastname=\"Петров\" gender=\"M\" birthdate=\"2015-05-01\" "
        "swrid=\"99\">"
        "<ENTRIES><ENTRY eventid=\"101\" entrytime=\"00:00:35.10\" agegroupid=\"11\" entrycourse=\"LCM\">"
        "<MEETINFO date=\"2025-11-01\"/></ENTRY></ENTRIES>"
        "<RESULTS><RESULT eventid=\"104\" swimtime=\"00:01:30.00\"/></RESULTS>"
        "</ATHLETE>"
        "<ATHLETE athleteid=\"12\" firstname=\"Анна\" lastname=\"Соколова\" gender=\"F\" birthdate=\"2011-02-03\">"
        "<ENTRIES><ENTRY eventid=\"104\" entrytime=\"00:01:25.00\" agegroupid=\"42\"/></ENTRIES>"
        "</ATHLETE>"
        "</ATHLETES>"
        "</CLUB>"
        "<CLUB name=\"Волна\" region=\"МОС\" swrid=\"4\">"
        "<ATHLETES><ATHLETE athleteid=\"30\" firstname=\"Пётр\" lastname=\"Орлов\" gender=\"M\" "
        "birthdate=\"2014-01-01\"/></ATHLETES>"
        "</CLUB>"
        "</CLUBS>");
}

TEST(WriteLenex, WritesOnlyTheClubsOfTheMeet) {
    Meet meet = sourceMeet();
    meet.clubs.erase(meet.clubs.begin());  // keep "source-club-1"
    std::string out = writeLenex(meet);
    EXPECT_EQ(out.find("Дельфин"), std::string::npos);
    EXPECT_NE(out.find("<CLUB name=\"Волна\" region=\"МОС\" swrid=\"4\">"), std::string::npos);
    EXPECT_EQ(withoutClubs(std::string_view(out).substr(kDeclarationLine.size())), withoutClubs(sourceBody(kSource)));
}

TEST(WriteLenex, ChangedClubAttributesKeepTheirPlaceAndNewOnesGoLast) {
    Meet meet = sourceMeet();
    Club& club = meet.clubs[0];
    club.name = "  Дельфин-2 ";
    club.shortName.reset();  // cleared: attribute removed
    club.city.reset();       // cleared: CONTACT kept without city
    club.code.reset();       // never set by editors: the document's code stays
    club.nation = "RUS";
    club.region = " МО ";
    Club& second = meet.clubs[1];
    second.shortName = "Вол";
    second.city = "Химки";
    std::string out = writeLenex(meet);
    EXPECT_NE(out.find("<CLUB name=\"Дельфин-2\" clubid=\"7\" code=\"DLF\" nation=\"RUS\" region=\"МО\" type=\"CLUB\">"
                       "<CONTACT email=\"club@example.org\"/><ATHLETES>"),
              std::string::npos);
    EXPECT_NE(out.find("<CLUB name=\"Волна\" region=\"МОС\" swrid=\"4\" shortname=\"Вол\">"
                       "<ATHLETES><ATHLETE athleteid=\"30\""),
              std::string::npos);
    // A missing CONTACT is created as the club's last child, after ATHLETES here.
    EXPECT_NE(out.find("</ATHLETES><CONTACT city=\"Химки\"/></CLUB>"), std::string::npos);
}

TEST(WriteLenex, NewClubsAndAthletes) {
    Meet meet = sourceMeet();
    Club made;
    made.id = "club-k3";
    made.name = "Новый клуб";
    made.city = "Москва";
    made.nation = "RUS";
    Athlete a;
    a.id = "ath-1";
    a.firstName = " Мария ";
    a.lastName = "Ким";
    a.namePrefix = "Сергеевна";
    a.gender = "F";
    a.birthDate = "2012-07-08";
    a.license = "  ";
    a.entries.push_back(entryOn("102", "1:02,5"));
    made.athletes.push_back(a);
    a.id = "ath-2";
    a.lastName = "Ли";
    a.entries.clear();
    made.athletes.push_back(a);
    meet.clubs.push_back(made);

    Club numbered;
    numbered.id = "815";
    numbered.name = "Клуб из базы";
    meet.clubs.push_back(numbered);

    std::string out = writeLenex(meet);
    // Source athletes are 5, 12 and 30: the new ones follow the largest.
    EXPECT_NE(out.find("<CLUB name=\"Новый клуб\" nation=\"RUS\"><CONTACT city=\"Москва\"/><ATHLETES>"
                       "<ATHLETE athleteid=\"31\" firstname=\"Мария\" lastname=\"Ким\" nameprefix=\"Сергеевна\" "
                       "gender=\"F\" birthdate=\"2012-07-08\"><ENTRIES>"
                       "<ENTRY eventid=\"102\" entrytime=\"00:01:02.50\"/></ENTRIES></ATHLETE>"
                       "<ATHLETE athleteid=\"32\" firstname=\"Мария\" lastname=\"Ли\" nameprefix=\"Сергеевна\" "
                       "gender=\"F\" birthdate=\"2012-07-08\"/>"
                       "</ATHLETES></CLUB>"
                       "<CLUB name=\"Клуб из базы\" clubid=\"815\"><ATHLETES/></CLUB></CLUBS>"),
              std::string::npos)
        << out;
}

TEST(WriteLenex, ModelOrderDecidesTheOrderOfClubsAthletesAndEntries) {
    Meet meet = sourceMeet();
    std::swap(meet.clubs[0], meet.clubs[1]);
    Club& dolphin = meet.clubs[1];
    std::swap(dolphin.athletes[0], dolphin.athletes[1]);
    Athlete& petrov = athlete(meet, "Петров");
    petrov.entries.insert(petrov.entries.begin(), entryOn("104", "1:31.00"));
    std::string clubs = between(writeLenex(meet), "<CLUBS>", "</CLUBS>");
    auto at = [&](std::string_view part) { return clubs.find(part); };
    EXPECT_TRUE(clubs.starts_with("<CLUBS><!-- a club without an id --><CLUB name=\"Волна\"")) << clubs;
    EXPECT_LT(at("name=\"Волна\""), at("name=\"Дельфин\""));
    EXPECT_LT(at("lastname=\"Соколова\""), at("lastname=\"Петров\""));
    EXPECT_NE(at("<ENTRIES><ENTRY eventid=\"104\" entrytime=\"00:01:31.00\" agegroupid=\"42\"/>"
                 "<ENTRY eventid=\"101\""),
              std::string::npos)
        << clubs;
    Meet back = readLenex(writeLenex(meet), ReadMode::Entries);
    EXPECT_EQ(back.clubs[1].athletes[1].entries.size(), 2u);
}

TEST(WriteLenex, SourceRecordUsedTwiceIsCopiedForEachUse) {
    std::string source = kSource;
    source.replace(source.find("athleteid=\"30\""), 14, "athleteid=\"A1\"");
    source.replace(
        source.find("birthdate=\"2014\" />"), 19,
        "birthdate=\"2014\"><RESULTS><RESULT eventid=\"101\" swimtime=\"00:00:40.00\" /></RESULTS></ATHLETE>");
    Meet meet = readLenex(source, ReadMode::Entries);
    Club wave = meet.clubs[1];
    ASSERT_EQ(wave.id, "source-club-1");
    wave.athletes.push_back(wave.athletes[0]);  // both match ATHLETE A1
    wave.athletes[1].firstName = "Павел";
    meet.clubs = {wave, wave};
    meet.clubs[1].name = "Волна-2";

    const std::string athlete =
        "gender=\"M\" birthdate=\"2014-01-01\"><RESULTS><RESULT eventid=\"101\" "
        "swimtime=\"00:00:40.00\"/></RESULTS></ATHLETE>";
    auto club = [&](const char* name, int first) {
        return "<CLUB name=\"" + std::string(name) + "\" region=\"МОС\" swrid=\"4\"><ATHLETES>" +
               "<ATHLETE athleteid=\"" + std::to_string(first) + "\" firstname=\"Пётр\" lastname=\"Орлов\" " + athlete +
               "<ATHLETE athleteid=\"" + std::to_string(first + 1) + "\" firstname=\"Павел\" lastname=\"Орлов\" " +
               athlete + "</ATHLETES></CLUB>";
    };
    EXPECT_EQ(between(writeLenex(meet), "<CLUBS>", "</CLUBS>"),
              "<CLUBS><!-- a club without an id -->" + club("Волна", 1) + club("Волна-2", 3) + "</CLUBS>");
}

TEST(WriteLenex, AthleteNumbering) {
    struct Case {
        std::vector<std::string> ids;
        std::vector<std::string> expected;  // or one failure sentence
    };
    const Case cases[] = {
        {{"5", "new-a", "12", "new-b"}, {"5", "13", "12", "14"}},
        {{"x", "y"}, {"1", "2"}},
        {{"007", "a", ""}, {"007", "8", "9"}},
        {{"99999999999999999999", "a"}, {"99999999999999999999", "100000000000000000000"}},
        {{"5", "a", "5"}, {"! Дублируется идентификатор спортсмена: 5"}},
    };
    for (const auto& c : cases) {
        Meet meet = sourceMeet();
        meet.clubs.resize(1);
        auto& athletes = meet.clubs[0].athletes;
        Athlete model = athletes[1];
        model.entries.clear();
        athletes.clear();
        for (const auto& id : c.ids) {
            model.id = id;
            athletes.push_back(model);
        }
        std::string out = outcome([&] { return writeLenex(meet); });
        std::vector<std::string> got;
        if (out.starts_with("! ")) {
            got.push_back(out);
        } else {
            Meet back = readLenex(out, ReadMode::Entries);
            for (const auto& a : back.clubs[0].athletes) got.push_back(a.id);
        }
        EXPECT_EQ(got, c.expected) << c.ids[0];
    }
}

TEST(WriteLenex, EntryRules) {
    struct Case {
        const char* name;
        std::function<void(Entry&)> change;
        std::string expected;  // the written ENTRY
    };
    const Case cases[] = {
        {"as read", [](Entry&) {},
         "<ENTRY eventid=\"101\" entrytime=\"00:00:35.10\" agegroupid=\"11\" entrycourse=\"LCM\"><MEETINFO "
         "date=\"2025-11-01\"/></ENTRY>"},
        {"mark X without time",
         [](Entry& e) {
             e.special = "X";
             e.entryTime = "NT";
         },
         "<ENTRY eventid=\"101\" entrytime=\"NT\" agegroupid=\"11\" entrycourse=\"LCM\" status=\"EXH\"><MEETINFO "
         "date=\"2025-11-01\"/></ENTRY>"},
        {"withdrawn", [](Entry& e) { e.status = "WDR"; },
         "<ENTRY eventid=\"101\" entrytime=\"00:00:35.10\" agegroupid=\"11\" entrycourse=\"LCM\" "
         "status=\"WDR\"><MEETINFO date=\"2025-11-01\"/></ENTRY>"},
        {"typed time", [](Entry& e) { e.entryTime = " 34,2 "; },
         "<ENTRY eventid=\"101\" entrytime=\"00:00:34.20\" agegroupid=\"11\" entrycourse=\"LCM\"><MEETINFO "
         "date=\"2025-11-01\"/></ENTRY>"},
        {"other group", [](Entry& e) { e.ageGroupId = "12"; },
         "<ENTRY eventid=\"101\" entrytime=\"00:00:35.10\" agegroupid=\"12\" entrycourse=\"LCM\"><MEETINFO "
         "date=\"2025-11-01\"/></ENTRY>"},
        // The source entry had a group: no completion, and the model's none removes it.
        {"group cleared", [](Entry& e) { e.ageGroupId.reset(); },
         "<ENTRY eventid=\"101\" entrytime=\"00:00:35.10\" entrycourse=\"LCM\"><MEETINFO "
         "date=\"2025-11-01\"/></ENTRY>"},
        {"course kept from the source", [](Entry& e) { e.entryCourse.reset(); },
         "<ENTRY eventid=\"101\" entrytime=\"00:00:35.10\" agegroupid=\"11\" entrycourse=\"LCM\"><MEETINFO "
         "date=\"2025-11-01\"/></ENTRY>"},
        {"course changed", [](Entry& e) { e.entryCourse = "SCM"; },
         "<ENTRY eventid=\"101\" entrytime=\"00:00:35.10\" agegroupid=\"11\" entrycourse=\"SCM\"><MEETINFO "
         "date=\"2025-11-01\"/></ENTRY>"},
        // Not in the source: a new ENTRY, completed with the group the athlete fits (the second).
        {"new entry", [](Entry& e) { e = entryOn("104", "1:30.00"); },
         "<ENTRY eventid=\"104\" entrytime=\"00:01:30.00\" agegroupid=\"42\"/>"},
    };
    for (const auto& c : cases) {
        Meet meet = sourceMeet();
        c.change(athlete(meet, "Петров").entries[0]);
        std::string out = writeLenex(meet);
        EXPECT_NE(out.find("<ENTRIES>" + c.expected + "</ENTRIES>"), std::string::npos) << c.name;
    }
}

TEST(WriteLenex, AthleteWithoutEntriesKeepsAnEmptyEntriesElement) {
    Meet meet = sourceMeet();
    athlete(meet, "Петров").entries.clear();
    std::string out = writeLenex(meet);
    EXPECT_NE(out.find("swrid=\"99\"><ENTRIES/><RESULTS>"), std::string::npos);
}

TEST(WriteLenex, MeetAttributes) {
    struct Case {
        const char* name;
        std::function<void(Meet&)> change;
        std::string expectedTag;
    };
    const Case cases[] = {
        {"unchanged", [](Meet&) {},
         "<MEET name=\"Кубок города\" city=\"Мытищи\" course=\"SCM\" nation=\"RUS\" timing=\"AUTOMATIC\">"},
        {"renamed and trimmed", [](Meet& m) { m.name = " Кубок & приз "; },
         "<MEET name=\"Кубок &amp; приз\" city=\"Мытищи\" course=\"SCM\" nation=\"RUS\" timing=\"AUTOMATIC\">"},
        {"no city, no course",
         [](Meet& m) {
             m.city = " ";
             m.course = "";
         },
         "<MEET name=\"Кубок города\" nation=\"RUS\" timing=\"AUTOMATIC\">"},
        {"course changed", [](Meet& m) { m.course = "LCM"; },
         "<MEET name=\"Кубок города\" city=\"Мытищи\" course=\"LCM\" nation=\"RUS\" timing=\"AUTOMATIC\">"},
    };
    for (const auto& c : cases) {
        Meet meet = sourceMeet();
        c.change(meet);
        std::string out = writeLenex(meet);
        EXPECT_EQ(between(out, "<MEET ", ">"), c.expectedTag) << c.name;
    }

    // A source MEET without course and city: course is left alone, city goes last.
    std::string source = kSource;
    source.replace(source.find(" course=\"SCM\""), 13, "");
    source.replace(source.find(" city=\"Мытищи\""), std::string_view(" city=\"Мытищи\"").size(), "");
    Meet meet = readLenex(source, ReadMode::Entries);
    meet.course = "LCM";
    meet.city = "Мытищи";
    EXPECT_EQ(between(writeLenex(meet), "<MEET ", ">"),
              "<MEET name=\"Кубок города\" nation=\"RUS\" timing=\"AUTOMATIC\" city=\"Мытищи\">");
}

TEST(WriteLenex, SourceShapesAroundClubs) {
    struct Case {
        const char* name;
        std::string meetInside;  // what follows SESSIONS inside MEET
        std::string closing;     // how MEET ends
        std::string expected;    // what follows SESSIONS in the output
    };
    const std::string club = "<CLUBS><CLUB name=\"К\"><ATHLETES/></CLUB></CLUBS>";
    const Case cases[] = {
        {"no CLUBS", "\r\n    <!-- end -->\r\n    ", "</MEET>", "\r\n    <!-- end -->\r\n    " + club + "</MEET>"},
        {"empty CLUBS", "<CLUBS />\r\n", "</MEET >", club + "\r\n</MEET >"},
        {"CLUBS with an end tag", "<CLUBS>\r\n</CLUBS>", "</MEET>", club + "</MEET>"},
        {"text and CDATA last", "<CLUBS>tail<CLUB name=\"Old\">x<![CDATA[</CLUB>]]></CLUB></CLUBS><X/>", "</MEET>",
         "<CLUBS>tail<CLUB name=\"К\"><ATHLETES/></CLUB></CLUBS><X/></MEET>"},
        {"comment last", "<CLUBS><CLUB name=\"Old\"/><!-- a > b --></CLUBS>", "</MEET>",
         "<CLUBS><!-- a > b --><CLUB name=\"К\"><ATHLETES/></CLUB></CLUBS></MEET>"},
    };
    for (const auto& c : cases) {
        const std::string head =
            "<LENEX version=\"3.0\"><MEETS><MEET name=\"M\"><SESSIONS><SESSION number=\"1\"><EVENTS>"
            "<EVENT eventid=\"1\" number=\"1\"><SWIMSTYLE distance=\"50\" stroke=\"FREE\" /></EVENT>"
            "</EVENTS></SESSION></SESSIONS>";
        const std::string tail = "</MEETS>\r\n<!-- after -->\r\n</LENEX>\r\n";
        Meet meet = readLenex(head + c.meetInside + c.closing + tail, ReadMode::Entries);
        meet.clubs = {clubNamed("club-1", "К")};
        EXPECT_EQ(writeLenex(meet), std::string(kDeclarationLine) + head + c.expected + tail) << c.name;
    }
}

TEST(WriteLenex, SourcePrologueIsReplacedByTheDeclarationLine) {
    const std::string body =
        "<LENEX><MEETS><MEET name=\"M\"><SESSIONS><SESSION number=\"1\"><EVENTS>"
        "<EVENT eventid=\"1\" number=\"1\"><SWIMSTYLE distance=\"50\" stroke=\"FREE\"/>"
        "</EVENT></EVENTS></SESSION></SESSIONS><CLUBS/></MEET></MEETS></LENEX>";
    for (std::string prologue : {"", "\xEF\xBB\xBF", "\xEF\xBB\xBF<?xml version='1.1' encoding=\"windows-1251\"?>\n\n",
                                 "<?XML  Version = \"1.0\" ?>", "<?xml version=\"1.0\"\tencoding=\"UTF-8\"?>\r\n"}) {
        Meet meet = readLenex(prologue + body, ReadMode::Entries);
        EXPECT_EQ(writeLenex(meet), std::string(kDeclarationLine) + body) << prologue;
    }
}

TEST(WriteLenex, FreshDocumentFromTheModel) {
    Meet meet;
    meet.name = " Тест ";
    meet.course = "LCM";
    meet.startDate = "2024-03-01";
    meet.sessions.resize(2);
    meet.sessions[0].id = "s1";
    meet.sessions[0].number = "1";
    meet.sessions[0].date = "2024";
    meet.sessions[0].startTime = "09:30";
    meet.sessions[1].id = "s2";
    meet.sessions[1].number = "2";
    meet.sessions[1].name = "Вечер";
    Event open = eventOf("1", 50, "FREE", "X", "s1");
    open.ageGroups = std::vector<AgeGroup>{group({}, 10, 12), group("g2", {}, {}, "Девушки", "F"), AgeGroup{}};
    Event relay = eventOf("2", 12.5, "FREE", "X", "s2");
    relay.relayCount = 4;
    Event lost = eventOf("3", 100, "BACK", "M", "none");
    meet.events = {open, relay, lost};
    Athlete a = person("a", "Ольга", "Ким", "2008-01-02", "F");
    a.entries = {entryOn("1")};
    meet.clubs = {clubNamed("c", "Клуб", {a})};
    meet.clubs[0].city = "Москва";

    const std::string expected =
        std::string(kDeclarationLine) +
        "<LENEX version=\"3.0\"><CONSTRUCTOR name=\"Marlindesk\" version=\"1.0\"><CONTACT email=\"" +
        std::string(kConstructorContactEmail) +
        "\"/></CONSTRUCTOR><MEETS><MEET name=\"Тест\" course=\"LCM\" nation=\"RUS\"><SESSIONS>"
        "<SESSION number=\"1\" date=\"2024-01-01\" daytime=\"09:30\"><EVENTS>"
        "<EVENT eventid=\"1\" number=\"1\" gender=\"A\"><SWIMSTYLE distance=\"50\" stroke=\"FREE\" relaycount=\"1\"/>"
        "<AGEGROUPS><AGEGROUP agegroupid=\"1\" agemin=\"10\" agemax=\"12\"/>"
        "<AGEGROUP agegroupid=\"g2\" agemin=\"-1\" agemax=\"-1\" name=\"Девушки\" gender=\"F\"/>"
        "<AGEGROUP agegroupid=\"3\" agemin=\"-1\" agemax=\"-1\"/></AGEGROUPS></EVENT></EVENTS></SESSION>"
        "<SESSION number=\"2\" name=\"Вечер\"><EVENTS><EVENT eventid=\"2\" number=\"2\" gender=\"X\">"
        "<SWIMSTYLE distance=\"12.5\" stroke=\"FREE\" relaycount=\"4\"/></EVENT></EVENTS></SESSION></SESSIONS>"
        "<CLUBS><CLUB name=\"Клуб\"><CONTACT city=\"Москва\"/><ATHLETES>"
        "<ATHLETE athleteid=\"1\" firstname=\"Ольга\" lastname=\"Ким\" gender=\"F\" birthdate=\"2008-01-02\">"
        "<ENTRIES><ENTRY eventid=\"1\" entrytime=\"NT\" agegroupid=\"g2\"/></ENTRIES></ATHLETE>"
        "</ATHLETES></CLUB></CLUBS></MEET></MEETS></LENEX>";
    EXPECT_EQ(writeLenex(meet), expected);

    Meet back = readLenex(expected, ReadMode::Entries);
    EXPECT_EQ(back.name, "Тест");
    EXPECT_EQ(back.sessions.size(), 2u);
    EXPECT_EQ(back.events.size(), 2u);
}

TEST(WriteLenex, Refusals) {
    struct Case {
        const char* name;
        std::function<void(Meet&)> change;
        std::string expected;
    };
    auto petrov = [](Meet& m) -> Athlete& { return athlete(m, "Петров"); };
    const Case cases[] = {
        {"no events", [](Meet& m) { m.events.clear(); }, "Нельзя экспортировать LENEX без сессий и дистанций."},
        {"no sessions",
         [](Meet& m) {
             m.sessions.clear();
             m.name = "";
         },
         "Нельзя экспортировать LENEX без сессий и дистанций."},
        {"source not LENEX",
         [](Meet& m) {
             m.sourceXml = "<ROOT/>";
             m.name = "";
         },
         "Это не LENEX: ожидается корневой элемент <LENEX>."},
        {"source with two meets", [](Meet& m) { m.sourceXml = "<LENEX><MEETS><MEET/><MEET/></MEETS></LENEX>"; },
         "Файл содержит несколько соревнований. Импортируйте LENEX с одним MEET."},
        {"fresh document, bad session date",
         [](Meet& m) {
             m.sourceXml.reset();
             m.sessions[0].date = "2026-02-30";
             m.name = "";
         },
         "Неверная дата сессии: 2026-02-30"},
        {"blank meet name",
         [](Meet& m) {
             m.name = " \t";
             m.clubs[0].name = "";
         },
         "Введите название соревнований."},
        {"repeated athlete id",
         [](Meet& m) {
             m.clubs[1].athletes[0].id = "5";
             m.clubs[0].name = "";
         },
         "Дублируется идентификатор спортсмена: 5"},
        {"blank club name", [](Meet& m) { m.clubs[1].name = " "; }, "У клуба не заполнено название."},
        {"first club decides",
         [=](Meet& m) {
             petrov(m).gender = "X";
             m.clubs[1].name = "";
         },
         "Неизвестный пол спортсмена Петров."},
        {"blank first name",
         [=](Meet& m) {
             petrov(m).firstName = " ";
             petrov(m).gender = "X";
         },
         "У спортсмена должны быть заполнены имя и фамилия."},
        {"bad birth date",
         [=](Meet& m) {
             petrov(m).birthDate = "2015-13-01";
             petrov(m).entries[0].eventId = "9";
         },
         "Неверная дата рождения спортсмена: 2015-13-01"},
        {"unknown event", [=](Meet& m) { petrov(m).entries[0].eventId = "999"; },
         "Заявка Петров: дистанция 999 отсутствует."},
        {"second entry for an event", [=](Meet& m) { petrov(m).entries.push_back(petrov(m).entries[0]); },
         "Дублируется заявка Петров на дистанцию 101."},
        {"relay",
         [=](Meet& m) {
             petrov(m).entries.push_back(entryOn("103"));
             petrov(m).entries.back().special = "H";
         },
         "Недопустимая заявка Петров Иван на дистанцию №3: Эстафеты заявляются отдельно."},
        {"other gender", [=](Meet& m) { petrov(m).entries.push_back(entryOn("102")); },
         "Недопустимая заявка Петров Иван на дистанцию №2: Дистанция для другого пола."},
        {"outside the age groups", [=](Meet& m) { petrov(m).birthDate = "2019-01-01"; },
         "Недопустимая заявка Петров Иван на дистанцию №1: Возраст или пол вне групп дистанции."},
        {"reckoning rule",
         [](Meet& m) { m.sourceXml->replace(m.sourceXml->find("type=\"YEAR\""), 11, "type=\"date\""); },
         "Способ расчёта возраста date требует отдельной проверки правил соревнований."},
        {"mark H",
         [=](Meet& m) {
             petrov(m).entries[0].special = "H";
             petrov(m).entries[0].entryTime = "x";
         },
         "Отметка H в заявке на дистанцию 101 не имеет утверждённого соответствия в LENEX 3.0. Уточните её "
         "значение перед экспортом."},
        {"mark typed as the time", [=](Meet& m) { petrov(m).entries[0].entryTime = "h"; },
         "Отметки X/H задаются отдельно от заявочного времени."},
        {"mark typed with spaces", [=](Meet& m) { petrov(m).entries[0].entryTime = " h "; },
         "Отметка H вводится отдельно от времени."},
        {"bad time",
         [=](Meet& m) {
             petrov(m).entries[0].entryTime = "1:60";
             petrov(m).entries[0].status = "DNS";
         },
         "Неверное заявочное время: 1:60"},
        {"unknown status", [=](Meet& m) { petrov(m).entries[0].status = "DNS"; }, "Неизвестный статус заявки: DNS"},
    };
    for (const auto& c : cases) {
        Meet meet = sourceMeet();
        c.change(meet);
        EXPECT_EQ(outcome([&] { return writeLenex(meet); }), "! " + c.expected) << c.name;
    }
}

// A meet without a source document: one session, one event open to all, one athlete entered.
Meet freshMeet() {
    Meet meet;
    meet.name = "Тест";
    meet.startDate = "2026-03-01";
    meet.sessions.resize(1);
    meet.sessions[0].id = "s1";
    meet.sessions[0].number = "1";
    meet.events = {eventOf("1", 50, "FREE", "X", "s1"), eventOf("2", 100, "BACK", "X", "s1")};
    Athlete a = person("a", "Ольга", "Ким", "2008-01-02", "F");
    a.entries = {entryOn("1", "1:02,5")};
    meet.clubs = {clubNamed("c", "Клуб", {a})};
    return meet;
}

// What the reader refuses, the writer refuses first, with the reader's sentence.
TEST(WriteLenex, RefusesWhatTheReaderWouldRefuse) {
    struct Case {
        const char* name;
        std::function<void(Meet&)> change;
        std::string expected;
    };
    auto ev = [](Meet& m) -> Event& { return m.events[1]; };
    auto source = [](Meet& m, std::string_view from, std::string_view to) {
        m.sourceXml->replace(m.sourceXml->find(from), from.size(), to);
    };
    const Case fresh[] = {
        {"empty event id", [=](Meet& m) { ev(m).id = " "; }, "Некорректный LENEX: дистанция — отсутствует eventid."},
        {"empty event number", [=](Meet& m) { ev(m).number = ""; },
         "Некорректный LENEX: дистанция 2 — отсутствует number."},
        {"empty stroke", [=](Meet& m) { ev(m).stroke = ""; }, "Некорректный LENEX: дистанция 2 — отсутствует stroke."},
        {"empty session number", [](Meet& m) { m.sessions[0].number = ""; },
         "Некорректный LENEX: сессия — отсутствует number."},
        {"relay count 0", [=](Meet& m) { ev(m).relayCount = 0; }, "Неверные параметры SWIMSTYLE для дистанции 2."},
        {"relay count -5", [=](Meet& m) { ev(m).relayCount = -5; }, "Неверные параметры SWIMSTYLE для дистанции 2."},
        {"distance 0", [=](Meet& m) { ev(m).distance = 0; }, "Неверные параметры SWIMSTYLE для дистанции 2."},
        {"unknown event gender", [=](Meet& m) { ev(m).gender = "Q"; }, "Неизвестный пол дистанции: Q"},
        {"repeated event id", [=](Meet& m) { ev(m).id = "1"; }, "Повторяющийся eventid=1."},
        {"repeated session",
         [](Meet& m) {
             m.sessions.push_back(m.sessions[0]);
             m.sessions[1].id = "s2";
         },
         "Повторяющийся идентификатор сессии: session-1"},
        {"entry on an event of no session", [](Meet& m) { m.events[0].sessionId = "none"; },
         "Заявка спортсмена Ким Ольга ссылается на отсутствующую дистанцию 1."},
        {"no event in any session",
         [](Meet& m) {
             for (Event& e : m.events) e.sessionId = "none";
         },
         "В LENEX нет сессий с дистанциями."},
        {"event ids equal once trimmed", [=](Meet& m) { ev(m).id = " 1"; }, "Повторяющийся eventid=1."},
    };
    const Case withSource[] = {
        {"source of another meet",
         [=](Meet& m) { source(m, "eventid=\"101\" number=\"1\"", "eventid=\"901\" number=\"1\""); },
         "Заявка спортсмена Петров Иван ссылается на отсутствующую дистанцию 101."},
        {"source without sessions",
         [=](Meet& m) {
             source(m, "<SESSIONS>", "<X>");
             source(m, "</SESSIONS>", "</X>");
         },
         "В LENEX отсутствует расписание SESSIONS."},
        {"source relay count 0", [=](Meet& m) { source(m, "relaycount=\"4\"", "relaycount=\"0\""); },
         "Неверные параметры SWIMSTYLE для дистанции 103."},
        {"source date", [=](Meet& m) { source(m, "date=\"2026-03-14\"", "date=\"2026-02-30\""); },
         "Неверная дата сессии 1: 2026-02-30"},
    };
    for (const Case& c : fresh) {
        Meet meet = freshMeet();
        ASSERT_NO_THROW(readLenex(writeLenex(meet), ReadMode::Entries));
        c.change(meet);
        EXPECT_EQ(outcome([&] { return writeLenex(meet); }), "! " + c.expected) << c.name;
    }
    for (const Case& c : withSource) {
        Meet meet = sourceMeet();
        c.change(meet);
        EXPECT_EQ(outcome([&] { return writeLenex(meet); }), "! " + c.expected) << c.name;
    }
}

// Over what the file intake accepts when the file is opened again.
TEST(WriteLenex, RefusesWhatTheIntakeWouldRefuse) {
    Meet meet = freshMeet();
    meet.clubs[0].athletes[0].license = std::string(kMaxDocumentBytes, 'a');
    EXPECT_EQ(outcome([&] { return writeLenex(meet); }).substr(0, 80), "! LENEX-файл слишком большой.");

    // Text that hardly compresses: a document under its limit, an archive over its own.
    std::string noise(kMaxArchiveBytes * 3 / 2, ' ');
    std::uint64_t state = 88172645463325252u;
    for (char& c : noise) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        c = static_cast<char>('!' + state % 90);
    }
    meet.clubs[0].athletes[0].license = noise;
    std::string document = writeLenex(meet);
    EXPECT_LT(document.size(), kMaxDocumentBytes);
    EXPECT_EQ(outcome([&] { return buildLxfArchive(meet); }).substr(0, 80), "! LENEX-файл слишком большой.");
}

TEST(WriteLenex, TextXmlCannotCarryIsRefusedNamingTheField) {
    struct Case {
        const char* name;
        std::function<void(Meet&, const std::string&)> put;
        std::string field;
    };
    auto kim = [](Meet& m) -> Athlete& { return m.clubs[0].athletes[0]; };
    const Case cases[] = {
        {"meet name", [](Meet& m, const std::string& t) { m.name = t; }, "названии соревнований"},
        {"meet city", [](Meet& m, const std::string& t) { m.city = t; }, "городе соревнований"},
        {"session name", [](Meet& m, const std::string& t) { m.sessions[0].name = t; }, "названии сессии"},
        {"event stroke", [](Meet& m, const std::string& t) { m.events[1].stroke = t; }, "стиле дистанции"},
        {"age group name",
         [](Meet& m, const std::string& t) { m.events[1].ageGroups = std::vector<AgeGroup>{group("g", 1, 99, t)}; },
         "названии возрастной группы"},
        {"club name", [](Meet& m, const std::string& t) { m.clubs[0].name = t; }, "названии клуба"},
        {"club city", [](Meet& m, const std::string& t) { m.clubs[0].city = t; }, "городе клуба"},
        {"club code", [](Meet& m, const std::string& t) { m.clubs[0].code = t; }, "коде клуба"},
        {"first name", [=](Meet& m, const std::string& t) { kim(m).firstName = t; }, "имени спортсмена"},
        {"last name", [=](Meet& m, const std::string& t) { kim(m).lastName = t; }, "фамилии спортсмена"},
        {"licence", [=](Meet& m, const std::string& t) { kim(m).license = t; }, "лицензии спортсмена"},
        {"entry course", [=](Meet& m, const std::string& t) { kim(m).entries[0].entryCourse = t; }, "бассейне заявки"},
    };
    const std::string bad[] = {
        std::string("Del\0fin", 7),
        "Del\x01"
        "fin",
        "Del\x0C"
        "fin",
        "Del\x1F",
        "Del\xEF\xBF\xBE"
        "fin",
        "Del\xEF\xBF\xBF",
        "Del\xFF"
        "fin",
        "Del\xED\xA0\x80"
        "fin",
        "Del\xD0",
    };
    for (const Case& c : cases)
        for (const std::string& text : bad) {
            Meet meet = freshMeet();
            c.put(meet, text);
            EXPECT_EQ(outcome([&] { return writeLenex(meet); }), "! Недопустимый символ в " + c.field + ".")
                << c.name << " " << testing::PrintToString(text);
        }

    // Tab, line feed and carriage return are characters XML carries; so are U+FFFD and the planes above.
    for (const Case& c : cases) {
        Meet meet = freshMeet();
        c.put(meet, "Дель\tфин\r\nЁж \xEF\xBF\xBD \xF0\x9F\x8F\x8A");
        std::string out = outcome([&] { return writeLenex(meet); });
        ASSERT_FALSE(out.starts_with("!")) << c.name << out;
        EXPECT_NO_THROW(readLenex(out, ReadMode::Entries)) << c.name;
    }

    // The source document's model text is checked too.
    Meet meet = sourceMeet();
    athlete(meet, "Петров").namePrefix = std::string("ван\0", 7);
    EXPECT_EQ(outcome([&] { return writeLenex(meet); }), "! Недопустимый символ в приставке к фамилии спортсмена.");
}

std::string unzipOnly(const std::string& path, unz_file_info64& info, std::string& name) {
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) return "! not a ZIP";
    std::string content;
    if (unzGoToFirstFile(zip) == UNZ_OK) {
        char buf[256];
        unzGetCurrentFileInfo64(zip, &info, buf, sizeof buf, nullptr, 0, nullptr, 0);
        name = buf;
        content.resize(info.uncompressed_size);
        unzOpenCurrentFile(zip);
        int n = unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
        if (n != static_cast<int>(content.size()) || unzCloseCurrentFile(zip) != UNZ_OK) content = "! damaged";
        if (unzGoToNextFile(zip) != UNZ_END_OF_LIST_OF_FILE) content = "! more than one entry";
    }
    unzClose(zip);
    return content;
}

std::string temporaryFile(const std::string& bytes) {
    auto path = std::filesystem::temp_directory_path() / ("writer_test_" + std::to_string(::getpid()) + ".lxf");
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(BuildLxfArchive, OneDeflatedEntryStampedWithTheLocalTime) {
    Meet meet = sourceMeet();
    std::string archive = buildLxfArchive(meet);
    std::time_t now = std::time(nullptr);
    std::string path = temporaryFile(archive);
    unz_file_info64 info{};
    std::string name;
    std::string content = unzipOnly(path, info, name);
    std::filesystem::remove(path);

    EXPECT_EQ(name, "entries.lef");
    EXPECT_EQ(content, writeLenex(meet));
    EXPECT_EQ(info.compression_method, static_cast<uLong>(Z_DEFLATED));

    // The same bytes as zlib's raw deflate at level 6.
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string raw(deflateBound(&z, content.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(content.data());
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(raw.data());
    z.avail_out = static_cast<uInt>(raw.size());
    deflate(&z, Z_FINISH);
    EXPECT_EQ(info.compressed_size, z.total_out);
    deflateEnd(&z);

    std::tm stamp{};
    stamp.tm_year = static_cast<int>(info.tmu_date.tm_year) - 1900;
    stamp.tm_mon = static_cast<int>(info.tmu_date.tm_mon);
    stamp.tm_mday = static_cast<int>(info.tmu_date.tm_mday);
    stamp.tm_hour = static_cast<int>(info.tmu_date.tm_hour);
    stamp.tm_min = static_cast<int>(info.tmu_date.tm_min);
    stamp.tm_sec = static_cast<int>(info.tmu_date.tm_sec);
    stamp.tm_isdst = -1;
    EXPECT_LE(std::abs(std::difftime(std::mktime(&stamp), now)), 4.0);
}

TEST(BuildLxfArchive, InnerName) {
    const std::pair<const char*, bool> cases[] = {
        {"entries.lef", true},  {"Club_2026-03.LEF", true}, {"x.Lef", true}, {"заявка.lef", false},
        {"entries.xml", false}, {"my entries.lef", false},  {".lef", true},  {"lef", false},
        {"a/b.lef", false},
    };
    for (auto [name, valid] : cases) {
        std::string got = outcome([&] { return buildLxfArchive(sourceMeet(), name); });
        if (valid)
            EXPECT_TRUE(got.starts_with("PK\x03\x04")) << name;
        else
            EXPECT_EQ(got, "! Внутренний файл архива должен иметь расширение .lef.") << name;
    }
    // The name is checked before the meet.
    EXPECT_EQ(outcome([] { return buildLxfArchive(Meet{}, "a.xml"); }),
              "! Внутренний файл архива должен иметь расширение .lef.");
    EXPECT_EQ(outcome([] { return buildLxfArchive(Meet{}); }), "! Нельзя экспортировать LENEX без сессий и дистанций.");
}

TEST(WriteLenex, RealInvitationKeepsEverythingOutsideClubs) {
    unz_file_info64 info{};
    std::string name;
    std::string source = unzipOnly(std::string(LENEX_FIXTURES) + "/mytishchi-invite.lxf", info, name);
    ASSERT_FALSE(source.starts_with("!"));
    Meet meet = readLenex(source, ReadMode::Entries);
    ASSERT_TRUE(meet.clubs.empty());

    Athlete a = person("a1", "Алиса", "Белова", "2013-04-05", "F");
    ReckoningSettings settings = reckoningSettings(meet);
    for (const Event& e : meet.events)
        if (checkEligibility(settings, a, e).eligible && a.entries.size() < 3)
            a.entries.push_back(entryOn(e.id, "1:10.5"));
    ASSERT_EQ(a.entries.size(), 3u);
    meet.clubs = {clubNamed("c1", "Клуб «Старт»", {a})};
    meet.clubs[0].city = "Мытищи";
    std::string out = writeLenex(meet);

    std::string_view body = std::string_view(source).substr(source.find("?>") + 2);
    while (body.front() == '\r' || body.front() == '\n') body.remove_prefix(1);
    ASSERT_TRUE(out.starts_with(kDeclarationLine));
    EXPECT_EQ(withoutClubs(std::string_view(out).substr(kDeclarationLine.size())), body);

    Meet back = readLenex(out, ReadMode::Entries);
    ASSERT_EQ(back.clubs.size(), 1u);
    EXPECT_EQ(back.clubs[0].athletes[0].entries.size(), a.entries.size());
    const Entry& first = back.clubs[0].athletes[0].entries[0];
    EXPECT_EQ(first.entryTime, "01:10.50");
    EXPECT_EQ(first.ageGroupId, checkEligibility(settings, a,
                                                 *std::find_if(meet.events.begin(), meet.events.end(),
                                                               [&](const Event& e) { return e.id == first.eventId; }))
                                    .ageGroupId);
}

}  // namespace
}  // namespace lenex
