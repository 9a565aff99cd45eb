#pragma once
// What XML does not allow though the parser lets it through, and where in the text a fault is.
#include <cstddef>
#include <string>
#include <string_view>

namespace lenex::xml {

// Characters of UTF-8 text.
std::size_t countCharacters(std::string_view text);

// Fails with "Ошибка XML: …" at the first of these in `text`: a character XML does not allow
// (a control character other than tab, line feed and carriage return, U+FFFE, U+FFFF), a
// reference to one, an entity XML does not define, a "&" that starts no reference, a "<" in an
// attribute value, an attribute repeated in its tag, "--" inside a comment, an XML declaration
// from `body` on (where the prologue has ended), and "<!" that opens neither a comment nor CDATA.
void checkWellFormed(std::string_view text, std::size_t body);

// The same eight bytes at a time, as a build without SSE2 (WebAssembly) checks.
void checkWellFormedByWords(std::string_view text, std::size_t body);

// "Ошибка XML: " + `what` + " (строка L, столбец C)." for the byte at `offset` of `text`:
// lines end at LF, CR LF or CR; columns count characters, a leading byte-order mark not among them.
[[noreturn]] void failXmlAt(std::string_view text, std::size_t offset, std::string_view what);

}  // namespace lenex::xml
