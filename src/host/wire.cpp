/*
 * Turns the command channel's JSON text into values and back, keeping runs of bytes as binary
 * values instead of one node per number. Parsing is a single forward pass of Reader, which
 * recurses through value(), object() and array(); the first fault becomes nullopt and travels up
 * unchanged. For an answer, the binary values are first moved into the payload's buffers and only
 * then is the rest written as text, so the order of these two steps matters. Written directly, a
 * binary value becomes an array of numbers instead. The UTF-8 decoder here also decides whether a
 * buffer may become a string.
 */
#include "host/wire.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

namespace kvilta {
namespace {

// A string token with every escaped lone surrogate written as U+FFFD, as a browser does
// when it encodes such a string.
std::string mend_surrogates(std::string_view token) {
    const auto unit_at = [&](std::size_t i) -> int {  // the code unit of \uXXXX at i, or -1
        // Asking beyond the end of the token is allowed and gives -1, so the caller can look for a
        // second half at i + 6 without checking the length first.
        if (i + 6 > token.size() || token[i] != '\\' || token[i + 1] != 'u') return -1;
        unsigned v = 0;
        const char* end = token.data() + i + 6;
        const auto [ptr, error] = std::from_chars(token.data() + i + 2, end, v, 16);
        return error == std::errc() && ptr == end ? static_cast<int>(v) : -1;
    };
    const auto high = [](int u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto low = [](int u) { return u >= 0xDC00 && u <= 0xDFFF; };
    std::string out;
    out.reserve(token.size());
    for (std::size_t i = 0; i < token.size();) {
        if (token[i] != '\\') {
            out += token[i++];
            continue;
        }
        const int unit = unit_at(i);
        if (high(unit) && low(unit_at(i + 6))) {
            out.append(token.substr(i, 12));
            i += 12;
        } else if (high(unit) || low(unit)) {
            // Written as an escape, since the result is still a JSON token that has yet to be
            // parsed.
            out += "\\uFFFD";
            i += 6;
        } else {
            out.append(token.substr(i, 2));
            i += 2;
        }
    }
    return out;
}

// A JSON reader with a fast path for arrays of bytes, the bulk of every large call. Strings
// and numbers other than small whole ones are read by nlohmann's parser, token by token.
class Reader {
public:
    // The text is only viewed, so it must outlive the reader. taken_ can be sized from buffers_
    // because buffers_ is declared before it and so is initialised first.
    Reader(std::string_view text, std::vector<std::vector<std::uint8_t>> buffers)
        : s_(text), buffers_(std::move(buffers)), taken_(buffers_.size(), false) {}

    std::optional<Json> document() {
        std::optional<Json> v = value(0);
        skip_space();
        // Only whitespace may follow the value; otherwise {"a":1} x would be accepted.
        if (!v || at_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    // Bounds the recursion, and with it the stack that hostile or broken nesting can use: the
    // outermost value has depth 0, and one at depth 513 is refused.
    static constexpr int kMaxDepth = 512;

    std::string_view s_;
    std::size_t at_ = 0;
    std::vector<std::vector<std::uint8_t>> buffers_;
    // Marks the buffers already handed out, whose contents have been moved away.
    std::vector<bool> taken_;

    bool more() const { return at_ < s_.size(); }
    // Valid only while more() holds.
    char peek() const { return s_[at_]; }
    void skip_space() {
        while (more() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t')) ++at_;
    }
    // Leading whitespace stays skipped even when the character does not match.
    bool take(char c) {
        skip_space();
        if (!more() || peek() != c) return false;
        ++at_;
        return true;
    }

    // A token parsed by nlohmann: a string, a literal or a number.
    std::optional<Json> token(std::size_t end) {
        // With exceptions turned off, a malformed token comes back as a discarded value. The
        // position moves only after success.
        Json v = Json::parse(s_.substr(at_, end - at_), nullptr, false);
        if (v.is_discarded()) return std::nullopt;
        at_ = end;
        return v;
    }

    std::optional<Json> value(int depth) {
        skip_space();
        if (!more() || depth > kMaxDepth) return std::nullopt;
        const char c = peek();
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        // The first character belongs to the token whatever it is, so a stray comma or bracket
        // reaches the parser and is refused there.
        std::size_t end = at_ + 1;
        if (c == '"') {
            bool escaped_u = false;
            while (end < s_.size() && s_[end] != '"') {
                if (s_[end] == '\\') escaped_u |= end + 1 < s_.size() && s_[end + 1] == 'u';
                // An escape is stepped over as two characters, so an escaped quote does not end
                // the string. This may carry `end` past the text, hence the >= in the check below.
                end += s_[end] == '\\' ? 2 : 1;
            }
            if (end >= s_.size()) return std::nullopt;
            if (!escaped_u) return token(end + 1);
            Json v = Json::parse(mend_surrogates(s_.substr(at_, end + 1 - at_)), nullptr, false);
            if (v.is_discarded()) return std::nullopt;
            at_ = end + 1;
            return v;
        }
        // Collects the characters of numbers, true, false and null without checking their order;
        // the parser refuses a token such as tru or 01.
        while (end < s_.size() && std::string_view("+-.0123456789Eeaflnrstu").find(s_[end]) != std::string_view::npos)
            ++end;
        return token(end);
    }

    std::optional<Json> object(int depth) {
        ++at_;
        Json out = Json::object();
        if (take('}')) return out;
        do {
            skip_space();
            // Checked here because value() would also accept a number or an array as the key.
            if (!more() || peek() != '"') return std::nullopt;
            std::optional<Json> key = value(depth + 1);
            if (!key || !take(':')) return std::nullopt;
            std::optional<Json> item = value(depth + 1);
            if (!item) return std::nullopt;
            // When a key is repeated, the last value replaces the earlier one.
            out[key->get<std::string>()] = std::move(*item);
        } while (take(','));
        if (!take('}')) return std::nullopt;
        if (out.size() != 1) return out;
        if (const auto buffer = buffer_for(out, "$bytes")) return Json::binary(std::move(buffers_[*buffer]));
        // The buffer counts as used even when its bytes are not UTF-8; the object is then returned
        // as it was read.
        if (const auto buffer = buffer_for(out, "$text")) {
            std::string text(buffers_[*buffer].begin(), buffers_[*buffer].end());
            buffers_[*buffer] = {};
            if (is_valid_utf8(text)) return Json(std::move(text));
        }
        return out;
    }

    // The buffer {key: i} stands for, marked as taken; nullopt for any other object.
    std::optional<std::size_t> buffer_for(const Json& object, const char* key) {
        const auto index = object.find(key);
        // The parser stores a whole number without a minus as unsigned, so -1 and "0" are not
        // taken for an index.
        if (index == object.end() || !index->is_number_unsigned()) return std::nullopt;
        const auto i = index->get<std::uint64_t>();
        if (i >= buffers_.size() || taken_[i]) return std::nullopt;
        taken_[i] = true;
        return static_cast<std::size_t>(i);
    }

    // A whole number 0..255 written plainly (no sign, fraction, exponent or leading zero).
    std::optional<std::uint8_t> byte() {
        skip_space();
        std::size_t end = at_;
        unsigned v = 0;
        // Stops after four digits: that is enough to see that a number is too long, and v stays
        // far from overflow.
        while (end < s_.size() && end - at_ < 4 && s_[end] >= '0' && s_[end] <= '9')
            v = v * 10 + static_cast<unsigned>(s_[end++] - '0');
        const std::size_t digits = end - at_;
        if (digits == 0 || digits > 3 || v > 255 || (digits > 1 && s_[at_] == '0')) return std::nullopt;
        // 2.0 and 1e2 start like bytes but are not. Since at_ still points to the first digit,
        // value() can read the whole number again.
        if (end < s_.size() && std::string_view(".eE0123456789").find(s_[end]) != std::string_view::npos)
            return std::nullopt;
        at_ = end;
        return static_cast<std::uint8_t>(v);
    }

    std::optional<Json> array(int depth) {
        ++at_;
        std::vector<std::uint8_t> bytes;
        if (take(']')) return Json::binary(std::move(bytes));
        for (;;) {
            std::optional<std::uint8_t> b = byte();
            // at_ is left at the start of the item that is no byte. In [1,] that is the bracket,
            // which value() then refuses.
            if (!b) break;
            bytes.push_back(*b);
            if (take(']')) return Json::binary(std::move(bytes));
            if (!take(',')) return std::nullopt;
        }
        // Not bytes after all: what was read so far becomes ordinary numbers.
        Json out = Json::array();
        // For [1,256] this puts back the 1, and the loop below reads 256. An unsigned push gives
        // the same number type the parser would.
        for (std::uint8_t b : bytes) out.push_back(b);
        do {
            std::optional<Json> item = value(depth + 1);
            if (!item) return std::nullopt;
            out.push_back(std::move(*item));
        } while (take(','));
        return take(']') ? std::optional<Json>(std::move(out)) : std::nullopt;
    }
};

// Digits of each byte value, left-aligned, with their count in the fourth place as a number: 7 is
// stored as '7', 0, 0, 1 and 255 as '2', '5', '5', 3.
constexpr std::array<std::array<char, 4>, 256> kByteText = [] {
    std::array<std::array<char, 4>, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int n = 0;
        if (i >= 100) t[i][n++] = static_cast<char>('0' + i / 100);
        if (i >= 10) t[i][n++] = static_cast<char>('0' + i / 10 % 10);
        t[i][n++] = static_cast<char>('0' + i % 10);
        t[i][3] = static_cast<char>(n);
    }
    return t;
}();

void write_bytes(const std::vector<std::uint8_t>& bytes, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * 4 + 2);  // at most three digits and a comma each
    char* p = out.data() + start;
    *p++ = '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) *p++ = ',';
        const auto& t = kByteText[bytes[i]];
        // Copies three characters whatever the length and then advances by the real one, so the
        // next write covers the surplus. The space reserved above has room for this at the last
        // item too.
        std::memcpy(p, t.data(), 3);
        p += t[3];
    }
    *p++ = ']';
    out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace

std::string to_text_lossy(std::string_view bytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        // C0 and C1 are left out because they could only begin overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // The narrower second byte rules out overlong forms after E0 and F0, surrogates after
            // ED, and values above U+10FFFF after F4.
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        }
        std::size_t good = length ? 1 : 0;  // bytes of the sequence that are well-formed so far
        while (good && good < length && i + good < n) {
            const unsigned char next = b[i + good];
            const bool fits = good == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
            if (!fits) break;
            ++good;
        }
        if (length && good == length) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += kReplacement;  // one per maximal ill-formed part
            // For E2 82 41 two bytes fit, so they become one replacement and the 41 is read afresh
            // as 'A'. A byte that cannot start a sequence is skipped alone.
            i += good ? good : 1;
        }
    }
    return out;
}

std::optional<Json> parse_wire_json(std::string_view text, std::vector<std::vector<std::uint8_t>> bytes) {
    return Reader(text, std::move(bytes)).document();
}

void write_wire_json(const Json& value, std::string& out) {
    switch (value.type()) {
        case Json::value_t::binary:
            write_bytes(value.get_binary(), out);
            return;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : value) {
                if (!first) out += ',';
                first = false;
                write_wire_json(item, out);
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ',';
                first = false;
                out += Json(key).dump();
                out += ':';
                write_wire_json(item, out);
            }
            out += '}';
            return;
        }
        default:
            // Ill-formed UTF-8 in a string is written as U+FFFD instead of raising an exception.
            out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

namespace {

// Moves every binary value of `value` into `bytes`, leaving {"$bytes": i} in its place.
void move_out_bytes(Json& value, std::vector<std::vector<std::uint8_t>>& bytes) {
    if (value.is_binary()) {
        bytes.push_back(std::move(value.get_binary()));
        // The index is read after the push, so the first binary value met gets 0.
        value = Json{{"$bytes", bytes.size() - 1}};
    } else if (value.is_structured()) {
        for (Json& item : value) move_out_bytes(item, bytes);
    }
}

}  // namespace

// Takes the answer by value so that its buffers can be moved out instead of copied.
platform::Payload encode_answer(Answer answer) {
    platform::Payload out;
    if (Json* value = std::get_if<Json>(&answer)) {
        move_out_bytes(*value, out.bytes);
        out.json = "{\"ok\":";
        write_wire_json(*value, out.json);
    } else {
        out.json = "{\"error\":";
        write_wire_json(Json(std::get<Failure>(answer).text), out.json);
    }
    out.json += '}';
    return out;
}

}  // namespace kvilta
