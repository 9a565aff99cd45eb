#pragma once
// What the reader refuses, shared with the writer, which must never give a document that the
// reader would refuse.
#include <string_view>

#include <pugixml.hpp>

#include "lenex/model.hpp"

namespace lenex {

// The sessions and events of a MEET element, read and checked exactly as readLenex reads them;
// the meet's other fields are left empty.
Meet readSchedule(pugi::xml_node meet);

// The refusals of an ENTRY whose event the document lacks, and of a second ENTRY of one athlete
// for one event. `athlete` is the last name, a space and the first name.
[[noreturn]] void failEntryForMissingEvent(std::string_view athlete, std::string_view eventId);
[[noreturn]] void failRepeatedEntry(std::string_view athlete, std::string_view eventId);

// The same two for a relay team, named by its number and its club's name.
[[noreturn]] void failRelayEntryForMissingEvent(int team, std::string_view club, std::string_view eventId);
[[noreturn]] void failRepeatedRelayEntry(int team, std::string_view club, std::string_view eventId);

}  // namespace lenex
