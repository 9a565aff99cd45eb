/*
 * Converts bytes in UTF-8, UTF-16 and single-byte code pages to UTF-8, and checks or counts UTF-8
 * without building text. appendUtf8 is the encoder that the decoders share. walkUtf8 holds the
 * rules for valid UTF-8 and hands code points to a callback, so that validating, lossy decoding
 * and counting cannot disagree on what is invalid. decodeUtf16 gives nothing on malformed input,
 * while the single-byte decoders accept every byte. The functions keep no state between calls.
 */
#include "codepages.hpp"

#include <cstdint>
#include <cstring>

namespace lenex::text {

// WHATWG index-windows-1251, pointers 0..127 (bytes 0x80..0xFF). Every byte is mapped; 0x98
// gives the C1 control of the same value.
const char16_t kWindows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// WHATWG index-windows-1252: every byte is mapped; 0x81, 0x8D, 0x8F, 0x90 and 0x9D give
// the C1 controls of the same value, and 0xA0..0xFF are Latin-1.
const char16_t kWindows1252High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// Picks the length by range and puts six bits in each continuation byte: U+0401 gives 0xC0 | 0x10
// and 0x80 | 0x01, so D0 81. The value is not checked, so callers must keep surrogates and values
// above U+10FFFF out.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Bytes [from, from + 8) are all ASCII.
bool asciiWord(const unsigned char* p) {
    std::uint64_t word;
    // memcpy reads the eight bytes at any alignment. The mask tests the top bit of each byte, so
    // the machine's byte order does not matter.
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

// Walks the bytes as the WHATWG UTF-8 decoder does, handing every code point (U+FFFD for
// each invalid sequence) to `emit`; returns whether every sequence was valid.
template <class Emit>
bool walkUtf8(std::string_view bytes, Emit&& emit) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    bool valid = true;
    std::size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            emit(char32_t{b});
            ++i;
            continue;
        }
        int need;
        // The range allowed for the next continuation byte. Some lead bytes narrow it for the
        // first one, which shuts out overlong forms, surrogates and values that are too large.
        unsigned char lower = 0x80, upper = 0xBF;
        char32_t cp;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lower = 0xA0;
            if (b == 0xED) upper = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lower = 0x90;
            if (b == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
        } else {
            // A continuation byte with no lead, or a byte that never starts a sequence, is
            // replaced on its own.
            valid = false;
            emit(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n || s[j] < lower || s[j] > upper) {
                ok = false;
                break;
            }
            // Only the first continuation byte has a narrowed range.
            lower = 0x80;
            upper = 0xBF;
            cp = (cp << 6) | (s[j] & 0x3F);
        }
        if (!ok) {
            valid = false;
            emit(kReplacement);
            // At least the lead byte is consumed, so the loop moves on. E2 82 3C gives one U+FFFD
            // and then the ASCII byte, while ED A0 80 gives three, since A0 fails at once and
            // neither it nor 80 can start a sequence.
            i = j;  // the offending byte starts the next sequence
            continue;
        }
        emit(cp);
        i = j;
    }
    return valid;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && asciiWord(s + i)) {
            i += 8;
            continue;
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        // A non-ASCII stretch: validate up to the next ASCII byte.
        std::size_t end = i;
        while (end < n && s[end] >= 0x80) ++end;
        // Cutting at ASCII bytes is sound, since no multi-byte sequence contains one. A sequence
        // broken off by the cut fails here as it would in the whole text.
        if (!walkUtf8(bytes.substr(i, end - i), [](char32_t) {})) return false;
        i = end;
    }
    return true;
}

std::string decodeUtf8Lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    walkUtf8(bytes, [&](char32_t c) { appendUtf8(out, c); });
    return out;
}

Utf8Census countUtf8Lossy(std::string_view bytes) {
    Utf8Census census;
    // The returned validity is not needed: each invalid sequence arrives here as U+FFFD.
    walkUtf8(bytes, [&](char32_t c) {
        if (c >= 0x0400 && c <= 0x04FF)
            ++census.cyrillic;
        else if (c == kReplacement)
            ++census.replacements;
    });
    return census;
}

// The bytes must come without their byte-order mark, which would otherwise be decoded as U+FEFF.
// Empty input gives an empty string.
std::optional<std::string> decodeUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    auto unit = [&](std::size_t at) -> char32_t {
        return bigEndian ? char32_t(s[at] << 8 | s[at + 1]) : char32_t(s[at + 1] << 8 | s[at]);
    };
    std::string out;
    // One and a half times the input is enough: a two-byte unit takes at most three bytes, and a
    // four-byte surrogate pair takes four.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;  // lone low surrogate
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 4 > bytes.size()) return std::nullopt;
            char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // D83C DFCA gives 0x10000 + 0xF000 + 0x3CA, which is U+1F3CA.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(out, u);
    }
    return out;
}

// ASCII is copied and bytes from 0x80 index `high` at 0 to 127, so no byte can fail.
std::string decodeSingleByte(std::string_view bytes, const char16_t (&high)[128]) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else
            appendUtf8(out, high[b - 0x80]);
    }
    return out;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The cast comes first because a byte above 0x7F is negative where char is signed and would
    // widen to a huge code point. With it, 0xE9 gives U+00E9, or C3 A9.
    for (char c : bytes) appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

}  // namespace lenex::text
