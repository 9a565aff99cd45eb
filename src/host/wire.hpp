// What crosses the command channel: JSON arguments in, a value or a failure text out.
// Bytes travel as buffers beside the JSON text, or as JSON arrays of numbers; either way
// they are binary values in between so that a 50 MiB file is not a node per byte.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "host/platform.hpp"

namespace kvilta {

using Json = nlohmann::json;

struct Failure {
    std::string text;
    bool operator==(const Failure&) const = default;
};

using Answer = std::variant<Json, Failure>;

// Bytes as text, each ill-formed UTF-8 sequence replaced by U+FFFD.
std::string to_text_lossy(std::string_view bytes);
inline bool is_valid_utf8(std::string_view bytes) { return to_text_lossy(bytes) == bytes; }

// Parses JSON text; every array made only of whole numbers 0..255 (the empty array too)
// becomes a binary value, and so does {"$bytes": i} for the i-th buffer of `bytes`;
// {"$text": i} becomes the string the buffer holds when it is UTF-8. Each buffer serves
// once. A lone surrogate escaped in a string reads as U+FFFD. nullopt for text that is
// not JSON.
std::optional<Json> parse_wire_json(std::string_view text, std::vector<std::vector<std::uint8_t>> bytes = {});

// JSON text of a value; binary values are written as arrays of numbers.
void write_wire_json(const Json& value, std::string& out);

// The answer as the page's side of the channel reads it: {"ok":value} or {"error":text},
// each binary value moved out into a buffer of its own.
platform::Payload encode_answer(Answer answer);

}  // namespace kvilta
