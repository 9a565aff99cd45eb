#include "decode.hpp"

#include <optional>
#include <string_view>

#include "ascii.hpp"
#include "codepages.hpp"
#include "lenex/document.hpp"
#include "lenex/error.hpp"
#include "lenex/limits.hpp"

namespace lenex {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\r\n";

enum class Decoding { Utf8, Windows1251, Windows1252 };

// Whether a word that runs up to `at` ends there: at the end of the text or a non-word character.
bool boundaryAt(std::string_view text, std::size_t at) { return at >= text.size() || !ascii::isWordChar(text[at]); }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && kBlanks.find(text[at]) != std::string_view::npos) ++at;
    return at;
}

// Lower case of single-byte text read as Latin-1, as the declared encoding name is compared.
std::string lowerLatin1(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) c = static_cast<char>(b + 0x20);
    }
    return out;
}

// The encoding named by the first "<?xml" of the head: "encoding", "=", a quote, and the
// name up to the next quote. The candidate nearest the end of the declaration wins, as a
// greedy match over everything but ">" would choose.
std::optional<std::string_view> declaredEncoding(std::string_view bytes) {
    std::string_view head = bytes.substr(0, 256);
    std::size_t start = head.find("<?xml");
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t tagEnd = head.find('>', start);
    std::string_view beforeClose = head.substr(0, tagEnd == std::string_view::npos ? head.size() : tagEnd);
    for (std::size_t p = beforeClose.rfind("encoding"); p != std::string_view::npos && p > start;
         p = p == 0 ? std::string_view::npos : beforeClose.rfind("encoding", p - 1)) {
        std::size_t at = skipBlanks(head, p + 8);
        if (at >= head.size() || head[at] != '=') continue;
        at = skipBlanks(head, at + 1);
        if (at >= head.size() || (head[at] != '"' && head[at] != '\'')) continue;
        std::size_t close = head.find_first_of("\"'", at + 1);
        if (close == std::string_view::npos) continue;
        return head.substr(at + 1, close - at - 1);
    }
    return std::nullopt;
}

Decoding chooseDecoding(std::string_view bytes) {
    auto declared = declaredEncoding(bytes);
    if (!declared) return Decoding::Utf8;
    std::string name = lowerLatin1(*declared);
    if (name == "windows-1251" || name == "cp1251") return Decoding::Windows1251;
    if (name == "iso-8859-1" || name == "latin1" || name == "windows-1252") return Decoding::Windows1252;
    if (name == "utf-8" || name == "utf8" || name == "utf-16" || name == "utf-16le" || name == "utf-16be")
        return Decoding::Utf8;
    throw LenexError("Кодировка LENEX " + text::latin1ToUtf8(name) + " не поддерживается.");
}

// "<LENEX" and a word boundary, in any letter case; `lower` is already lower case.
bool hasLenexTag(std::string_view lower) {
    for (std::size_t p = lower.find("<lenex"); p != std::string_view::npos; p = lower.find("<lenex", p + 1))
        if (boundaryAt(lower, p + 6)) return true;
    return false;
}

// A CONSTRUCTOR start tag whose `name` value starts with the word SPLASH.
bool hasSplashConstructor(std::string_view lower) {
    constexpr std::string_view tag = "<constructor";
    for (std::size_t p = lower.find(tag); p != std::string_view::npos; p = lower.find(tag, p + 1)) {
        std::size_t attrs = p + tag.size();
        if (!boundaryAt(lower, attrs)) continue;
        std::size_t tagEnd = lower.find('>', attrs);
        if (tagEnd == std::string_view::npos) tagEnd = lower.size();
        for (std::size_t n = lower.find("name", attrs); n != std::string_view::npos && n < tagEnd;
             n = lower.find("name", n + 1)) {
            if (ascii::isWordChar(lower[n - 1])) continue;
            std::size_t at = skipBlanks(lower, n + 4);
            if (at >= lower.size() || lower[at] != '=') continue;
            at = skipBlanks(lower, at + 1);
            if (at >= lower.size() || (lower[at] != '"' && lower[at] != '\'')) continue;
            at = skipBlanks(lower, at + 1);
            if (lower.substr(at, 6) == "splash" && boundaryAt(lower, at + 6)) return true;
        }
    }
    return false;
}

// Letters of the Russian alphabet in windows-1251: А..я at 0xC0..0xFF, Ё 0xA8, ё 0xB8.
bool hasThreeRussianLetters(std::string_view bytes) {
    int found = 0;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if ((b >= 0xC0 || b == 0xA8 || b == 0xB8) && ++found == 3) return true;
    }
    return false;
}

// Documents that SPLASH writes in windows-1251 without saying so; the text comes with its tree.
std::optional<DecodedDocument> windows1251Fallback(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) return std::nullopt;
    std::string head = ascii::lower(bytes.substr(0, 4096));
    if (!hasLenexTag(head) || !hasSplashConstructor(head)) return std::nullopt;
    text::Utf8Census census = text::countUtf8Lossy(bytes);
    if (census.cyrillic > 2 * census.replacements) return std::nullopt;
    if (!hasThreeRussianLetters(bytes)) return std::nullopt;
    // Every byte is windows-1251, so the strict decoding always succeeds.
    DecodedDocument decoded{text::decodeSingleByte(bytes, text::kWindows1251High),
                            std::make_unique<pugi::xml_document>()};
    try {
        parseLenexDocument(decoded.text, *decoded.parsed);
    } catch (const LenexError&) {
        return std::nullopt;
    }
    return decoded;
}

[[noreturn]] void failDecoding() { throw LenexError("Не удалось декодировать LENEX. Проверьте кодировку XML."); }

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
    auto text = text::decodeUtf16(bytes.substr(2), bigEndian);
    if (!text) throw LenexError("Не удалось декодировать LENEX: файл UTF-16 повреждён.");
    return std::move(*text);
}

// Every step up to the UTF-8 decoding: the text, or nothing when the bytes are to be UTF-8.
std::optional<std::string> decodeUnlessUtf8(std::string_view bytes) {
    if (bytes.size() > kMaxDocumentBytes) throw LenexError("Размер распакованного LENEX превышает 50 МБ.");
    if (bytes.empty()) throw LenexError("LENEX-файл пуст.");
    if (bytes.starts_with("\xFF\xFE")) return decodeUtf16(bytes, false);
    if (bytes.starts_with("\xFE\xFF")) return decodeUtf16(bytes, true);
    switch (chooseDecoding(bytes)) {
        case Decoding::Utf8:
            return std::nullopt;
        case Decoding::Windows1251:
            return text::decodeSingleByte(bytes, text::kWindows1251High);
        case Decoding::Windows1252:
            return text::decodeSingleByte(bytes, text::kWindows1252High);
    }
    failDecoding();
}

DecodedDocument utf8OrFallback(std::string_view bytes, std::string* owned) {
    std::string_view body = bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes;
    if (text::isValidUtf8(body)) {
        if (!owned) return {std::string(body), nullptr};
        owned->erase(0, bytes.size() - body.size());
        return {std::move(*owned), nullptr};
    }
    if (auto decoded = windows1251Fallback(bytes)) return std::move(*decoded);
    failDecoding();
}

}  // namespace

std::string decodeLenexBytes(std::string_view bytes) {
    if (auto text = decodeUnlessUtf8(bytes)) return std::move(*text);
    return utf8OrFallback(bytes, nullptr).text;
}

std::string decodeTableBytes(std::string_view bytes) {
    std::string_view body = bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes;
    if (text::isValidUtf8(body)) return std::string(body);
    return text::decodeSingleByte(bytes, text::kWindows1251High);
}

DecodedDocument decodeOwnedLenexBytes(std::string&& bytes) {
    if (auto text = decodeUnlessUtf8(bytes)) return {std::move(*text), nullptr};
    return utf8OrFallback(bytes, &bytes);
}

}  // namespace lenex
