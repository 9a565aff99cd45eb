#pragma once
#include <string>
#include <string_view>

namespace lenex {

// Bytes of a LENEX document to its text (UTF-8).
std::string decodeLenexBytes(std::string_view bytes);

}  // namespace lenex
