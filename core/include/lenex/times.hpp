#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "lenex/model.hpp"

namespace lenex {

std::string normalizeEntryTime(std::string_view text);
std::string toMinutesForm(std::string_view text);
std::string toDisplayTime(std::string_view text);
std::string formatTypedDigits(std::string_view digits, double distance);
std::string checkDate(std::string_view text, std::string_view label);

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
// The same for a caller that has the athlete's age on the reckoning date already (one age for
// many events); the checks run in the same order.
Eligibility checkEligibilityAtAge(std::optional<int> age, const Athlete& athlete, const Event& event);

}  // namespace lenex
