// openLenexFile on archive bytes: every input ends in a meet or a LenexError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        lenex::openLenexFile(
            "input.lxf", bytes.size(), [&] { return bytes; }, lenex::ReadMode::Auto);
    } catch (const lenex::LenexError&) {}
    return 0;
}
