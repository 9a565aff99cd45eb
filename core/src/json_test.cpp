/*
 * Checks the JSON reader and both writers, mostly against one sample draft. The draft is read and
 * written back for equality, then copies of it are edited to show which gaps are tolerated and
 * which exact message a wrong shape gives. The text writer is held to the library's dump of the
 * tree, first on meets opened from fixture files and then on values picked to be awkward. The
 * sample is shared and const, so a test that needs a change works on its own copy.
 */
#include "lenex/json.hpp"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"

namespace lenex {
namespace {

using nlohmann::json;

// A draft as the interface stores it: every field of the model once.
const json kDraft = json::parse(R"({
  "name": "Кубок города", "city": "Мытищи", "startDate": "2026-03-01", "endDate": "2026-03-02",
  "course": "SCM", "deadline": "2026-02-20", "maxEntriesAthlete": 4, "maxEntriesRelay": 2,
  "timeStandardLists": [
    {"id": "2851", "name": "Норматив КМС", "code": "КМС", "course": "SCM", "gender": "F",
     "type": "MINIMUM", "minAge": 9, "maxAge": 18,
     "standards": [{"distance": 50, "stroke": "FLY", "relayCount": 1, "time": "00:00:29.45"},
                   {"distance": 200, "stroke": "FREE", "time": "00:02:09.20"}]},
    {"id": "7", "name": "TR", "course": "LCM", "gender": "X", "type": "MAXIMUM", "standards": []}
  ],
  "sessions": [
    {"id": "1", "number": "1", "name": "Сессия 1", "date": "2026-03-01", "startTime": "10:00",
     "maxEntriesAthlete": 3, "maxEntriesRelay": 1},
    {"id": "session-2", "number": "2", "name": "", "date": ""}
  ],
  "events": [
    {"id": "11", "number": "1", "name": "50 м — Вольный стиль", "distance": 50, "stroke": "FREE",
     "gender": "X", "sessionId": "1", "maxEntries": 6,
     "ageGroups": [{"id": "101", "minAge": 9, "maxAge": 12, "name": "9–12", "gender": "A",
                    "calculate": "TOTAL"}, {}],
     "timeStandardRefs": [{"listId": "2851", "marker": "кмс"}, {"listId": "7"}]},
    {"id": "12", "number": "2", "name": "4 × 12.5 м — Брасс", "distance": 12.5, "stroke": "BREAST",
     "gender": "F", "sessionId": "session-2", "relayCount": 4}
  ],
  "clubs": [
    {"id": "source-club-0", "name": "Дельфин", "shortName": "Дельф", "city": "Мытищи",
     "region": "МОС", "nation": "RUS", "code": "DLF",
     "athletes": [
       {"id": "5", "firstName": "Анна", "lastName": "Иванова", "namePrefix": "Петровна",
        "birthDate": "2014-05-06", "gender": "F", "license": "II",
        "entries": [{"eventId": "11", "entryTime": "00:34.21", "special": "X", "status": "EXH",
                     "ageGroupId": "101", "entryCourse": "LCM"}],
        "swims": [{"meet": "Кубок", "city": "Мытищи", "start": "2025-03-01", "date": "2025-03-02",
                   "course": "SCM", "event": "11", "distance": 50, "stroke": "FREE",
                   "label": "50 м — Вольный стиль", "time": "00:35.10", "status": ""}],
        "teamId": "c0ffee-1"},
       {"id": "a-2", "firstName": "Б", "lastName": "В", "birthDate": "2013-01-01", "gender": "M",
        "entries": [{"eventId": "11", "entryTime": "NT"}], "swims": []},
       {"id": "a-3", "firstName": "Г", "lastName": "Д", "birthDate": "2013-01-01", "gender": "N",
        "entries": []}
     ],
     "relays": [
       {"number": 2, "name": "Дельфин-2", "gender": "X", "ageMin": 9, "ageMax": -1, "ageTotalMin": -1,
        "ageTotalMax": 60,
        "entries": [{"eventId": "12", "entryTime": "02:10.00", "status": "WDR", "ageGroupId": "7",
                     "entryCourse": "LCM",
                     "positions": [{"number": 1, "athleteId": "5"}, {"number": -1, "athleteId": "a-2"}]}]},
       {"number": 1, "gender": "F", "ageMin": -1, "ageMax": -1, "ageTotalMin": -1, "ageTotalMax": -1,
        "entries": []}
     ]}
  ]
})");

// Spot checks on the model come first, so that a field lost in both directions is not hidden by
// the comparison at the end.
TEST(MeetJson, ReadsEveryFieldAndWritesTheSameForm) {
    Meet meet = meetFromJson(kDraft);
    EXPECT_EQ(meet.city, "Мытищи");
    ASSERT_EQ(meet.events.size(), 2u);
    EXPECT_EQ(meet.events[1].distance, 12.5);
    EXPECT_EQ(meet.events[1].relayCount, 4);
    // The second event has no "ageGroups" key, which must stay different from an empty list.
    EXPECT_FALSE(meet.events[1].ageGroups);
    ASSERT_TRUE(meet.events[0].ageGroups);
    EXPECT_EQ((*meet.events[0].ageGroups)[0].maxAge, 12);
    // The second age group is {} in the draft: an object with no keys is valid and leaves its
    // bounds unset.
    EXPECT_FALSE((*meet.events[0].ageGroups)[1].minAge);
    const auto& athletes = meet.clubs.at(0).athletes;
    ASSERT_EQ(athletes.size(), 3u);
    EXPECT_EQ(athletes[0].entries.at(0).special, "X");
    EXPECT_EQ(athletes[0].swims->at(0).time, "00:35.10");
    // The second athlete has "swims": [] and the third has no such key. Both states must survive
    // reading, or the comparison with the draft below would fail.
    EXPECT_TRUE(athletes[1].swims && athletes[1].swims->empty());
    EXPECT_FALSE(athletes[2].swims);
    EXPECT_FALSE(athletes[2].namePrefix);

    EXPECT_EQ(toJson(meet), kDraft);
    // The comparison above cannot show this, because the library treats 50 and 50.0 as equal.
    EXPECT_TRUE(toJson(meet)["events"][0]["distance"].is_number_integer());
}

// Covers the two gaps that stay readable: a club without the "relays" key and a relay team without
// its age bounds.
TEST(MeetJson, DraftsWithoutRelayTeamsOrAgeBoundsStillLoad) {
    json draft = kDraft;
    draft["clubs"][0].erase("relays");
    Meet meet = meetFromJson(draft);
    EXPECT_FALSE(meet.clubs[0].relays);
    // The key must not come back as [] or null when the club is written again.
    EXPECT_FALSE(toJson(meet)["clubs"][0].contains("relays"));

    draft = kDraft;
    // In the draft this team has ageMin 9 and ageTotalMax 60, so a reader that kept or invented
    // other values would show up against the four -1 below.
    for (const char* bound : {"ageMin", "ageMax", "ageTotalMin", "ageTotalMax"})
        draft["clubs"][0]["relays"][0].erase(bound);
    const RelayTeam team = meetFromJson(draft).clubs[0].relays->at(0);
    EXPECT_EQ(std::vector<int>({team.ageMin, team.ageMax, team.ageTotalMin, team.ageTotalMax}),
              std::vector<int>({-1, -1, -1, -1}));
    // Here -1 is an ordinary number from the draft and not a default: a position without "number"
    // would be refused.
    EXPECT_EQ(team.entries.at(0).positions.at(1).number, -1);
}

// The one field where null is accepted. It does not come back as null: the key is dropped on
// writing, so this draft does not return in its original form.
TEST(MeetJson, SpecialNullReadsAsNoMark) {
    json draft = kDraft;
    draft["clubs"][0]["athletes"][0]["entries"][0]["special"] = nullptr;
    Meet meet = meetFromJson(draft);
    EXPECT_FALSE(meet.clubs[0].athletes[0].entries[0].special);
    EXPECT_FALSE(toJson(meet)["clubs"][0]["athletes"][0]["entries"][0].contains("special"));
}

TEST(MeetJson, SourceXmlTravelsBesideTheJson) {
    std::string source = "<LENEX/>";
    Meet meet = meetFromJsonText(kDraft.dump(), source);
    EXPECT_EQ(meet.sourceXml, source);
    // Looks for the key in the raw text, since the parsed comparison below would report a
    // difference without naming it.
    EXPECT_EQ(meetToJsonText(meet).find("sourceXml"), std::string::npos);
    EXPECT_EQ(json::parse(meetToJsonText(meet)), kDraft);
    // Without the second argument the meet has no source, even though the text is the same.
    EXPECT_FALSE(meetFromJsonText(kDraft.dump()).sourceXml);
}

// Each case makes one edit to a fresh draft and expects the complete message, so the wording and
// the path format are both fixed here. Indexes count from zero in the pointer and in the message
// alike: /sessions/1/startTime is reported as sessions[1].startTime.
TEST(MeetJson, WrongShapesAreRefusedWithThePlace) {
    struct ShapeCase {
        json::json_pointer where;
        json value;  // null removes the field
        std::string message;
    };
    const std::string p = "Некорректные данные заявки: ";
    // The cases pair missing required fields with present ones of the wrong type, at several
    // depths. Optional fields are not lenient about type: ageMin may be missing, but 9.5 is
    // refused. Some edits add a key the draft lacks, such as "teamId" of the third athlete,
    // because assigning through a pointer creates it.
    const ShapeCase cases[] = {
        {json::json_pointer("/name"), 5, p + "поле «name» должно быть строкой."},
        {json::json_pointer("/city"), nullptr, p + "нет поля «city»."},
        {json::json_pointer("/sessions"), json::object(), p + "поле «sessions» должно быть списком."},
        {json::json_pointer("/sessions/1/startTime"), 10, p + "поле «sessions[1].startTime» должно быть строкой."},
        {json::json_pointer("/events/0/distance"), "50",
         p + "поле «events[0].distance» должно быть положительным числом."},
        {json::json_pointer("/events/0/distance"), 0,
         p + "поле «events[0].distance» должно быть положительным числом."},
        {json::json_pointer("/events/1/relayCount"), 1.5, p + "поле «events[1].relayCount» должно быть целым числом."},
        {json::json_pointer("/events/0/ageGroups/0/minAge"), "9",
         p + "поле «events[0].ageGroups[0].minAge» должно быть целым числом."},
        {json::json_pointer("/events/0/ageGroups/1"), 3, p + "поле «events[0].ageGroups[1]» должно быть объектом."},
        {json::json_pointer("/clubs/0/athletes/0/entries/0/eventId"), nullptr,
         p + "нет поля «clubs[0].athletes[0].entries[0].eventId»."},
        {json::json_pointer("/clubs/0/athletes/0/entries/0/status"), json::array(),
         p + "поле «clubs[0].athletes[0].entries[0].status» должно быть строкой."},
        {json::json_pointer("/clubs/0/athletes/0/swims/0/distance"), nullptr,
         p + "нет поля «clubs[0].athletes[0].swims[0].distance»."},
        {json::json_pointer("/timeStandardLists/0/standards/1/time"), nullptr,
         p + "нет поля «timeStandardLists[0].standards[1].time»."},
        {json::json_pointer("/events/0/timeStandardRefs/0/listId"), 2851,
         p + "поле «events[0].timeStandardRefs[0].listId» должно быть строкой."},
        {json::json_pointer("/sessions/0/maxEntriesAthlete"), "3",
         p + "поле «sessions[0].maxEntriesAthlete» должно быть целым числом."},
        {json::json_pointer("/clubs/0/athletes/2/teamId"), false,
         p + "поле «clubs[0].athletes[2].teamId» должно быть строкой."},
        {json::json_pointer("/clubs/0/relays/0/number"), nullptr, p + "нет поля «clubs[0].relays[0].number»."},
        {json::json_pointer("/clubs/0/relays/0/ageMin"), 9.5,
         p + "поле «clubs[0].relays[0].ageMin» должно быть целым числом."},
        {json::json_pointer("/clubs/0/relays/1/gender"), nullptr, p + "нет поля «clubs[0].relays[1].gender»."},
        {json::json_pointer("/clubs/0/relays/0/entries/0/positions"), nullptr,
         p + "нет поля «clubs[0].relays[0].entries[0].positions»."},
        {json::json_pointer("/clubs/0/relays/0/entries/0/positions/1/number"), "-1",
         p + "поле «clubs[0].relays[0].entries[0].positions[1].number» должно быть целым числом."},
        {json::json_pointer("/clubs/0/relays/0/entries/0/positions/0/athleteId"), 5,
         p + "поле «clubs[0].relays[0].entries[0].positions[0].athleteId» должно быть строкой."},
    };
    for (const auto& c : cases) {
        // Copied inside the loop so that edits do not add up; otherwise an earlier fault could be
        // reported in place of the one under test.
        json draft = kDraft;
        // Removal goes through the parent: for /clubs/0/relays/0/number it takes the relay team
        // and erases "number". For /city the parent is the whole document. The last part is passed
        // as a text key, so a removal case must name an object's field and not an array index.
        if (c.value.is_null())
            draft[c.where.parent_pointer()].erase(c.where.back());
        else
            draft[c.where] = c.value;
        try {
            meetFromJson(draft);
            // Reached when nothing was thrown. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << c.where.to_string() << " accepted";
        } catch (const LenexError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// Failures before any field is looked at: text that does not parse, and valid JSON whose root is
// an array. Neither has a place to name, so the messages carry no path.
TEST(MeetJson, TextThatIsNotAMeetObject) {
    const std::pair<std::string, std::string> cases[] = {
        {"{", "Некорректные данные заявки: текст не является JSON."},
        {"[]", "Некорректные данные заявки: ожидается объект JSON."},
    };
    for (const auto& [text, message] : cases) {
        try {
            meetFromJsonText(text);
            ADD_FAILURE() << text << " accepted";
        } catch (const LenexError& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

// The first case has no reason, the second has neither age nor group. The comparison also fixes
// "eligible" as a real boolean, since the library does not count true and 1 as equal.
TEST(EligibilityJson, LeavesOutAbsentFields) {
    EXPECT_EQ(toJson(Eligibility{true, 12, "g2", std::nullopt}),
              json::parse(R"({"eligible": true, "age": 12, "ageGroupId": "g2"})"));
    EXPECT_EQ(toJson(Eligibility{false, std::nullopt, std::nullopt, "Дистанция для другого пола."}),
              json::parse(R"({"eligible": false, "reason": "Дистанция для другого пола."})"));
}

// Uses the parts on their own, outside a meet. Both samples carry nested lists, so the round trip
// also passes through entries, swims, age groups and time standard references.
TEST(AthleteAndEventJson, ReadBackWhatTheyWrite) {
    const json& athlete = kDraft["clubs"][0]["athletes"][0];
    EXPECT_EQ(toJson(athleteFromJson(athlete)), athlete);
    const json& event = kDraft["events"][0];
    EXPECT_EQ(toJson(eventFromJson(event)), event);
}

// What the text writer must equal: the library's dump of the tree.
std::string dumped(const Meet& meet) { return toJson(meet).dump(-1, ' ', false, json::error_handler_t::replace); }

TEST(MeetJsonText, EqualsTheTreeDumpForEveryFixtureThatReads) {
    struct Case {
        const char* file;
        ReadMode mode;
    };
    const Case cases[] = {
        {"example-entries.lxf", ReadMode::Results},  {"example-startlist.lxf", ReadMode::Results},
        {"example-results.lxf", ReadMode::Entries},  {"example-results.lxf", ReadMode::Results},
        {"example-results.lxf", ReadMode::Auto},     {"mytishchi-invite.lxf", ReadMode::Entries},
        {"mytishchi-invite.lxf", ReadMode::Results}, {"mytishchi-invite.lxf", ReadMode::Auto},
    };
    for (const Case& c : cases) {
        // Adds the file name to a failure message, as the comparison alone would show two long
        // texts.
        SCOPED_TRACE(c.file);
        Meet meet = openLenexFile(std::filesystem::path(LENEX_FIXTURES) / c.file, c.mode);
        // Compares strings and not parsed trees, so key order, number form and escapes count too.
        EXPECT_EQ(meetToJsonText(meet), dumped(meet));
    }
}

TEST(MeetJsonText, EqualsTheTreeDumpForEveryFieldAndAwkwardText) {
    Meet meet = meetFromJson(kDraft);
    // The unchanged draft first, so that a failure here points to a plain field and not to the odd
    // values below.
    EXPECT_EQ(meetToJsonText(meet), dumped(meet));

    // Escapes, control characters, DEL, text that is not UTF-8, and numbers that are not whole.
    meet.name = "«Кубок» \"1\" \\ /\b\f\n\r\t\x01\x1f\x7f конец";
    // The length is given because a string built from the bare literal would stop at the zero byte
    // and lose "in".
    meet.city = std::string("nul\0in", 6);
    // Several kinds of invalid UTF-8 with readable text between them. This sends the text writer
    // into its library fallback, so the replacement characters have to match as well.
    meet.course = "\xff\xfe bad \xd0 cut \xe2\x82 \xed\xa0\x80 \xf4\x90\x80\x80 ok";
    // The distances cover the branches of number(): 0.1 is fractional, 1e300 is whole but beyond
    // the integer limit, and -0.0 becomes the integer 0.
    meet.events[0].distance = 0.1;
    meet.events[1].distance = 1e300;
    meet.clubs[0].athletes[0].swims->at(0).distance = -0.0;
    // The copy keeps the -0.0 case in the first swim while the second takes NaN. Passing an
    // element of the same vector to push_back is allowed by the standard, even if the storage
    // moves.
    meet.clubs[0].athletes[0].swims->push_back(meet.clubs[0].athletes[0].swims->at(0));
    // NaN is written as null by both. Comparing texts matters here, because NaN is not equal to
    // itself; the reader would refuse such a distance.
    meet.clubs[0].athletes[0].swims->back().distance = std::nan("");
    (*meet.events[0].ageGroups)[0].maxAge = -1;
    // A second club, so that a comma between clubs is needed, with an empty name and no optional
    // field set. The values go by position, so a new member in the middle of Club would shift
    // them.
    meet.clubs.push_back(
        Club{"c2", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt});
    EXPECT_EQ(meetToJsonText(meet), dumped(meet));

    // A meet as it is made by default, before anything is filled in.
    EXPECT_EQ(meetToJsonText(Meet{}), dumped(Meet{}));
}

}  // namespace
}  // namespace lenex
