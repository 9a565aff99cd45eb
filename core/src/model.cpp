/*
 * Turns a meet's data into display text and tells a results meet from one that has none.
 * eventLabel joins the relay count, the distance from formatNumber and the name that strokeName
 * finds in the strokeNames table. isResultsMeet stands apart from these and looks only at the
 * athletes' swims.
 */
#include "lenex/model.hpp"

#include <charconv>
#include <cmath>

namespace lenex {

const std::vector<StrokeName>& strokeNames() {
    static const std::vector<StrokeName> names = {
        {"FREE", "Вольный стиль"},
        {"BACK", "На спине"},
        {"BREAST", "Брасс"},
        {"FLY", "Баттерфляй"},
        {"MEDLEY", "Комплексное плавание"},
        {"IMRELAY", "Комплексная эстафета"},
        {"UNKNOWN", "Неизвестный стиль"},
        // Fin swimming, as the Russian rules of the sport name its disciplines.
        {"SURFACE", "Плавание в ластах"},
        {"BIFINS", "Плавание в классических ластах"},
        {"APNEA", "Ныряние в ластах"},
        {"IMMERSION", "Скоростное плавание в ластах с аквалангом"},
        {"MIXEDFINS", "Смешанная эстафета в ластах"},
        {"STATIC", "Статическое апноэ"},
        {"DYNAMIC", "Динамическое апноэ в ластах"},
        {"DYNAMIC_BIFINS", "Динамическое апноэ в классических ластах"},
        {"DYNAMIC_NOFINS", "Динамическое апноэ без ласт"},
        {"SPEED_APNEA", "Скоростное апноэ"},
        {"SPEED_ENDURANCE", "Апноэ на выносливость"},
    };
    return names;
}

std::string_view strokeName(std::string_view code) {
    for (const auto& row : strokeNames())
        if (row.code == code) return row.name;
    // An unlisted code comes back as a view of the caller's own text, so the result must not
    // outlive that text.
    return code;
}

std::string formatNumber(double value) {
    // Fixed notation: the shortest form alone would write 100000 as 1e+05.
    char buf[400];  // room for any finite double in fixed notation
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) return {};
    return std::string(buf, end);
}

std::string eventLabel(double distance, std::string_view stroke, int relayCount) {
    std::string label;
    // A count of 4 puts "4 × " in front; 1, 0 and negative counts put nothing.
    if (relayCount > 1) label += std::to_string(relayCount) + " \u00d7 ";
    label += formatNumber(distance);
    label += " м \u2014 ";
    label += strokeName(stroke);
    return label;
}

bool isResultsMeet(const Meet& meet) {
    // One athlete with a swims list is enough, even an empty list.
    for (const auto& club : meet.clubs)
        for (const auto& athlete : club.athletes)
            if (athlete.swims) return true;
    return false;
}

}  // namespace lenex
