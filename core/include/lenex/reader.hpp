#pragma once
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "lenex/model.hpp"

namespace lenex {

enum class ReadMode { Entries, Results, Auto };

// "entries" | "results" | "auto"; anything else is a LenexError.
ReadMode readModeFromName(std::string_view name);

// Checks and parses a LENEX document into `doc` (every node kind kept); returns the root element.
pugi::xml_node parseLenexDocument(std::string_view text, pugi::xml_document& doc);

// The single MEET element of a parsed document.
pugi::xml_node findSingleMeet(const pugi::xml_document& doc);

// Reads a decoded LENEX document. The text becomes the meet's sourceXml unchanged.
Meet readLenex(std::string text, ReadMode mode);

}  // namespace lenex
