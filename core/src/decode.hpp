#pragma once
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "lenex/decode.hpp"

namespace lenex {

// A decoded document. `parsed` is its tree, checked by parseLenexDocument, when the decoding
// had to parse it (the windows-1251 fallback does), so that nobody parses it a second time.
struct DecodedDocument {
    std::string text;
    std::unique_ptr<pugi::xml_document> parsed;
};

// decodeLenexBytes for bytes the caller gives up: valid UTF-8 comes back in the same buffer.
DecodedDocument decodeOwnedLenexBytes(std::string&& bytes);

}  // namespace lenex
