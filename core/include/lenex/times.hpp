#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "lenex/model.hpp"

namespace lenex {

std::string normalizeEntryTime(std::string_view text);
std::string toMinutesForm(std::string_view text);
std::string toDisplayTime(std::string_view text);
std::string formatTypedDigits(std::string_view digits, double distance);
std::string checkDate(std::string_view text, std::string_view label);

// A date as a document may write it: what checkDate takes, or a yyyy-mm-dd date followed by "T",
// a time of day and a zone, of which only the date is kept. Refused with checkDate's sentence,
// quoting the whole text.
struct ReadDate {
    std::string date;
    bool withTime = false;
};
ReadDate readDate(std::string_view text, std::string_view label);

struct ReckoningSettings {
    std::string type;  // "YEAR" unless AGEDATE says otherwise
    std::string date;
};

// Parses the meet's sourceXml (when present) for its AGEDATE. Callers that test many pairs
// compute this once per meet and use the overloads that take the settings.
ReckoningSettings reckoningSettings(const Meet& meet);
ReckoningSettings reckoningSettings(const std::optional<std::string>& sourceXml, std::string_view startDate);
// The same from a MEET element already parsed.
ReckoningSettings reckoningSettings(pugi::xml_node meet, std::string_view startDate);

std::optional<int> ageOnReckoningDate(const ReckoningSettings& settings, const Athlete& athlete);
std::optional<int> ageOnReckoningDate(const Meet& meet, const Athlete& athlete);

Eligibility checkEligibility(const ReckoningSettings& settings, const Athlete& athlete, const Event& event);
Eligibility checkEligibility(const Meet& meet, const Athlete& athlete, const Event& event);

// What checkEligibility reads of a list of events, packed into a few small tables for a caller
// that checks many entries: check(k, …) is checkEligibility on events[k] for an athlete whose
// age on the reckoning date is known already (one age for many events).
class EventRules {
public:
    explicit EventRules(std::span<const Event> events);
    Eligibility check(std::size_t event, std::optional<int> age, const Athlete& athlete) const;

private:
    struct Group {
        int minAge, maxAge;
        std::uint32_t genderAt, genderLength, idAt, idLength;
        bool hasMinAge, hasMaxAge, hasId;
    };
    struct Rule {
        int relayCount;
        std::uint32_t genderAt, genderLength;
        std::uint32_t firstGroup, groupCount;
    };
    class View;
    std::string_view text(std::uint32_t at, std::uint32_t length) const;

    std::string text_;  // the genders and group ids
    std::vector<Rule> rules_;
    std::vector<Group> groups_;
};

}  // namespace lenex
