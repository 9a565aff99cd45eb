/*
 * Checks entry times, typed digits, dates, reckoning settings, ages and eligibility, mostly
 * through tables of inputs and expected results. Where a call may fail, the outcome helper turns
 * the failure into text, so one table holds both good and bad input and the messages are compared
 * word for word. Small builders make the athletes, events and XML, leaving each case to state only
 * what matters to it. The eligibility table is run twice, against the model and against the packed
 * rules, to hold the two to the same answers.
 */
#include "lenex/times.hpp"

#include <gtest/gtest.h>

#include "lenex/error.hpp"

namespace lenex {
namespace {

struct Case {
    std::string input;
    std::string expected;  // the result, or the failure's sentence
};

// The "! " in front keeps a failure from passing for a result with the same text. Only LenexError
// is caught; any other exception fails the test.
template <class Fn>
std::string outcome(Fn&& fn) {
    try {
        return fn();
    } catch (const LenexError& e) {
        return std::string("! ") + e.what();
    }
}

// The table has to cover both ways through normalizeEntryTime. Inputs such as "03:25.41" and
// "99:59:59.99" take the short way for common forms, "34,21" and "5999:59.99" the general parse.
// "00:00:60.00" and "00:00.00" have the common shape but must still end in the general parse's
// message.
TEST(NormalizeEntryTime, GivesCanonicalFormOrFailure) {
    // The last row shows that a failure quotes the input as given, blanks and comma included. The
    // limits come in pairs: 5999 minutes pass and 6000 fail, 99 hours pass and 100 fail.
    const Case cases[] = {
        {"34,21", "00:00:34.21"},
        {"1:02.3", "00:01:02.30"},
        {"90:00", "01:30:00.00"},
        {"5999:59.99", "99:59:59.99"},
        {"1:2:3", "01:02:03.00"},
        {"1,5", "00:00:01.50"},
        {" 59.9 ", "00:00:59.90"},
        {"99:59:59.99", "99:59:59.99"},
        {"00:00:00.01", "00:00:00.01"},
        {"00:00:00.00", "! Заявочное время должно быть больше нуля: 00:00:00.00"},
        {"00:60:00.00", "! Неверное заявочное время: 00:60:00.00"},
        {"00:00:60.00", "! Неверное заявочное время: 00:00:60.00"},
        {"00:0a:00.00", "! Неверное заявочное время: 00:0a:00.00"},
        {"03:25.41", "00:03:25.41"},
        {"99:59.99", "01:39:59.99"},
        {"00:00.00", "! Заявочное время должно быть больше нуля: 00:00.00"},
        {"01:60.00", "! Неверное заявочное время: 01:60.00"},
        {"", "NT"},
        {"  ", "NT"},
        {"nt", "NT"},
        {"Nt", "NT"},
        {"x", "! Отметка X вводится отдельно от времени."},
        {" H ", "! Отметка H вводится отдельно от времени."},
        {"60", "! Неверное заявочное время: 60"},
        {"1:60", "! Неверное заявочное время: 1:60"},
        {"1:60:00", "! Неверное заявочное время: 1:60:00"},
        {"6000:00", "! Неверное заявочное время: 6000:00"},
        {"100:00:00", "! Неверное заявочное время: 100:00:00"},
        {"12345:00", "! Неверное заявочное время: 12345:00"},
        {"a:00.0", "! Неверное заявочное время: a:00.0"},
        {"12.345", "! Неверное заявочное время: 12.345. Пример: 01:23.45"},
        {"1:2:3:4", "! Неверное заявочное время: 1:2:3:4. Пример: 01:23.45"},
        {"1:", "! Неверное заявочное время: 1:. Пример: 01:23.45"},
        {"12.", "! Неверное заявочное время: 12.. Пример: 01:23.45"},
        {"1,2,3", "! Неверное заявочное время: 1,2,3. Пример: 01:23.45"},
        {"abc", "! Неверное заявочное время: abc. Пример: 01:23.45"},
        {"0:00.00", "! Заявочное время должно быть больше нуля: 0:00.00"},
        {" 0,0 ", "! Заявочное время должно быть больше нуля:  0,0 "},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome([&] { return normalizeEntryTime(c.input); }), c.expected) << c.input;
}

// Minutes are padded to two digits but not cut at two: 1 h 5 min gives 65 and 1 h 40 min gives
// 100. Failures pass through with the parser's message.
TEST(ToMinutesForm, CountsHoursIntoMinutes) {
    const Case cases[] = {
        {"1:02.3", "01:02.30"},
        {"34.21", "00:34.21"},
        {"01:05:00.00", "65:00.00"},
        {"00:00:34.21", "00:34.21"},
        {"01:40:00.00", "100:00.00"},
        {" nt ", "NT"},
        {"", "NT"},
        {"1:60", "! Неверное заявочное время: 1:60"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome([&] { return toMinutesForm(c.input); }), c.expected) << c.input;
}

// Leading zeros go from the minutes only, so "0:05.1" comes out as "05.10". The lower-case "n" is
// a case of its own, since the parser does not take it for "NT".
TEST(ToDisplayTime, DropsLeadingZerosAndKeepsInvalidText) {
    const Case cases[] = {
        {"34.21", "34.21"},  {"1:02.3", "1:02.30"},
        {"0:05.1", "05.10"}, {"01:05:00.00", "65:00.00"},
        {"abc", "abc"},      {"x", "x"},
        {"n", "NT"},         {"NT", "NT"},
        {"", "NT"},
    };
    // Called without the outcome helper because text that does not parse is returned and not
    // thrown; a LenexError here would fail the test.
    for (const auto& c : cases) EXPECT_EQ(toDisplayTime(c.input), c.expected) << c.input;
}

// Covers the choice between minutes first and seconds first for three and four digits. At 100 m
// "3421" is 3:42.1, but "5834" would put 83 in the seconds and so becomes 58.34. "6834" stays
// minutes first, as seconds first would give 68 and be no better. Five digits and more are split
// from the right whatever the distance, and the ninth digit is dropped.
TEST(FormatTypedDigits, SecondsFirstFor50MetresAndWhereMinutesFirstGivesSixtySeconds) {
    // The distance belongs to the case because the same digits read differently by it: "3421" is
    // 34.21 at 50 m and 3:42.1 at 100 m.
    struct DigitsCase {
        std::string digits;
        double distance;
        std::string expected;
    };
    const DigitsCase cases[] = {
        {"", 100, ""},
        {"3", 50, "3"},
        {"34", 100, "34"},
        {"342", 50, "34.2"},
        {"3421", 50, "34.21"},
        {"102", 100, "1:02"},
        {"1023", 100, "1:02.3"},
        {"3421", 100, "3:42.1"},
        {"5834", 100, "58.34"},
        {"583", 200, "58.3"},
        {"1053", 100, "1:05.3"},
        {"1599", 100, "1:59.9"},
        {"6000", 100, "6:00.0"},
        {"6834", 100, "6:83.4"},
        {"58340", 100, "5:83.40"},
        {"10230", 50, "1:02.30"},
        {"12345678", 100, "1234:56.78"},
        {"123456789", 100, "1234:56.78"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTypedDigits(c.digits, c.distance), c.expected) << c.digits << " " << c.distance;
}

// The leap year rule is tried on each branch: 2024 divides by 4, 1900 by 100 only, 2000 by 400.
// Months 00 and 13 guard the index into the table of days. A date with a time part fails here, as
// only readDate accepts one.
TEST(CheckDate, AcceptsRealDatesAndBareYears) {
    const Case cases[] = {
        {"2024-02-29", "2024-02-29"},
        {"2000-02-29", "2000-02-29"},
        {"2024", "2024-01-01"},
        {"2023-12-31", "2023-12-31"},
        {"2023-02-29", "! Неверная дата рождения: 2023-02-29"},
        {"1900-02-29", "! Неверная дата рождения: 1900-02-29"},
        {"2023-04-31", "! Неверная дата рождения: 2023-04-31"},
        {"2023-13-01", "! Неверная дата рождения: 2023-13-01"},
        {"2023-00-10", "! Неверная дата рождения: 2023-00-10"},
        {"24-01-01", "! Неверная дата рождения: 24-01-01"},
        {"2024-1-01", "! Неверная дата рождения: 2024-1-01"},
        {"2024-01-01T00", "! Неверная дата рождения: 2024-01-01T00"},
        {"", "! Неверная дата рождения: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome([&] { return checkDate(c.input, "рождения"); }), c.expected) << c.input;
}

// The argument goes straight inside the MEET element, so an empty string gives a meet without an
// AGEDATE.
std::string lenexWithAgeDate(const std::string& ageDate) {
    return "<LENEX version=\"3.0\"><MEETS><MEET name=\"M\">" + ageDate + "<SESSIONS/></MEET></MEETS></LENEX>";
}

// Each attribute falls back separately: without a type it is "YEAR", without a value the start
// date passed in. A type the age check does not support, such as "CAN.FNQ", is still returned as
// read, since refusing it is left to that check.
TEST(ReckoningSettings, ReadsAgeDateOfTheSourceDocument) {
    struct SettingsCase {
        // Absent means a meet that has no source document, which is not the same as a source
        // without an AGEDATE, though both give the defaults.
        std::optional<std::string> source;
        std::string type, date;
    };
    const SettingsCase cases[] = {
        {std::nullopt, "YEAR", "2026-03-01"},
        {lenexWithAgeDate(""), "YEAR", "2026-03-01"},
        {lenexWithAgeDate("<AGEDATE type=\"DATE\" value=\"2026-12-19\"/>"), "DATE", "2026-12-19"},
        {lenexWithAgeDate("<AGEDATE value=\"2026-12-31\"/>"), "YEAR", "2026-12-31"},
        {lenexWithAgeDate("<AGEDATE type=\"CAN.FNQ\"/>"), "CAN.FNQ", "2026-03-01"},
    };
    for (const auto& c : cases) {
        ReckoningSettings s = reckoningSettings(c.source, "2026-03-01");
        EXPECT_EQ(s.type, c.type) << c.source.value_or("none");
        EXPECT_EQ(s.date, c.date) << c.source.value_or("none");
    }
    // A source that is present but holds no LENEX meet must fail and not fall back to the
    // defaults.
    EXPECT_THROW(reckoningSettings(std::optional<std::string>("<a/>"), ""), LenexError);
}

// The tests vary only the birth date and the gender; the other fields are filled in and do not
// bear on the results.
Athlete athlete(const std::string& birthDate, const std::string& gender = "M") {
    Athlete a;
    a.id = std::string("1");  // a temporary: mingw's GCC 12 sees a false overlap in assign("1")
    a.firstName = "Иван";
    a.lastName = "Петров";
    a.birthDate = birthDate;
    a.gender = gender;
    return a;
}

// Beyond the arithmetic, the table pins the order of the checks. The lower-case "date" is an
// unsupported type, so rows that use it show what is answered before the type is reached: a
// missing or bad birth date, then an empty or bad reckoning date. Only with both dates good does
// the type itself fail.
TEST(AgeOnReckoningDate, ReckonsByYearOrDateInCheckOrder) {
    struct AgeCase {
        ReckoningSettings settings;
        std::string birthDate;
        std::string expected;  // the age, empty for none, or the failure
    };
    const AgeCase cases[] = {
        {{"YEAR", "2026-12-19"}, "2014-12-31", "12"},
        {{"DATE", "2026-12-19"}, "2014-12-31", "11"},
        {{"DATE", "2026-12-19"}, "2014-12-19", "12"},  // a birthday on the day counts
        {{"DATE", "2026-12-19"}, "2014-11-30", "12"},
        {{"DATE", "2026"}, "2014-01-01", "12"},
        {{"YEAR", "2026-01-01"}, "2014", "12"},
        {{"YEAR", ""}, "2014-01-01", ""},
        {{"date", "2026-12-19"}, "", ""},
        {{"date", "19.12.2026"}, "2014-02-30", "! Неверная дата рождения: 2014-02-30"},
        {{"date", ""}, "2014-01-01", ""},
        {{"date", "19.12.2026"}, "2014-01-01", "! Неверная дата расчёта возраста: 19.12.2026"},
        {{"date", "2026-12-19"},
         "2014-01-01",
         "! Способ расчёта возраста date требует отдельной проверки правил соревнований."},
    };
    for (const auto& c : cases) {
        std::string got = outcome([&] {
            auto age = ageOnReckoningDate(c.settings, athlete(c.birthDate));
            // No age becomes an empty string, which cannot be mistaken for an age of 0.
            return age ? std::to_string(*age) : std::string();
        });
        EXPECT_EQ(got, c.expected) << c.settings.type << " " << c.settings.date << " " << c.birthDate;
    }
}

// Shows that the overload taking a meet reads the settings from its source each time: the same
// meet is given a new source between the calls and must answer by the new one.
TEST(AgeOnReckoningDate, MeetOverloadReadsTheSource) {
    Meet meet;
    meet.startDate = "2026-03-01";
    meet.sourceXml = lenexWithAgeDate("<AGEDATE type=\"date\" value=\"2026-12-19\"/>");
    try {
        ageOnReckoningDate(meet, athlete("2014-01-01"));
        // Ends the test if the call returns; without it a missing exception would go unnoticed.
        FAIL() << "lower-case type accepted";
    } catch (const LenexError& e) {
        EXPECT_STREQ(e.what(), "Способ расчёта возраста date требует отдельной проверки правил соревнований.");
    }
    meet.sourceXml = lenexWithAgeDate("<AGEDATE type=\"DATE\" value=\"2026-12-19\"/>");
    EXPECT_EQ(ageOnReckoningDate(meet, athlete("2014-12-31")), 11);
    // Without a source the start date 2026-03-01 is reckoned by year, so 2026 - 2014 gives 12
    // where the "DATE" settings gave 11.
    meet.sourceXml.reset();
    EXPECT_EQ(ageOnReckoningDate(meet, athlete("2014-12-31")), 12);
}

// For `groups`, {} means no list at all, while std::vector<AgeGroup>{} is a list that is present
// and empty; the cases use both.
Event event(const std::string& gender, const std::optional<std::vector<AgeGroup>>& groups = std::nullopt,
            std::optional<int> relayCount = std::nullopt) {
    Event e;
    e.id = "7";
    e.distance = 100;
    e.stroke = "FREE";
    e.gender = gender;
    e.ageGroups = groups;
    e.relayCount = relayCount;
    return e;
}

TEST(CheckEligibility, ChecksInOrder) {
    const ReckoningSettings year2026{"YEAR", "2026-06-01"};  // an athlete born 2007 is 19
    // The groups meet without overlapping, 9 to 18 and 19 upwards, so births in 2008 and 2007 fall
    // on either side of the border in 2026.
    const std::vector<AgeGroup> juniorsAndSeniors = {
        {"g1", 9, 18, "9–18", std::nullopt, {}},
        {"g2", 19, std::nullopt, "19 и старше", std::nullopt, {}},
    };
    struct EligibilityCase {
        const char* what;
        ReckoningSettings settings;
        Athlete athlete;
        Event event;
        // Filled in the order eligible, age, group id, reason. The age is expected only where the
        // relay and gender checks have passed, so a refusal by group still carries it.
        Eligibility expected;
    };
    // In the first row everything is wrong at once, with no birth date, another gender and no
    // reckoning date, so the relay reason proves that check comes first. In the row with groups
    // "m", "e" and "a" the first does not fit a woman and the second does, so "a" is not reached.
    const EligibilityCase cases[] = {
        {"relay first",
         {"YEAR", ""},
         athlete("", "F"),
         event("M", {}, 4),
         {false, std::nullopt, std::nullopt, "Эстафеты заявляются отдельно."}},
        {"relay count 1 is individual",
         year2026,
         athlete("2007-05-05"),
         event("M", {}, 1),
         {true, 19, std::nullopt, std::nullopt}},
        {"other gender",
         year2026,
         athlete("2007-05-05", "F"),
         event("M"),
         {false, std::nullopt, std::nullopt, "Дистанция для другого пола."}},
        {"gender N on a men's event",
         year2026,
         athlete("2007-05-05", "N"),
         event("M"),
         {false, std::nullopt, std::nullopt, "Дистанция для другого пола."}},
        {"gender N on an open event",
         year2026,
         athlete("2007-05-05", "N"),
         event("X"),
         {true, 19, std::nullopt, std::nullopt}},
        {"no birth date",
         year2026,
         athlete(""),
         event("X"),
         {false, std::nullopt, std::nullopt, "Не указана дата рождения."}},
        {"meet without dates",
         {"YEAR", ""},
         athlete("2007-05-05"),
         event("X"),
         {false, std::nullopt, std::nullopt, "Не указана дата рождения."}},
        {"empty group list",
         year2026,
         athlete("2007-05-05"),
         event("M", std::vector<AgeGroup>{}),
         {true, 19, std::nullopt, std::nullopt}},
        {"second group fits",
         year2026,
         athlete("2007-05-05"),
         event("M", juniorsAndSeniors),
         {true, 19, "g2", std::nullopt}},
        {"at a group's maximum age",
         year2026,
         athlete("2008-05-05"),
         event("M", juniorsAndSeniors),
         {true, 18, "g1", std::nullopt}},
        {"first group wins",
         year2026,
         athlete("2010-05-05"),
         event("M", std::vector<AgeGroup>{{"a", std::nullopt, 20, {}, {}, {}}, {"b", 10, 20, {}, {}, {}}}),
         {true, 16, "a", std::nullopt}},
        {"too young",
         year2026,
         athlete("2020-01-01"),
         event("M", juniorsAndSeniors),
         {false, 6, std::nullopt, "Возраст или пол вне групп дистанции."}},
        {"group without id",
         year2026,
         athlete("2010-05-05"),
         event("M", std::vector<AgeGroup>{{std::nullopt, 10, 20, {}, {}, {}}}),
         {true, 16, std::nullopt, std::nullopt}},
        {"group gender X admits no one",
         year2026,
         athlete("2010-05-05"),
         event("X", std::vector<AgeGroup>{{"x", {}, {}, {}, "X", {}}}),
         {false, 16, std::nullopt, "Возраст или пол вне групп дистанции."}},
        {"group gender A and empty admit all",
         year2026,
         athlete("2010-05-05", "F"),
         event(
             "X",
             std::vector<AgeGroup>{{"m", {}, {}, {}, "M", {}}, {"e", {}, {}, {}, "", {}}, {"a", {}, {}, {}, "A", {}}}),
         {true, 16, "e", std::nullopt}},
        {"group of own gender",
         year2026,
         athlete("2010-05-05", "F"),
         event("X", std::vector<AgeGroup>{{"m", {}, {}, {}, "M", {}}, {"f", {}, {}, {}, "F", {}}}),
         {true, 16, "f", std::nullopt}},
    };
    // The events packed together, each checked by its place: given the age, they answer as
    // checkEligibility does.
    std::vector<Event> events;
    // Pushed in the order of the cases, because the packed rules know an event only by its place.
    for (const auto& c : cases) events.push_back(c.event);
    const EventRules rules(events);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const EligibilityCase& c = cases[k];
        // The packed check needs the age beforehand, so every case must have settings and dates
        // that reckon without throwing. Types that fail belong in the test below.
        for (const Eligibility& got : {checkEligibility(c.settings, c.athlete, c.event),
                                       rules.check(k, ageOnReckoningDate(c.settings, c.athlete), c.athlete)}) {
            EXPECT_EQ(got.eligible, c.expected.eligible) << c.what;
            EXPECT_EQ(got.age, c.expected.age) << c.what;
            EXPECT_EQ(got.ageGroupId, c.expected.ageGroupId) << c.what;
            EXPECT_EQ(got.reason, c.expected.reason) << c.what;
        }
    }
}

// The failure must reach the caller and not turn into a refusal with a reason. The event is no
// relay and matches the athlete's gender; otherwise the check would return before it reckons the
// age.
TEST(CheckEligibility, AgeFailurePassesThrough) {
    EXPECT_THROW(checkEligibility(ReckoningSettings{"CAN.FNQ", "2026-01-01"}, athlete("2010-01-01"), event("M")),
                 LenexError);
}

}  // namespace
}  // namespace lenex
