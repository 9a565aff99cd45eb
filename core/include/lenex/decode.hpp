#pragma once
#include <string>
#include <string_view>

namespace lenex {

// Bytes of a LENEX document to its text (UTF-8).
std::string decodeLenexBytes(std::string_view bytes);

// Bytes of a table file (a roster saved as .csv) to its text: UTF-8, its mark dropped, when the
// bytes are UTF-8, else windows-1251, which maps every byte.
std::string decodeTableBytes(std::string_view bytes);

}  // namespace lenex
