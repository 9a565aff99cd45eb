#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lenex/document.hpp"
#include "lenex/model.hpp"

namespace lenex {

enum class ReadMode { Entries, Results, Auto };

// "entries" | "results" | "auto"; anything else is a LenexError.
ReadMode readModeFromName(std::string_view name);

// Reads a decoded LENEX document. The text becomes the meet's sourceXml unchanged.
Meet readLenex(std::string text, ReadMode mode);

// The time-standard lists of a decoded LENEX document, with or without a meet: those of the
// LENEX element, then those of each meet, read as readLenex reads them. A document without a
// list that reads is a LenexError.
std::vector<TimeStandardList> readTimeStandardLists(std::string_view text);

}  // namespace lenex
