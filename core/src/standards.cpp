#include "lenex/standards.hpp"

#include <algorithm>

#include "ascii.hpp"
#include "lenex/error.hpp"

namespace lenex {

namespace {

// Hundredths of a time in the form normalizeEntryTime gives, "NT" or hh:mm:ss.cc.
std::optional<int> hundredthsOf(std::string_view t) {
    if (t == "NT") return std::nullopt;
    auto two = [&](size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
    return ((two(0) * 60 + two(3)) * 60 + two(6)) * 100 + two(9);
}

}  // namespace

std::optional<int> timeInHundredths(std::string_view time) { return hundredthsOf(normalizeEntryTime(time)); }

TimeStandards::TimeStandards(const std::optional<std::vector<TimeStandardList>>& lists, std::string_view meetCourse) {
    if (!lists) return;
    const std::string course = ascii::upper(meetCourse);
    for (const TimeStandardList& source : *lists) {
        if (ascii::upper(source.course) != course || byId_.contains(source.id)) continue;
        List list{source.id, source.name, source.type, source.gender, source.code, source.minAge, source.maxAge, {}};
        for (const TimeStandard& s : source.standards) {
            // A standard whose time does not read is left out, as the reader leaves out its list.
            std::string time;
            try {
                time = normalizeEntryTime(s.time);
            } catch (const LenexError&) {
                continue;
            }
            if (std::optional<int> hundredths = hundredthsOf(time))
                list.standards.push_back(
                    {s.distance, s.stroke, s.relayCount.value_or(1), std::move(time), *hundredths});
        }
        byId_.emplace(list.id, lists_.size());
        lists_.push_back(std::move(list));
    }
}

template <class AgeOf>
std::vector<ApplicableStandard> TimeStandards::select(const Athlete& athlete, const Event& event, std::string_view time,
                                                      AgeOf&& ageOf) const {
    std::vector<ApplicableStandard> out;
    if (!event.timeStandardRefs) return out;
    std::optional<int> hundredths;
    try {
        hundredths = timeInHundredths(time);
    } catch (const LenexError&) {}
    std::optional<std::optional<int>> age;  // computed once, when a list has an age group
    std::vector<std::size_t> seen;
    for (const TimeStandardRef& ref : *event.timeStandardRefs) {
        auto found = byId_.find(ref.listId);
        if (found == byId_.end() || std::find(seen.begin(), seen.end(), found->second) != seen.end()) continue;
        seen.push_back(found->second);
        const List& list = lists_[found->second];
        if (list.gender != "X" && list.gender != athlete.gender) continue;
        auto standard = std::find_if(list.standards.begin(), list.standards.end(), [&](const Standard& s) {
            return s.distance == event.distance && s.stroke == event.stroke && s.relayCount == relayCountOf(event);
        });
        if (standard == list.standards.end()) continue;
        if (list.minAge || list.maxAge) {
            if (!age) age = ageOf();
            if (!*age || (list.minAge && **age < *list.minAge) || (list.maxAge && **age > *list.maxAge)) continue;
        }
        std::string label = ref.marker && !ref.marker->empty() ? *ref.marker
                            : list.code && !list.code->empty() ? *list.code
                                                               : list.name;
        out.push_back({list.id, std::move(label), list.type, standard->time, standard->hundredths,
                       hundredths && *hundredths <= standard->hundredths});
    }
    std::stable_sort(out.begin(), out.end(), [](const ApplicableStandard& a, const ApplicableStandard& b) {
        return a.hundredths < b.hundredths;
    });
    return out;
}

std::vector<ApplicableStandard> TimeStandards::applicable(const ReckoningSettings& settings, const Athlete& athlete,
                                                          const Event& event, std::string_view time) const {
    return select(athlete, event, time, [&] { return ageOnReckoningDate(settings, athlete); });
}

std::vector<ApplicableStandard> timeStandardsFor(const Meet& meet, const Athlete& athlete, const Event& event,
                                                 std::string_view time) {
    if (!event.timeStandardRefs) return {};
    return TimeStandards(meet.timeStandardLists, meet.course).select(athlete, event, time, [&] {
        return ageOnReckoningDate(reckoningSettings(meet), athlete);
    });
}

}  // namespace lenex
