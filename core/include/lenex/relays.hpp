#pragma once
// The rules of relay entries, shared by the export and the swimmer picker.
//
// Gender: a team of M or F takes swimmers of its own gender only; a mixed team (X) takes any
// swimmer, in any proportion. An event of M or F takes teams of its gender; an open or mixed
// event (X) takes any team. An age group with a gender (other than A) takes teams of that gender.
// Ages on the reckoning date: every swimmer, reserves included, within the team's agemin and
// agemax; the sum over positions 1…n within agetotalmin and agetotalmax; and one age group of the
// event that fits the team, the one the entry names if it names a group of the event: each
// swimmer's age within the group's bounds, or for a group that counts the total
// (calculate="TOTAL") the sum over positions 1…n. A swimmer, reserve or not, may be in one team
// of the club per event.
#include <optional>
#include <string>
#include <unordered_map>

#include "lenex/model.hpp"
#include "lenex/times.hpp"

namespace lenex {

// Why the athlete may not swim for the team on the event, as one Russian sentence; none when
// they may. Other teams of the club are told apart from `team` by their number.
std::optional<std::string> relaySwimmerReason(const ReckoningSettings& settings, const Club& club,
                                              const RelayTeam& team, const Event& event, const Athlete& athlete);

// The checks of the export over one club's relay entries, team after team.
class RelayEntryChecks {
public:
    RelayEntryChecks(const ReckoningSettings& settings, const Club& club);

    // Checks one entry of the team on `event` (its model event); a problem is a LenexError with
    // one sentence. Gives the age group the entry is written with: the entry's own, else the
    // first group of the event that fits the team.
    std::optional<std::string> check(const RelayTeam& team, const RelayEntry& entry, const Event& event);

private:
    std::optional<int> ageOf(const Athlete& athlete);

    const ReckoningSettings& settings_;
    const Club& club_;
    std::unordered_map<std::string, const Athlete*> athletes_;
    std::unordered_map<std::string, std::optional<int>> ages_;
    // Per event id, per athlete id: the team number the athlete swims for.
    std::unordered_map<std::string, std::unordered_map<std::string, int>> teamOf_;
};

}  // namespace lenex
