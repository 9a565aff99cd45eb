#pragma once
// A LENEX document's text checked and parsed into an XML tree: the lowest floor above the
// text helpers, used by the times, the decoding, the reader and the writer.
#include <string_view>

#include <pugixml.hpp>

namespace lenex {

// Checks and parses a LENEX document into `doc` (every node kind kept); returns the root element.
pugi::xml_node parseLenexDocument(std::string_view text, pugi::xml_document& doc);

// The single MEET element of a parsed document.
pugi::xml_node findSingleMeet(const pugi::xml_document& doc);

}  // namespace lenex
