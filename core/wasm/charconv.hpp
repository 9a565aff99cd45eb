#pragma once
// The WebAssembly toolchain's C++ library has std::to_chars and std::from_chars for integers
// only. This header, included before every core source of the WebAssembly build, supplies the
// floating-point forms the core uses, with the standard's results: to_chars gives the shortest
// text that reads back to the same value (plain decimal unless exponent form is shorter, or
// always plain decimal with chars_format::fixed),
// from_chars reads the standard's subject sequence (no leading space, no "+", no hex).
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    char text[400];
    int length;
    if (std::isnan(value)) {
        length = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        length = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
    } else {
        // Fewest significant digits that read back exactly, then the shorter of the two forms.
        char scientific[64];
        int digits = 0;
        for (; digits < 17; ++digits) {
            std::snprintf(scientific, sizeof scientific, "%.*e", digits, value);
            if (std::strtod(scientific, nullptr) == value) break;
        }
        int exponent = std::atoi(std::strchr(scientific, 'e') + 1);
        int decimals = digits > exponent ? digits - exponent : 0;
        length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
        if (format != chars_format::fixed && static_cast<size_t>(length) > std::strlen(scientific))
            length = std::snprintf(text, sizeof text, "%s", scientific);
    }
    if (length > last - first) return {last, errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc()};
}

inline to_chars_result to_chars(char* first, char* last, double value) {
    return to_chars(first, last, value, chars_format::general);
}

inline to_chars_result to_chars(char* first, char* last, float value) {
    return to_chars(first, last, static_cast<double>(value));
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    bool digitOrPoint = p != last && ((*p >= '0' && *p <= '9') || *p == '.');
    bool word = p != last && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N');
    if (!digitOrPoint && !word) return {first, errc::invalid_argument};
    std::string subject(first, last);
    // strtod would read "0x…" as hexadecimal; here it is the number 0 followed by "x".
    size_t sign = p - first;
    if (subject.size() > sign + 1 && subject[sign] == '0' && (subject[sign + 1] == 'x' || subject[sign + 1] == 'X'))
        subject.resize(sign + 1);
    if (format == chars_format::fixed) {
        size_t e = subject.find_first_of("eE");
        if (e != std::string::npos && !word) subject.resize(e);
    }
    errno = 0;
    char* end = nullptr;
    double parsed = std::strtod(subject.c_str(), &end);
    size_t used = static_cast<size_t>(end - subject.c_str());
    if (used == 0) return {first, errc::invalid_argument};
    if (format == chars_format::scientific && !word && subject.substr(0, used).find_first_of("eE") == std::string::npos)
        return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + used, errc::result_out_of_range};
    value = parsed;
    return {first + used, errc()};
}

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format format = chars_format::general) {
    double parsed = 0;
    from_chars_result result = from_chars(first, last, parsed, format);
    if (result.ec == errc()) value = static_cast<float>(parsed);
    return result;
}

}  // namespace std
