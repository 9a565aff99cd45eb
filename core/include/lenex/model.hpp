#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lenex {

struct Session {
    std::string id;
    std::string number;
    std::string name;
    std::string date;
    std::optional<std::string> startTime;
    // Entry limits of the session, when the invitation states them.
    std::optional<int> maxEntriesAthlete;
    std::optional<int> maxEntriesRelay;
};

struct AgeGroup {
    std::optional<std::string> id;
    std::optional<int> minAge;
    std::optional<int> maxAge;
    std::optional<std::string> name;
    std::optional<std::string> gender;
    std::optional<std::string> calculate;  // relays: "TOTAL" when the total age counts, else each age
};

// A reference from an event to one of the meet's time-standard lists.
struct TimeStandardRef {
    std::string listId;
    std::optional<std::string> marker;
};

struct TimeStandard {
    double distance = 0;
    std::string stroke;
    std::optional<int> relayCount;  // absent means 1
    std::string time;               // hh:mm:ss.cc
};

struct TimeStandardList {
    std::string id;
    std::string name;
    std::optional<std::string> code;
    std::string course;
    std::string gender;  // M, F or X (both)
    std::string type;    // DEFAULT, MAXIMUM or MINIMUM
    // The list's age group; absent bounds are open.
    std::optional<int> minAge;
    std::optional<int> maxAge;
    std::vector<TimeStandard> standards;
};

struct Event {
    std::string id;
    std::string number;
    std::string name;
    double distance = 0;
    std::string stroke;
    std::string gender;
    std::string sessionId;
    std::optional<std::vector<AgeGroup>> ageGroups;
    std::optional<int> relayCount;
    // The time-standard lists the event refers to, in document order; the club's entry limit.
    std::optional<std::vector<TimeStandardRef>> timeStandardRefs;
    std::optional<int> maxEntries;
};

struct Entry {
    std::string eventId;
    std::string entryTime = "NT";
    std::optional<std::string> special;  // "X" or "H"; JSON null reads as none
    std::optional<std::string> status;
    std::optional<std::string> ageGroupId;
    std::optional<std::string> entryCourse;
};

struct SwimRecord {
    std::string meet;
    std::string city;
    std::string start;
    std::string date;
    std::string course;
    std::string event;
    double distance = 0;
    std::string stroke;
    std::string label;
    std::string time;
    std::string status;
};

struct Athlete {
    std::string id;
    std::string firstName;
    std::string lastName;
    std::optional<std::string> namePrefix;
    std::string birthDate;
    std::string gender;
    std::optional<std::string> license;
    std::vector<Entry> entries;
    std::optional<std::vector<SwimRecord>> swims;
    std::optional<std::string> teamId;
};

// ---- relay teams ----

// One swimmer of a relay entry: positions 1…relay count, -1 for a reserve.
struct RelayPosition {
    int number = 0;
    std::string athleteId;
};

struct RelayEntry {
    std::string eventId;
    std::string entryTime = "NT";
    std::optional<std::string> status;
    std::optional<std::string> ageGroupId;
    std::optional<std::string> entryCourse;
    std::vector<RelayPosition> positions;
};

inline constexpr int kNoAgeBound = -1;

struct RelayTeam {
    int number = 1;
    std::optional<std::string> name;
    std::string gender;  // M, F or X
    int ageMin = kNoAgeBound;
    int ageMax = kNoAgeBound;
    int ageTotalMin = kNoAgeBound;
    int ageTotalMax = kNoAgeBound;
    std::vector<RelayEntry> entries;
};

// A relay team's gender: M, F or X (mixed).
inline bool isRelayGender(std::string_view code) { return code == "M" || code == "F" || code == "X"; }

struct Club {
    std::string id;
    std::string name;
    std::optional<std::string> shortName;
    std::optional<std::string> city;
    std::optional<std::string> region;
    std::optional<std::string> nation;
    std::optional<std::string> code;
    std::vector<Athlete> athletes;
    std::optional<std::vector<RelayTeam>> relays;
};

struct Meet {
    std::string name;
    std::string city;
    std::string startDate;
    std::string endDate;
    std::string course;
    std::vector<Session> sessions;
    std::vector<Event> events;
    std::vector<Club> clubs;
    // Time standards, entry limits and the entry deadline (yyyy-mm-dd), when the document has them.
    std::optional<std::vector<TimeStandardList>> timeStandardLists;
    std::optional<int> maxEntriesAthlete;
    std::optional<int> maxEntriesRelay;
    std::optional<std::string> deadline;
    std::optional<std::string> sourceXml;  // never part of the JSON form
};

struct Eligibility {
    bool eligible = false;
    std::optional<int> age;
    std::optional<std::string> ageGroupId;
    std::optional<std::string> reason;
};

struct StrokeName {
    std::string_view code;
    std::string_view name;
};

// The stroke names table, in its fixed order.
const std::vector<StrokeName>& strokeNames();

// The stroke's name, or the code itself when the table has no row for it.
std::string_view strokeName(std::string_view code);

// Plain decimal, shortest form: 50, 12.5.
std::string formatNumber(double value);

// "100 м — Брасс", "4 × 50 м — Вольный стиль".
std::string eventLabel(double distance, std::string_view stroke, int relayCount = 1);

// The code lists, in upper case. An event's or an age group's gender as LENEX writes it:
// M, F, A (all) or X (mixed); the model keeps A as X.
inline bool isEventGender(std::string_view code) { return code == "M" || code == "F" || code == "A" || code == "X"; }

// An athlete's gender: M, F or N.
inline bool isAthleteGender(std::string_view code) { return code == "M" || code == "F" || code == "N"; }

// The entry statuses of LENEX: EXH, RJC, SICK, WDR.
inline bool isEntryStatus(std::string_view code) {
    return code == "EXH" || code == "RJC" || code == "SICK" || code == "WDR";
}

// Relay count with the model's default (absent means 1).
inline int relayCountOf(const Event& event) { return event.relayCount.value_or(1); }

// A meet is a results document when an athlete carries `swims`, even an empty list.
bool isResultsMeet(const Meet& meet);

}  // namespace lenex
