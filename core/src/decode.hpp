#pragma once
#include <string>

namespace lenex {

// decodeLenexBytes for bytes the caller gives up: valid UTF-8 comes back in the same buffer.
std::string decodeOwnedLenexBytes(std::string&& bytes);

}  // namespace lenex
