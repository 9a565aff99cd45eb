#pragma once
#include <string>

#include <pugixml.hpp>

#include "lenex/reader.hpp"

namespace lenex {

// readLenex of `text` whose tree `doc` parseLenexDocument has already made; the tree is freed
// once read.
Meet readParsedLenex(std::string text, pugi::xml_document& doc, ReadMode mode, ReadReport* report = nullptr);

}  // namespace lenex
