#pragma once
// Small ASCII text helpers shared by the whole core.
#include <string>
#include <string_view>

namespace lenex::ascii {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A character of a word, for word-boundary tests: a letter, a digit or "_".
inline bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }

inline std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// `upperText` is given in upper case already.
inline bool equalsUpper(std::string_view s, std::string_view upperText) {
    if (s.size() != upperText.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (upper(s[i]) != upperText[i]) return false;
    return true;
}

inline bool allDigits(std::string_view s) {
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

}  // namespace lenex::ascii
