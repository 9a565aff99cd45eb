// What crosses the command channel: JSON arguments in, a value or a failure text out.
// Byte arrays are JSON arrays of numbers; they are kept as binary values in between so
// that a 50 MiB file is not a node per byte.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace kvilta {

using Json = nlohmann::json;

struct Failure {
  std::string text;
  bool operator==(const Failure&) const = default;
};

using Answer = std::variant<Json, Failure>;

// Parses JSON text; every array made only of whole numbers 0..255 (the empty array too)
// becomes a binary value. nullopt for text that is not JSON.
std::optional<Json> parse_wire_json(std::string_view text);

// JSON text of a value; binary values are written as arrays of numbers.
void write_wire_json(const Json& value, std::string& out);

// The answer as the page's side of the channel reads it: {"ok":value} or {"error":text}.
std::string encode_answer(const Answer& answer);

}  // namespace kvilta
