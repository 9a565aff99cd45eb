#include "wellformed.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "ascii.hpp"
#include "lenex/error.hpp"

namespace lenex::xml {

std::size_t countCharacters(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void failXmlAt(std::string_view text, std::size_t offset, std::string_view what) {
    if (offset > text.size()) offset = text.size();
    std::size_t line = 1, lineStart = text.starts_with("\xEF\xBB\xBF") ? std::min<std::size_t>(3, offset) : 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    std::size_t column = 1 + countCharacters(text.substr(lineStart, offset - lineStart));
    throw LenexError("Ошибка XML: " + std::string(what) + " (строка " + std::to_string(line) + ", столбец " +
                     std::to_string(column) + ").");
}

namespace {

constexpr bool isForbiddenControl(unsigned char b) { return b < 0x20 && b != '\t' && b != '\n' && b != '\r'; }

// The characters of XML 1.0.
bool isXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool isEntityNameChar(char c) { return ascii::isWordChar(c) || c == '.' || c == '-' || c == ':'; }

int digitValue(char c, bool hex) {
    if (ascii::isDigit(c)) return c - '0';
    if (!hex) return -1;
    char l = ascii::lower(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// A tag's attribute names, compared pairwise while few, then through a set.
class AttributeNames {
public:
    // Whether `name` is new in the tag.
    bool add(std::string_view name) {
        if (!set_.empty()) return set_.insert(name).second;
        for (std::string_view seen : list_)
            if (seen.size() == name.size() && seen[0] == name[0] && seen == name) return false;
        list_.push_back(name);
        if (list_.size() == kPairwise) set_.insert(list_.begin(), list_.end());
        return true;
    }

    void clear() {
        list_.clear();
        if (!set_.empty()) set_.clear();
    }

private:
    static constexpr std::size_t kPairwise = 32;
    std::vector<std::string_view> list_;
    std::unordered_set<std::string_view> set_;
};

constexpr bool isBlank(unsigned char b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; }

// Byte tests on several bytes at once: each test marks the bytes that pass it.
// Eight bytes held in a word, marked with 0x80.
struct WordBytes {
    using V = std::uint64_t;
    static constexpr std::size_t kWidth = 8;
    static constexpr V kOnes = 0x0101010101010101ULL, kLow = 0x7F7F7F7F7F7F7F7FULL, kHigh = 0x8080808080808080ULL;

    static V load(const unsigned char* p) {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static V zero(V v) { return ~(((v & kLow) + kLow) | v | kLow); }
    static V equal(V v, unsigned char c) { return zero(v ^ (kOnes * c)); }
    // Bytes up to `c`, for `c` below 0x80.
    static V upTo(V v, unsigned char c) { return ~(((v & kLow) + kOnes * (0x7F - c)) | v) & kHigh; }
    static V either(V a, V b) { return a | b; }
    static V butNot(V a, V b) { return a & ~b; }
    static std::size_t firstMarked(V marks) {
        if (!marks) return kWidth;
        if constexpr (std::endian::native == std::endian::little)
            return static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
        return static_cast<std::size_t>(__builtin_clzll(marks)) / 8;
    }
    // Whether the word may hold a byte below 0x20 (blanks too) or 0xEF: a cheap test that
    // lets most words pass without the exact one.
    static bool mayHoldSuspect(V v) {
        V ef = v ^ (kOnes * 0xEF);
        return ((((v - kOnes * 0x20) & ~v) | ((ef - kOnes) & ~ef)) & kHigh) != 0;
    }
};

#if defined(__SSE2__)
// Sixteen bytes in an SSE2 register, marked with all ones.
struct VectorBytes {
    using V = __m128i;
    static constexpr std::size_t kWidth = 16;

    static V load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static V equal(V v, unsigned char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))); }
    static V upTo(V v, unsigned char c) {
        return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(c))), v);
    }
    static V either(V a, V b) { return _mm_or_si128(a, b); }
    static V butNot(V a, V b) { return _mm_andnot_si128(b, a); }
    static std::size_t firstMarked(V marks) {
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(marks));
        return bits ? static_cast<std::size_t>(__builtin_ctz(bits)) : kWidth;
    }
    static bool mayHoldSuspect(V) { return true; }
};
using FastBytes = VectorBytes;
#elif defined(__wasm_simd128__)
// The same in WebAssembly's 128-bit vectors.
struct VectorBytes {
    using V = v128_t;
    static constexpr std::size_t kWidth = 16;

    static V load(const unsigned char* p) { return wasm_v128_load(p); }
    static V equal(V v, unsigned char c) { return wasm_i8x16_eq(v, wasm_u8x16_splat(c)); }
    static V upTo(V v, unsigned char c) { return wasm_i8x16_eq(wasm_u8x16_min(v, wasm_u8x16_splat(c)), v); }
    static V either(V a, V b) { return wasm_v128_or(a, b); }
    static V butNot(V a, V b) { return wasm_v128_andnot(a, b); }
    static std::size_t firstMarked(V marks) {
        unsigned bits = wasm_i8x16_bitmask(marks);
        return bits ? static_cast<std::size_t>(__builtin_ctz(bits)) : kWidth;
    }
    static bool mayHoldSuspect(V) { return true; }
};
using FastBytes = VectorBytes;
#else
using FastBytes = WordBytes;
#endif

// Kinds of stop: `marks` tests several bytes, `is` one.
// Control characters and the lead byte of U+FFFE / U+FFFF.
struct SuspectStops {
    template <class B>
    static typename B::V marks(typename B::V v) {
        auto allowed = B::either(B::either(B::equal(v, '\t'), B::equal(v, '\n')), B::equal(v, '\r'));
        return B::either(B::butNot(B::upTo(v, 0x1F), allowed), B::equal(v, 0xEF));
    }
    static bool is(unsigned char b) { return isForbiddenControl(b) || b == 0xEF; }
};
// What ends text between tags.
struct ContentStops {
    template <class B>
    static typename B::V marks(typename B::V v) {
        return B::either(B::equal(v, '<'), B::equal(v, '&'));
    }
    static bool is(unsigned char b) { return b == '<' || b == '&'; }
};
// What ends a tag's or an attribute's name: once control characters are refused, bytes up to
// a space are the blanks of XML.
struct NameStops {
    template <class B>
    static typename B::V marks(typename B::V v) {
        return B::either(B::either(B::upTo(v, ' '), B::equal(v, '=')), B::either(B::equal(v, '>'), B::equal(v, '/')));
    }
    static bool is(unsigned char b) { return b <= ' ' || b == '=' || b == '>' || b == '/'; }
};
// What ends or matters in an attribute value, by its quote.
template <unsigned char Quote>
struct ValueStops {
    template <class B>
    static typename B::V marks(typename B::V v) {
        return B::either(B::either(B::equal(v, Quote), B::equal(v, '&')), B::equal(v, '<'));
    }
    static bool is(unsigned char b) { return b == Quote || b == '&' || b == '<'; }
};

// One byte.
template <unsigned char Byte>
struct ByteStops {
    template <class B>
    static typename B::V marks(typename B::V v) {
        return B::equal(v, Byte);
    }
    static bool is(unsigned char b) { return b == Byte; }
};

// Searches from `i` for the first byte that `Stops` marks; `n` when there is none.
template <class B, class Stops>
std::size_t findStop(const unsigned char* p, std::size_t i, std::size_t n) {
    for (; i + B::kWidth <= n; i += B::kWidth) {
        typename B::V v = B::load(p + i);
        if constexpr (std::is_same_v<Stops, SuspectStops>)
            if (!B::mayHoldSuspect(v)) continue;
        if (std::size_t k = B::firstMarked(Stops::template marks<B>(v)); k < B::kWidth) return i + k;
    }
    for (; i < n; ++i)
        if (Stops::is(p[i])) return i;
    return n;
}

// A lexer of just what the parser does not check, in two passes: the characters, then the
// markup, tag by tag. Where the markup is broken it stops quietly: the parser refuses it.
template <class B>
class Checker {
public:
    Checker(std::string_view text, std::size_t body)
        : text_(text), p_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()), body_(body) {}

    void run() {
        for (std::size_t i = findStop<B, SuspectStops>(p_, 0, n_); i < n_; i = findStop<B, SuspectStops>(p_, i + 1, n_))
            checkCharacter(i);
        for (std::size_t i = findStop<B, ContentStops>(p_, body_, n_); i < n_;
             i = findStop<B, ContentStops>(p_, i, n_)) {
            if (p_[i] == '&') {
                reference(i);
                ++i;
            } else {
                i = markup(i);
            }
        }
    }

private:
    [[noreturn]] void failAt(std::size_t at, std::string_view what) const { failXmlAt(text_, at, what); }

    unsigned char at(std::size_t i) const { return i < n_ ? p_[i] : 0; }

    // A control character, or U+FFFE / U+FFFF (EF BF BE, EF BF BF).
    void checkCharacter(std::size_t i) const {
        unsigned char b = p_[i];
        if (isForbiddenControl(b)) {
            char name[8];
            std::snprintf(name, sizeof name, "U+%04X", b);
            failAt(i, "недопустимый символ " + std::string(name));
        }
        if (b == 0xEF && at(i + 1) == 0xBF && (at(i + 2) == 0xBE || at(i + 2) == 0xBF))
            failAt(i, at(i + 2) == 0xBE ? "недопустимый символ U+FFFE" : "недопустимый символ U+FFFF");
    }

    std::size_t after(std::size_t found, std::size_t size) const {
        return found == std::string_view::npos || found >= n_ ? n_ : found + size;
    }

    // What a "<" opens; returns where the text goes on after it.
    std::size_t markup(std::size_t i) {
        // Most markup is a start or an end tag: tell them by one byte before any comparison.
        const unsigned char next = at(i + 1);
        if (next == '/') return after(findStop<B, ByteStops<'>'>>(p_, i + 2, n_), 1);
        if (next != '!' && next != '?') return startTag(i);
        std::string_view rest = text_.substr(i);
        if (rest.starts_with("<!--")) {
            std::size_t dashes = text_.find("--", i + 4);
            if (dashes != std::string_view::npos && at(dashes + 2) != '>')
                failAt(dashes, "два дефиса внутри комментария");
            return after(dashes, 3);
        }
        if (rest.starts_with("<![CDATA[")) return after(text_.find("]]>", i + 9), 3);
        if (rest.starts_with("<!")) failAt(i, "неверное объявление типа документа");
        if (rest.starts_with("<?")) {
            std::size_t end = i + 2;
            while (end < n_ && !isBlank(p_[end]) && p_[end] != '?') ++end;
            if (ascii::equalsUpper(text_.substr(i + 2, end - i - 2), "XML"))
                failAt(i, i == body_ && body_ == bom() ? "неверное объявление XML"
                                                       : "объявление XML допускается только в начале документа");
            return after(text_.find("?>", i + 2), 2);
        }
        return startTag(i);
    }

    std::size_t bom() const { return text_.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

    std::size_t skipBlanks(std::size_t k) const {
        while (k < n_ && isBlank(p_[k])) ++k;
        return k;
    }

    // The attributes of a start tag: each name new in the tag, each value checked.
    std::size_t startTag(std::size_t i) {
        names_.clear();
        std::size_t k = findStop<B, NameStops>(p_, i + 1, n_);
        for (;;) {
            k = skipBlanks(k);
            if (k >= n_) return n_;
            if (p_[k] == '>') return k + 1;
            if (p_[k] == '/') {
                ++k;
                continue;
            }
            std::size_t name = k;
            k = findStop<B, NameStops>(p_, k, n_);
            std::size_t nameEnd = k;
            k = skipBlanks(k);
            if (k == name || at(k) != '=') return k + 1;  // the parser refuses the tag
            k = skipBlanks(k + 1);
            unsigned char quote = at(k);
            if (quote != '"' && quote != '\'') return k;
            std::string_view attribute = text_.substr(name, nameEnd - name);
            if (!names_.add(attribute)) failAt(name, "атрибут " + std::string(attribute) + " повторяется");
            k = quote == '"' ? value<'"'>(k + 1) : value<'\''>(k + 1);
        }
    }

    // Checks a value from after its opening quote; returns where the tag goes on.
    template <unsigned char Quote>
    std::size_t value(std::size_t k) {
        for (;;) {
            k = findStop<B, ValueStops<Quote>>(p_, k, n_);
            if (k >= n_) return n_;
            if (p_[k] == Quote) return k + 1;
            if (p_[k] == '<') failAt(k, "знак < в значении атрибута");
            reference(k++);
        }
    }

    // "&" must start &name; of the five entities XML defines, or a reference to a character
    // of XML: &#digits; or &#xhex;.
    void reference(std::size_t amp) const {
        std::size_t k = amp + 1;
        if (at(k) == '#') {
            bool hex = at(++k) == 'x';
            if (hex) ++k;
            std::size_t digits = k;
            std::uint32_t value = 0;
            for (int d; k < n_ && (d = digitValue(text_[k], hex)) >= 0; ++k)
                value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            if (k == digits || at(k) != ';') failAt(amp, "знак & не начинает ссылку");
            if (!isXmlChar(value)) failAt(amp, "ссылка на недопустимый символ");
            return;
        }
        while (k < n_ && isEntityNameChar(text_[k])) ++k;
        if (k == amp + 1 || at(k) != ';') failAt(amp, "знак & не начинает ссылку");
        std::string_view name = text_.substr(amp + 1, k - amp - 1);
        for (std::string_view known : {"amp", "lt", "gt", "quot", "apos"})
            if (name == known) return;
        failAt(amp, name.size() <= 32 ? "неизвестная сущность &" + std::string(name) + ";" : "неизвестная сущность");
    }

    std::string_view text_;
    const unsigned char* p_;
    std::size_t n_;
    std::size_t body_;
    AttributeNames names_;
};

}  // namespace

void checkWellFormed(std::string_view text, std::size_t body) { Checker<FastBytes>(text, body).run(); }

void checkWellFormedByWords(std::string_view text, std::size_t body) { Checker<WordBytes>(text, body).run(); }

}  // namespace lenex::xml
