#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lenex/model.hpp"

namespace lenex {

// The JSON form of the model: absent optional fields left out, `sourceXml` never included.
nlohmann::json toJson(const Meet& meet);
nlohmann::json toJson(const Athlete& athlete);
nlohmann::json toJson(const Event& event);
nlohmann::json toJson(const Eligibility& eligibility);

// Reading the JSON form; `special` may be null. A JSON value of the wrong shape is a LenexError.
Meet meetFromJson(const nlohmann::json& json);
Athlete athleteFromJson(const nlohmann::json& json);
Event eventFromJson(const nlohmann::json& json);
std::vector<TimeStandardList> timeStandardListsFromJson(const nlohmann::json& json);  // a JSON array

std::string meetToJsonText(const Meet& meet);
// Parses `text` as a meet; `sourceXml`, when given, is attached to the result.
Meet meetFromJsonText(std::string_view text, std::optional<std::string> sourceXml = std::nullopt);

}  // namespace lenex
