/*
 * Judges a club's relay teams against the events they enter and words each refusal in Russian.
 * relaySwimmerReason asks about one swimmer and stops at the first obstacle; relayProblems runs
 * the club's teams through one RelayEntryChecks and gathers the sentences with their team index
 * and event. Both rest on the same steps: candidateGroups narrows the age groups, teamProblem
 * rules on the team, swimmerProblem on a person. RelayEntryChecks remembers which team first
 * claimed an athlete for an event, so teams must pass through one object in club order for a clash
 * to name the earlier team.
 */
#include "lenex/relays.hpp"

#include <unordered_set>
#include <vector>

#include "checks.hpp"

namespace lenex {
namespace {

std::string nameOf(const Athlete& athlete) { return athlete.lastName + " " + athlete.firstName; }

// Both ends are inclusive and kNoAgeBound opens its side: with min 13 and no max, 13 and 16 pass
// and 12 fails.
bool withinBounds(int value, int min, int max) {
    return (min == kNoAgeBound || value >= min) && (max == kNoAgeBound || value <= max);
}

bool inverted(int min, int max) { return min != kNoAgeBound && max != kNoAgeBound && min > max; }

// An open side of a group is an absent optional here, not kNoAgeBound as in the team's own bounds.
bool withinGroup(int value, const AgeGroup& group) {
    return (!group.minAge || *group.minAge <= value) && (!group.maxAge || value <= *group.maxAge);
}

// Such a group is held against the sum of the legs' ages; the others against each swimmer's age.
bool countsTotal(const AgeGroup& group) { return group.calculate == "TOTAL"; }

bool hasGroups(const Event& event) { return event.ageGroups && !event.ageGroups->empty(); }

// "эстафеты №2 клуба Дельфин"
std::string teamName(const RelayTeam& team, const Club& club) {
    return "эстафеты №" + std::to_string(team.number) + " клуба " + club.name;
}

// The age groups an entry of the team may be in: the one the entry names when the event has it,
// else every group; either way only groups that take the team's gender.
std::vector<const AgeGroup*> candidateGroups(const Event& event, const RelayTeam& team, const RelayEntry* entry) {
    // The pointers lead into event.ageGroups, so the event must outlive the result.
    std::vector<const AgeGroup*> groups;
    if (!hasGroups(event)) return groups;
    const AgeGroup* named = nullptr;
    if (entry && entry->ageGroupId)
        for (const AgeGroup& group : *event.ageGroups)
            if (group.id == entry->ageGroupId) named = &group;
    for (const AgeGroup& group : *event.ageGroups) {
        // A named group must still pass the gender test below, so the result can be empty although
        // the event has groups.
        if (named && &group != named) continue;
        const bool takes =
            !group.gender || group.gender->empty() || *group.gender == "A" || *group.gender == team.gender;
        if (takes) groups.push_back(&group);
    }
    return groups;
}

// What keeps the team from the event whoever swims; the first problem only, since each makes
// the ones after it meaningless.
std::optional<std::string> teamProblem(const RelayTeam& team, const Event& event,
                                       const std::vector<const AgeGroup*>& groups) {
    if (relayCountOf(event) < 2) return "Дистанция не эстафетная.";
    if (!isRelayGender(team.gender)) return "Неизвестный пол команды: " + team.gender + ".";
    // An X event takes M, F and X teams alike; the others need the same gender.
    if (event.gender != "X" && team.gender != event.gender) return "Дистанция для команд другого пола.";
    // An empty list alone is ambiguous: an event without groups gives one too, and that event sets
    // no age limits.
    if (hasGroups(event) && groups.empty()) return "Возрастные группы дистанции не для команд этого пола.";
    if (inverted(team.ageMin, team.ageMax))
        return "Наименьший возраст команды " + std::to_string(team.ageMin) + " больше наибольшего " +
               std::to_string(team.ageMax) + ".";
    if (inverted(team.ageTotalMin, team.ageTotalMax))
        return "Наименьшая сумма возрастов команды " + std::to_string(team.ageTotalMin) + " больше наибольшей " +
               std::to_string(team.ageTotalMax) + ".";
    return std::nullopt;
}

// Expects the list from candidateGroups. The age is tested for presence before the bounds, which
// dereference it.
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
        // A group that counts the total admits a person of whatever age, since only the sum can
        // break it. With groups 9 to 14 and a total of 40 to 52, a swimmer of 16 passes here.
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

// Tells why the athlete can't swim for the team, or nothing. Legs and sums are left to
// RelayEntryChecks::check, and an athlete already in this same team is no obstacle.
std::optional<std::string> relaySwimmerReason(const ReckoningSettings& settings, const Club& club,
                                              const RelayTeam& team, const Event& event, const Athlete& athlete) {
    const std::vector<const AgeGroup*> groups = candidateGroups(event, team, entryOn(team, event));
    if (auto problem = teamProblem(team, event, groups)) return problem;
    if (auto problem = swimmerProblem(team, event, groups, athlete, ageOnReckoningDate(settings, athlete)))
        return problem;
    if (club.relays)
        for (const RelayTeam& other : *club.relays) {
            // Compared by number, not address, so the caller may pass an edited copy of one of the
            // club's teams.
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
    // Counted up front so that both teams sharing a number get the sentence, not just the second.
    if (club.relays)
        for (const RelayTeam& team : *club.relays) ++teamsNumbered_[team.number];
}

std::vector<std::string> RelayEntryChecks::teamProblems(const RelayTeam& team) const {
    std::vector<std::string> problems;
    if (auto numbered = teamsNumbered_.find(team.number); numbered != teamsNumbered_.end() && numbered->second > 1)
        problems.push_back("У клуба " + club_.name + " две эстафетные команды №" + std::to_string(team.number) + ".");
    if (team.number < 1) problems.push_back("Неверный номер эстафетной команды клуба " + club_.name + ".");
    if (!isRelayGender(team.gender))
        problems.push_back("Неизвестный пол " + teamName(team, club_) + ": " + team.gender + ".");
    // kNoAgeBound is the lowest value allowed. One sentence covers all four bounds, hence the
    // break.
    for (int bound : {team.ageMin, team.ageMax, team.ageTotalMin, team.ageTotalMax})
        if (bound < kNoAgeBound) {
            problems.push_back("Некорректные возрастные границы " + teamName(team, club_) + ".");
            break;
        }
    return problems;
}

// Caches the age per athlete. A missing age is cached as well: what marks a first visit is the
// insertion, not an empty value.
std::optional<int> RelayEntryChecks::ageOf(const Athlete& athlete) {
    auto [at, added] = ages_.try_emplace(athlete.id);
    if (added) at->second = ageOnReckoningDate(settings_, athlete);
    return at->second;
}

// Returns the id of the age group the entry swims in. An empty result doesn't by itself mean
// failure, since an event without groups gives one when the entry names none; failure shows as new
// sentences in problems.
std::optional<std::string> RelayEntryChecks::check(const RelayTeam& team, const RelayEntry& entry, const Event& event,
                                                   std::vector<std::string>& problems) {
    // The caller's list may already hold sentences, so success is measured by growth, not by
    // emptiness.
    const std::size_t before = problems.size();
    const std::vector<const AgeGroup*> groups = candidateGroups(event, team, &entry);
    if (auto problem = teamProblem(team, event, groups)) {
        problems.push_back(*problem);
        return std::nullopt;
    }

    const int count = relayCountOf(event);
    if (count > kMaxRelayCount) {
        problems.push_back("Этапов больше " + std::to_string(kMaxRelayCount) + ".");
        return std::nullopt;
    }
    std::unordered_set<int> taken;
    for (const RelayPosition& position : entry.positions) {
        // A reserve, numbered -1, fills no leg, but the swimmer loop below still checks them.
        if (position.number == -1) continue;
        if (position.number < 1 || position.number > count)
            problems.push_back("Неверный номер этапа: " + std::to_string(position.number) + ".");
        else if (!taken.insert(position.number).second)
            problems.push_back("Этап " + std::to_string(position.number) + " указан дважды.");
    }
    // Only distinct legs in range are counted: legs 1, 5 and 1 in a relay of four give one filled
    // out of 4.
    if (static_cast<int>(taken.size()) != count)
        problems.push_back("Этапов заполнено: " + std::to_string(taken.size()) + " из " + std::to_string(count) + ".");

    // Per position, its swimmer's age; none where the swimmer has a problem.
    std::vector<std::pair<const RelayPosition*, std::optional<int>>> ages;
    std::unordered_set<std::string_view> inTeam;
    auto& teamOf = teamOf_[event.id];
    for (const RelayPosition& position : entry.positions) {
        auto found = athletes_.find(position.athleteId);
        if (found == athletes_.end()) {
            problems.push_back("Участник эстафеты " + position.athleteId + " не найден среди спортсменов клуба.");
            ages.emplace_back(&position, std::nullopt);
            continue;
        }
        const Athlete& athlete = *found->second;
        std::optional<int> age = ageOf(athlete);
        // The order matters: the athlete is claimed for this team in teamOf only after passing the
        // earlier tests, so a swimmer refused here doesn't block another team. Meeting the team's
        // own number again is no clash.
        std::optional<std::string> problem;
        if (!inTeam.insert(athlete.id).second)
            problem = "Спортсмен " + nameOf(athlete) + " указан в команде дважды.";
        else if (auto wrong = swimmerProblem(team, event, groups, athlete, age))
            problem = wrong;
        else if (auto [other, added] = teamOf.try_emplace(athlete.id, team.number);
                 !added && other->second != team.number)
            problem = inOtherTeam(athlete, other->second);
        if (problem) problems.push_back(*problem);
        // An empty age always comes with a sentence, and a new sentence ends the check before the
        // ages are dereferenced.
        ages.emplace_back(&position, problem ? std::nullopt : age);
    }
    // The sums need every swimmer right.
    if (problems.size() != before) return std::nullopt;

    // Reserves stay out of the sum: 12 + 11 + 12 + 10 = 45, with a reserve of 13 not added.
    int total = 0;
    for (auto [position, age] : ages)
        if (position->number != -1) total += *age;
    if (!withinBounds(total, team.ageTotalMin, team.ageTotalMax)) {
        problems.push_back("Сумма возрастов команды вне её границ.");
        return std::nullopt;
    }

    if (!hasGroups(event)) return entry.ageGroupId;
    // The first fitting group in the event's order wins. A group that doesn't count the total
    // needs every swimmer inside it, reserves included.
    for (const AgeGroup* group : groups) {
        bool fits = countsTotal(*group) ? withinGroup(total, *group) : true;
        if (!countsTotal(*group))
            for (auto [position, age] : ages) fits = fits && withinGroup(*age, *group);
        if (fits) return entry.ageGroupId ? entry.ageGroupId : group->id;
    }
    problems.push_back("Команда вне возрастных групп дистанции.");
    return std::nullopt;
}

// Sentences come team by team, those about the team itself first and without an event id, then
// entry by entry.
std::vector<RelayProblem> relayProblems(const ReckoningSettings& settings, const Club& club,
                                        const std::vector<Event>& events) {
    std::vector<RelayProblem> found;
    if (!club.relays) return found;
    std::unordered_map<std::string_view, const Event*> byId;
    for (const Event& event : events) byId.emplace(event.id, &event);
    // One object for the whole club; a new one per team would forget who is already claimed.
    RelayEntryChecks checks(settings, club);
    for (std::size_t k = 0; k < club.relays->size(); ++k) {
        const RelayTeam& team = (*club.relays)[k];
        for (std::string& sentence : checks.teamProblems(team)) found.push_back({k, std::nullopt, std::move(sentence)});
        std::unordered_set<std::string_view> entered;
        // A repeated entry gets one sentence and isn't checked further, so its swimmers aren't
        // reported a second time.
        for (const RelayEntry& entry : team.entries) {
            auto event = byId.find(entry.eventId);
            std::vector<std::string> problems;
            if (event == byId.end())
                problems.push_back(relayEntryForMissingEvent(team.number, club.name, entry.eventId));
            else if (!entered.insert(entry.eventId).second)
                problems.push_back(repeatedRelayEntry(team.number, club.name, *event->second));
            else
                checks.check(team, entry, *event->second, problems);
            for (std::string& sentence : problems) found.push_back({k, entry.eventId, std::move(sentence)});
        }
    }
    return found;
}

// Puts the team and event in front of a sentence from RelayEntryChecks::check, which names
// neither.
std::string relayEntryRefusal(const RelayTeam& team, const Club& club, const Event& event, const std::string& problem) {
    return "Недопустимая заявка " + teamName(team, club) + " на дистанцию " + eventTitle(event) + ": " + problem;
}

}  // namespace lenex
