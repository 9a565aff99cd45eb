// Standard Base64 with padding, for the update tests' keys and signatures.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>

namespace kvilta::update_tests {

// Packs three bytes into 24 bits and emits them as four six-bit digits, highest first. A last
// group of n bytes is filled with zero bits and keeps n + 1 digits before the '=' padding: "M"
// gives "TQ==". Empty input gives empty text.
inline std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        for (std::size_t j = 0; j < 3; ++j)
            value = value << 8 | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (std::size_t j = 0; j < 4; ++j) text += j <= n ? digits[(value >> (18 - 6 * j)) & 63] : '=';
    }
    return text;
}

}  // namespace kvilta::update_tests
