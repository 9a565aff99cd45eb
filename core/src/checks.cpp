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

}  // namespace lenex
