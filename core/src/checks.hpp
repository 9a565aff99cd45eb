#pragma once
// What the reader refuses, shared with the writer, which must never give a document that the
// reader would refuse; and how their sentences name an event.
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "lenex/model.hpp"

namespace lenex {

// The sessions and events of a MEET element, read and checked exactly as readLenex reads them,
// with the start and end dates they give; the meet's other fields are left empty.
Meet readSchedule(pugi::xml_node meet);

// An event as sentences name it: its number and race, "№ 3 · 4 × 50 м вольный стиль".
std::string eventTitle(const Event& event);

// The refusals of an ENTRY whose event the document lacks (`event` names it as well as it is
// known), and of a second ENTRY of one athlete for one event. `athlete` is the last name, a space
// and the first name.
[[noreturn]] void failEntryForMissingEvent(std::string_view athlete, std::string_view event);
[[noreturn]] void failRepeatedEntry(std::string_view athlete, const Event& event);

// The same two for a relay team, named by its number and its club's name, as sentences.
std::string relayEntryForMissingEvent(int team, std::string_view club, std::string_view event);
std::string repeatedRelayEntry(int team, std::string_view club, const Event& event);

}  // namespace lenex
