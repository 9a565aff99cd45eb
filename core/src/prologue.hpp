#pragma once
#include <cstddef>
#include <string_view>

namespace lenex {

// What the reader removes before parsing: a leading byte-order mark, then a leading
// <?xml version="1.x"...?> declaration with the white space after it. Offsets in a parsed
// tree count from the end of it.
std::size_t prologueLength(std::string_view text);

}  // namespace lenex
