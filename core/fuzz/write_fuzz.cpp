// writeLenex on a meet read from the input: what it writes reads back in entries mode, and what
// it refuses is a LenexError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lenex/error.hpp"
#include "lenex/reader.hpp"
#include "lenex/writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    lenex::Meet meet;
    try {
        meet = lenex::readLenex(std::move(text), lenex::ReadMode::Entries);
    } catch (const lenex::LenexError&) {
        return 0;
    }
    std::string written;
    try {
        written = lenex::writeLenex(meet);
    } catch (const lenex::LenexError&) {
        return 0;
    }
    try {
        lenex::readLenex(written, lenex::ReadMode::Entries);
    } catch (const lenex::LenexError&) {
        __builtin_trap();  // a written document the reader refuses
    }
    return 0;
}
