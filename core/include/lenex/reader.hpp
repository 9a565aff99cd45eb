#pragma once
#include <string>
#include <string_view>

#include "lenex/document.hpp"
#include "lenex/model.hpp"

namespace lenex {

enum class ReadMode { Entries, Results, Auto };

// "entries" | "results" | "auto"; anything else is a LenexError.
ReadMode readModeFromName(std::string_view name);

// Reads a decoded LENEX document. The text becomes the meet's sourceXml unchanged.
Meet readLenex(std::string text, ReadMode mode);

}  // namespace lenex
