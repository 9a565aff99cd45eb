#pragma once
// Byte-level text decoders shared by the intake and the ZIP reader. Every decoder yields
// UTF-8; the strict ones give nothing when a byte sequence is invalid.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lenex::text {

// The upper halves (bytes 0x80..0xFF) of the WHATWG single-byte indexes, which map every byte.
extern const char16_t kWindows1251High[128];
extern const char16_t kWindows1252High[128];

std::string decodeSingleByte(std::string_view bytes, const char16_t (&high)[128]);

// Every byte as the code point of the same value.
std::string latin1ToUtf8(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

std::optional<std::string> decodeUtf16(std::string_view bytes, bool bigEndian);

// UTF-8 with every invalid sequence replaced by U+FFFD, as the WHATWG decoder does.
std::string decodeUtf8Lossy(std::string_view bytes);

// What the same lossy decoding would hold, counted without building the text.
struct Utf8Census {
    std::size_t cyrillic = 0;      // U+0400..U+04FF
    std::size_t replacements = 0;  // U+FFFD, decoded or substituted
};
Utf8Census countUtf8Lossy(std::string_view bytes);

void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace lenex::text
