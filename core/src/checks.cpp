#include "checks.hpp"

#include <string>

#include "lenex/error.hpp"

namespace lenex {

void failEntryForMissingEvent(std::string_view athlete, std::string_view eventId) {
    std::string sentence = "Заявка спортсмена ";
    sentence.append(athlete).append(" ссылается на отсутствующую дистанцию ").append(eventId) += '.';
    throw LenexError(sentence);
}

void failRepeatedEntry(std::string_view athlete, std::string_view eventId) {
    std::string sentence = "У спортсмена ";
    sentence.append(athlete).append(" несколько заявок на дистанцию ").append(eventId) += '.';
    throw LenexError(sentence);
}

namespace {

// "эстафеты №2 клуба Дельфин"
std::string relayTeamName(int team, std::string_view club) {
    std::string name = "эстафеты №" + std::to_string(team) + " клуба ";
    name.append(club);
    return name;
}

}  // namespace

void failRelayEntryForMissingEvent(int team, std::string_view club, std::string_view eventId) {
    std::string sentence = "Заявка " + relayTeamName(team, club);
    sentence.append(" ссылается на отсутствующую дистанцию ").append(eventId) += '.';
    throw LenexError(sentence);
}

void failRepeatedRelayEntry(int team, std::string_view club, std::string_view eventId) {
    std::string sentence = "У " + relayTeamName(team, club);
    sentence.append(" несколько заявок на дистанцию ").append(eventId) += '.';
    throw LenexError(sentence);
}

}  // namespace lenex
