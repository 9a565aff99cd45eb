// readLenex: every text ends in a meet or a LenexError. The first byte picks the mode.
// The XML checks of eight bytes at a time (WebAssembly's) must find what the native ones find.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lenex/error.hpp"
#include "lenex/reader.hpp"
#include "wellformed.hpp"

namespace {

std::string outcome(void (*check)(std::string_view, std::size_t), std::string_view text) {
    try {
        check(text, 0);
    } catch (const lenex::LenexError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const lenex::ReadMode modes[] = {lenex::ReadMode::Auto, lenex::ReadMode::Entries, lenex::ReadMode::Results};
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (outcome(lenex::xml::checkWellFormed, text) != outcome(lenex::xml::checkWellFormedByWords, text)) std::abort();
    try {
        lenex::readLenex(std::move(text), modes[data[0] % 3]);
    } catch (const lenex::LenexError&) {}
    return 0;
}
