#include "lenex/relays.hpp"

#include <unordered_set>
#include <vector>

#include "lenex/error.hpp"

namespace lenex {
namespace {

std::string nameOf(const Athlete& athlete) { return athlete.lastName + " " + athlete.firstName; }

bool withinBounds(int value, int min, int max) {
    return (min == kNoAgeBound || value >= min) && (max == kNoAgeBound || value <= max);
}

bool withinGroup(int value, const AgeGroup& group) {
    return (!group.minAge || *group.minAge <= value) && (!group.maxAge || value <= *group.maxAge);
}

bool countsTotal(const AgeGroup& group) { return group.calculate == "TOTAL"; }

bool hasGroups(const Event& event) { return event.ageGroups && !event.ageGroups->empty(); }

// The age groups an entry of the team may be in: the one the entry names when the event has it,
// else every group; either way only groups that take the team's gender.
std::vector<const AgeGroup*> candidateGroups(const Event& event, const RelayTeam& team, const RelayEntry* entry) {
    std::vector<const AgeGroup*> groups;
    if (!hasGroups(event)) return groups;
    const AgeGroup* named = nullptr;
    if (entry && entry->ageGroupId)
        for (const AgeGroup& group : *event.ageGroups)
            if (group.id == entry->ageGroupId) named = &group;
    for (const AgeGroup& group : *event.ageGroups) {
        if (named && &group != named) continue;
        const bool takes =
            !group.gender || group.gender->empty() || *group.gender == "A" || *group.gender == team.gender;
        if (takes) groups.push_back(&group);
    }
    return groups;
}

std::optional<std::string> teamProblem(const RelayTeam& team, const Event& event,
                                       const std::vector<const AgeGroup*>& groups) {
    if (relayCountOf(event) < 2) return "Дистанция не эстафетная.";
    if (!isRelayGender(team.gender)) return "Неизвестный пол команды: " + team.gender + ".";
    if (event.gender != "X" && team.gender != event.gender) return "Дистанция для команд другого пола.";
    if (hasGroups(event) && groups.empty()) return "Возрастные группы дистанции не для команд этого пола.";
    return std::nullopt;
}

std::optional<std::string> swimmerProblem(const RelayTeam& team, const Event& event,
                                          const std::vector<const AgeGroup*>& groups, const Athlete& athlete,
                                          std::optional<int> age) {
    if (team.gender != "X" && athlete.gender != team.gender)
        return "Спортсмен " + nameOf(athlete) + " не подходит команде по полу.";
    if (!age) return "Не указана дата рождения спортсмена " + nameOf(athlete) + ".";
    if (!withinBounds(*age, team.ageMin, team.ageMax))
        return "Возраст спортсмена " + nameOf(athlete) + " вне возрастных границ команды.";
    if (hasGroups(event)) {
        bool fits = false;
        for (const AgeGroup* group : groups) fits = fits || countsTotal(*group) || withinGroup(*age, *group);
        if (!fits) return "Возраст спортсмена " + nameOf(athlete) + " вне возрастных групп дистанции.";
    }
    return std::nullopt;
}

std::string inOtherTeam(const Athlete& athlete, int team) {
    return "Спортсмен " + nameOf(athlete) + " уже заявлен в эстафете №" + std::to_string(team) + " на эту дистанцию.";
}

const RelayEntry* entryOn(const RelayTeam& team, const Event& event) {
    for (const RelayEntry& entry : team.entries)
        if (entry.eventId == event.id) return &entry;
    return nullptr;
}

}  // namespace

std::optional<std::string> relaySwimmerReason(const ReckoningSettings& settings, const Club& club,
                                              const RelayTeam& team, const Event& event, const Athlete& athlete) {
    const std::vector<const AgeGroup*> groups = candidateGroups(event, team, entryOn(team, event));
    if (auto problem = teamProblem(team, event, groups)) return problem;
    if (auto problem = swimmerProblem(team, event, groups, athlete, ageOnReckoningDate(settings, athlete)))
        return problem;
    if (club.relays)
        for (const RelayTeam& other : *club.relays) {
            if (other.number == team.number) continue;
            if (const RelayEntry* entry = entryOn(other, event))
                for (const RelayPosition& position : entry->positions)
                    if (position.athleteId == athlete.id) return inOtherTeam(athlete, other.number);
        }
    return std::nullopt;
}

RelayEntryChecks::RelayEntryChecks(const ReckoningSettings& settings, const Club& club)
    : settings_(settings), club_(club) {
    for (const Athlete& athlete : club.athletes) athletes_.emplace(athlete.id, &athlete);
    std::unordered_set<int> numbers;
    if (club.relays)
        for (const RelayTeam& team : *club.relays)
            if (!numbers.insert(team.number).second)
                throw LenexError("У клуба " + club.name + " две эстафетные команды №" + std::to_string(team.number) +
                                 ".");
}

std::optional<int> RelayEntryChecks::ageOf(const Athlete& athlete) {
    auto [at, added] = ages_.try_emplace(athlete.id);
    if (added) at->second = ageOnReckoningDate(settings_, athlete);
    return at->second;
}

std::optional<std::string> RelayEntryChecks::check(const RelayTeam& team, const RelayEntry& entry, const Event& event) {
    auto fail = [&](const std::string& reason) {
        throw LenexError("Недопустимая заявка эстафеты №" + std::to_string(team.number) + " клуба " + club_.name +
                         " на дистанцию №" + event.number + ": " + reason);
    };
    const std::vector<const AgeGroup*> groups = candidateGroups(event, team, &entry);
    if (auto problem = teamProblem(team, event, groups)) fail(*problem);

    const int count = relayCountOf(event);
    if (count > kMaxRelayCount) fail("Этапов больше " + std::to_string(kMaxRelayCount) + ".");
    std::vector<bool> taken(static_cast<std::size_t>(count) + 1);
    int filled = 0;
    for (const RelayPosition& position : entry.positions) {
        if (position.number == -1) continue;
        if (position.number < 1 || position.number > count)
            fail("Неверный номер этапа: " + std::to_string(position.number) + ".");
        if (taken[position.number]) fail("Этап " + std::to_string(position.number) + " указан дважды.");
        taken[position.number] = true;
        ++filled;
    }
    if (filled != count) fail("Этапов заполнено: " + std::to_string(filled) + " из " + std::to_string(count) + ".");

    // Per position, its swimmer and age.
    std::vector<std::pair<const RelayPosition*, int>> ages;
    std::unordered_set<std::string_view> inTeam;
    auto& teamOf = teamOf_[event.id];
    for (const RelayPosition& position : entry.positions) {
        auto found = athletes_.find(position.athleteId);
        if (found == athletes_.end())
            fail("Участник эстафеты " + position.athleteId + " не найден среди спортсменов клуба.");
        const Athlete& athlete = *found->second;
        if (!inTeam.insert(athlete.id).second) fail("Спортсмен " + nameOf(athlete) + " указан в команде дважды.");
        std::optional<int> age = ageOf(athlete);
        if (auto problem = swimmerProblem(team, event, groups, athlete, age)) fail(*problem);
        auto [other, added] = teamOf.try_emplace(athlete.id, team.number);
        if (!added && other->second != team.number) fail(inOtherTeam(athlete, other->second));
        ages.emplace_back(&position, *age);
    }

    int total = 0;
    for (auto [position, age] : ages)
        if (position->number != -1) total += age;
    if (!withinBounds(total, team.ageTotalMin, team.ageTotalMax)) fail("Сумма возрастов команды вне её границ.");

    if (!hasGroups(event)) return entry.ageGroupId;
    for (const AgeGroup* group : groups) {
        bool fits = countsTotal(*group) ? withinGroup(total, *group) : true;
        if (!countsTotal(*group))
            for (auto [position, age] : ages) fits = fits && withinGroup(age, *group);
        if (fits) return entry.ageGroupId ? entry.ageGroupId : group->id;
    }
    fail("Команда вне возрастных групп дистанции.");
    return std::nullopt;
}

}  // namespace lenex
