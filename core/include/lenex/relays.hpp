#pragma once
// The rules of relay entries, shared by the export, the swimmer picker and the team cards.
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
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lenex/model.hpp"
#include "lenex/times.hpp"

namespace lenex {

// Why the athlete may not swim for the team on the event, as one Russian sentence; none when
// they may. Other teams of the club are told apart from `team` by their number.
std::optional<std::string> relaySwimmerReason(const ReckoningSettings& settings, const Club& club,
                                              const RelayTeam& team, const Event& event, const Athlete& athlete);

// The checks of the export over one club's relay teams, team after team. Each check gives every
// problem it finds, in the export's order: the first is the one the export ends with.
class RelayEntryChecks {
public:
    RelayEntryChecks(const ReckoningSettings& settings, const Club& club);

    // Of the team itself (its number, also against the club's other teams, its gender and its
    // bounds), each a whole sentence that names the team.
    std::vector<std::string> teamProblems(const RelayTeam& team) const;

    // Of one entry of the team on `event` (its model event), each a sentence that the export puts
    // after the entry's name. Gives the age group the entry is written with: the entry's own,
    // else the first group of the event that fits the team.
    std::optional<std::string> check(const RelayTeam& team, const RelayEntry& entry, const Event& event,
                                     std::vector<std::string>& problems);

private:
    std::optional<int> ageOf(const Athlete& athlete);

    const ReckoningSettings& settings_;
    const Club& club_;
    std::unordered_map<std::string, const Athlete*> athletes_;
    std::unordered_map<std::string, std::optional<int>> ages_;
    std::unordered_map<int, int> teamsNumbered_;
    // Per event id, per athlete id: the team number the athlete swims for.
    std::unordered_map<std::string, std::unordered_map<std::string, int>> teamOf_;
};

// One problem of a club's relay teams: the team (its place in the club's relays), the event of
// the entry it is about (none for the team itself) and its sentence.
struct RelayProblem {
    std::size_t team = 0;
    std::optional<std::string> eventId;
    std::string sentence;
};

// Every problem the export would find in the club's relay teams, team after team, each entry in
// order; `events` are the meet's.
std::vector<RelayProblem> relayProblems(const ReckoningSettings& settings, const Club& club,
                                        const std::vector<Event>& events);

// The sentence that ends the export for a problem of an entry: "Недопустимая заявка эстафеты №2
// клуба Дельфин на дистанцию № 3 · 4 × 50 м вольный стиль: " and the problem.
std::string relayEntryRefusal(const RelayTeam& team, const Club& club, const Event& event, const std::string& problem);

}  // namespace lenex
