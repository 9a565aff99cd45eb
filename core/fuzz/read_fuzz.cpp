// readLenex: every text ends in a meet or a LenexError. The first byte picks the mode.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lenex/error.hpp"
#include "lenex/reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const lenex::ReadMode modes[] = {lenex::ReadMode::Auto, lenex::ReadMode::Entries, lenex::ReadMode::Results};
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        lenex::readLenex(std::move(text), modes[data[0] % 3]);
    } catch (const lenex::LenexError&) {
    }
    return 0;
}
