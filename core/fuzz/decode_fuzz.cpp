// decodeLenexBytes: every input ends in valid UTF-8 text or a LenexError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "codepages.hpp"
#include "lenex/error.hpp"
#include "lenex/intake.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        std::string text = lenex::decodeLenexBytes(std::string_view(reinterpret_cast<const char*>(data), size));
        if (!lenex::text::isValidUtf8(text)) std::abort();
    } catch (const lenex::LenexError&) {}
    return 0;
}
