#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lenex/document.hpp"
#include "lenex/model.hpp"

namespace lenex {

enum class ReadMode { Entries, Results, Auto };

// "entries" | "results" | "auto"; anything else is a LenexError.
ReadMode readModeFromName(std::string_view name);

// What a read let through where a document strays from LENEX in a part the coach's work does
// not need: each kind once, in the order first met, with its count and one example as written.
struct ReadAllowance {
    std::string kind;
    std::size_t count = 0;
    std::string example;
};
using ReadReport = std::vector<ReadAllowance>;

// The kinds of allowance.
namespace allowance {
inline constexpr std::string_view kDateWithTime = "dateWithTime";
inline constexpr std::string_view kRepeatedEntry = "repeatedEntry";
inline constexpr std::string_view kAthleteWithoutName = "athleteWithoutName";
inline constexpr std::string_view kAthleteWithoutBirthDate = "athleteWithoutBirthDate";
inline constexpr std::string_view kRelaySwimmerOfOtherClub = "relaySwimmerOfOtherClub";
// Followed by the status: "entryStatusDNS".
inline constexpr std::string_view kEntryStatus = "entryStatus";
}  // namespace allowance

// Reads a decoded LENEX document. The text becomes the meet's sourceXml unchanged; `report`,
// when given, receives what the read allowed.
Meet readLenex(std::string text, ReadMode mode, ReadReport* report = nullptr);

// "Прочитано с поправками: 3 даты со временем суток, 12 заявок со статусом DNS.", or empty
// when nothing was allowed.
std::string allowanceSentence(const ReadReport& report);

// The time-standard lists of a decoded LENEX document, with or without a meet: those of the
// LENEX element, then those of each meet, read as readLenex reads them. A document without a
// list that reads is a LenexError.
std::vector<TimeStandardList> readTimeStandardLists(std::string_view text);

}  // namespace lenex
