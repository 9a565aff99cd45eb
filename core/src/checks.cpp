/*
 * Words the refusals of entries whose event is missing or repeated, together with the event title
 * they quote. The refusals for an athlete throw LenexError from here, while those for a relay team
 * come back as strings and leave their use to the caller. Strings are UTF-8, and the change to
 * lower case works on their bytes.
 */
#include "checks.hpp"

#include <string>

#include "lenex/error.hpp"

namespace lenex {
namespace {

// The text with its first letter lower-cased when that is a capital Cyrillic letter without
// another capital after it: "Вольный стиль" gives "вольный стиль", while a code stays.
std::string lowerFirst(std::string_view text) {
    std::string out(text);
    // The UTF-8 forms of А to Я begin with 0xD0, so Latin or empty text goes back as it is.
    if (out.size() < 2 || static_cast<unsigned char>(out[0]) != 0xD0) return out;
    auto second = static_cast<unsigned char>(out[1]);
    const bool nextIsCapital = out.size() >= 4 && static_cast<unsigned char>(out[2]) == 0xD0 &&
                               static_cast<unsigned char>(out[3]) >= 0x90 && static_cast<unsigned char>(out[3]) < 0xB0;
    if (nextIsCapital) return out;
    if (second >= 0x90 && second < 0xA0) {  // А…П
        // П is D0 9F and п is D0 BF, so the first byte stays.
        out[1] = static_cast<char>(second + 0x20);
    } else if (second >= 0xA0 && second < 0xB0) {  // Р…Я
        // From Р on, the lower case moves to the next lead byte: Р, D0 A0, becomes р, D1 80.
        out[0] = static_cast<char>(0xD1);
        out[1] = static_cast<char>(second - 0x20);
    }
    return out;
}

// "эстафеты №2 клуба Дельфин"
std::string relayTeamName(int team, std::string_view club) {
    std::string name = "эстафеты №" + std::to_string(team) + " клуба ";
    name.append(club);
    return name;
}

}  // namespace

std::string eventTitle(const Event& event) {
    std::string title = "№ ";
    title += event.number.empty() ? "—" : event.number;
    title += " · ";
    // A count of 1 or less adds no factor, so only relays show one, as in 4 × 50 м.
    if (relayCountOf(event) > 1) title += std::to_string(relayCountOf(event)) + " \u00d7 ";
    title += formatNumber(event.distance);
    title += " м ";
    title += lowerFirst(strokeName(event.stroke));
    return title;
}

void failEntryForMissingEvent(std::string_view athlete, std::string_view event) {
    std::string sentence = "Заявка спортсмена ";
    sentence.append(athlete).append(" ссылается на отсутствующую дистанцию ").append(event) += '.';
    throw LenexError(sentence);
}

void failRepeatedEntry(std::string_view athlete, const Event& event) {
    std::string sentence = "У спортсмена ";
    sentence.append(athlete).append(" несколько заявок на дистанцию ").append(eventTitle(event)) += '.';
    throw LenexError(sentence);
}

std::string relayEntryForMissingEvent(int team, std::string_view club, std::string_view event) {
    std::string sentence = "Заявка " + relayTeamName(team, club);
    sentence.append(" ссылается на отсутствующую дистанцию ").append(event) += '.';
    return sentence;
}

std::string repeatedRelayEntry(int team, std::string_view club, const Event& event) {
    return "У " + relayTeamName(team, club) + " несколько заявок на дистанцию " + eventTitle(event) + ".";
}

}  // namespace lenex
