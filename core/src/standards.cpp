/*
 * Decides which of a meet's time standards apply to an athlete in an event and whether a given
 * time meets them. The constructor turns the lists into times in hundredths and an index by list
 * id. select follows the event's references through that index and gives matches made of
 * positions, which described turns into labels and texts. Those positions count within this
 * object's lists and within the event's references, so described needs the same object and the
 * same event as select. timeStandardsFor does it all for a single question, while a prepared
 * TimeStandards can answer many.
 */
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
    // The offsets step over the separators: 00:01:09.50 gives ((0 * 60 + 1) * 60 + 9) * 100 + 50 =
    // 6950. There is no length check, so the text must already be normalized.
    return ((two(0) * 60 + two(3)) * 60 + two(6)) * 100 + two(9);
}

// None for text that is not a time: no time at all, as far as standards go.
std::optional<int> hundredthsOrNone(std::string_view time) {
    try {
        return timeInHundredths(time);
    } catch (const LenexError&) {
        return std::nullopt;
    }
}

}  // namespace

// A LenexError for unreadable text goes on to the caller; an empty result means "NT" alone.
std::optional<int> timeInHundredths(std::string_view time) { return hundredthsOf(normalizeEntryTime(time)); }

TimeStandards::TimeStandards(const std::optional<std::vector<TimeStandardList>>& lists, std::string_view meetCourse) {
    if (!lists) return;
    const std::string course = ascii::upper(meetCourse);
    lists_.reserve(lists->size());
    for (const TimeStandardList& source : *lists) {
        // Lists of another course are kept with onCourse false, so positions here stay those of
        // the source lists.
        List& list = lists_.emplace_back(List{source.id,
                                              source.name,
                                              source.type,
                                              source.gender,
                                              source.code,
                                              source.minAge,
                                              source.maxAge,
                                              ascii::upper(source.course) == course,
                                              {}});
        byId_.emplace(list.id, lists_.size() - 1);
        list.standards.reserve(source.standards.size());
        for (const TimeStandard& s : source.standards) {
            // A standard whose time does not read is never met nor shown, as the reader leaves
            // out its list.
            Standard& standard =
                list.standards.emplace_back(Standard{s.distance, s.stroke, s.relayCount.value_or(1), {}, {}});
            try {
                standard.time = normalizeEntryTime(s.time);
                standard.hundredths = hundredthsOf(standard.time);
            } catch (const LenexError&) {}
        }
    }
}

// Tries each reference in document order and adds a match only after list, course, gender, race
// and age all fit. ageOf is a callable, so the age is worked out only if some list asks for it.
template <class AgeOf>
std::vector<StandardMatch> TimeStandards::select(const Athlete& athlete, const Event& event, std::string_view time,
                                                 AgeOf&& ageOf) const {
    std::vector<StandardMatch> out;
    if (!event.timeStandardRefs) return out;
    const std::optional<int> hundredths = hundredthsOrNone(time);
    // The outer optional tells whether ageOf was called, the inner one whether the age is known.
    std::optional<std::optional<int>> age;  // computed once, when a list has an age group
    const std::vector<TimeStandardRef>& refs = *event.timeStandardRefs;
    for (std::size_t r = 0; r < refs.size(); ++r) {
        auto found = byId_.find(refs[r].listId);
        if (found == byId_.end()) continue;
        const std::size_t l = found->second;
        // A list referred to twice counts once, with its first reference.
        auto earlier = [&](const StandardMatch& m) { return m.list == l; };
        // If the first reference was turned down, out holds nothing for the list, but the second
        // then fails the same tests, as none of them depends on the reference.
        if (std::find_if(out.begin(), out.end(), earlier) != out.end()) continue;
        const List& list = lists_[l];
        if (!list.onCourse || (list.gender != "X" && list.gender != athlete.gender)) continue;
        auto standard = std::find_if(list.standards.begin(), list.standards.end(), [&](const Standard& s) {
            // A standard of no known stroke cannot say which race it is for.
            return s.hundredths && s.distance == event.distance && s.stroke == event.stroke && s.stroke != "UNKNOWN" &&
                   s.relayCount == relayCountOf(event);
        });
        if (standard == list.standards.end()) continue;
        if (list.minAge || list.maxAge) {
            if (!age) age = ageOf();
            // Both bounds are inclusive, and an unknown age fails a list with either bound.
            if (!*age || (list.minAge && **age < *list.minAge) || (list.maxAge && **age > *list.maxAge)) continue;
        }
        StandardMatch& match = out.emplace_back();
        match.list = l;
        match.standard = static_cast<std::size_t>(standard - list.standards.begin());
        match.ref = r;
        // An empty marker or code counts as missing. Only the choice is stored; described fetches
        // the text.
        match.label = refs[r].marker && !refs[r].marker->empty() ? StandardMatch::Label::Marker
                      : list.code && !list.code->empty()         ? StandardMatch::Label::Code
                                                                 : StandardMatch::Label::Name;
        match.hundredths = *standard->hundredths;
        // An equal time meets the standard. Without a time the match is still given, as not met.
        match.met = hundredths && *hundredths <= match.hundredths;
    }
    // Fastest first; stable, so equal times keep the order of the references.
    std::stable_sort(out.begin(), out.end(),
                     [](const StandardMatch& a, const StandardMatch& b) { return a.hundredths < b.hundredths; });
    return out;
}

std::vector<ApplicableStandard> TimeStandards::described(const Event& event,
                                                         const std::vector<StandardMatch>& matches) const {
    std::vector<ApplicableStandard> out;
    out.reserve(matches.size());
    for (const StandardMatch& m : matches) {
        const List& list = lists_[m.list];
        const std::string& label = m.label == StandardMatch::Label::Marker ? *event.timeStandardRefs->at(m.ref).marker
                                   : m.label == StandardMatch::Label::Code ? *list.code
                                                                           : list.name;
        out.push_back({list.id, label, list.type, time(m.list, m.standard), m.hundredths, m.met});
    }
    return out;
}

std::vector<StandardMatch> TimeStandards::matches(const ReckoningSettings& settings, const Athlete& athlete,
                                                  const Event& event, std::string_view time) const {
    return select(athlete, event, time, [&] { return ageOnReckoningDate(settings, athlete); });
}

std::vector<ApplicableStandard> TimeStandards::applicable(const ReckoningSettings& settings, const Athlete& athlete,
                                                          const Event& event, std::string_view time) const {
    return described(event, matches(settings, athlete, event, time));
}

std::vector<ApplicableStandard> timeStandardsFor(const Meet& meet, const Athlete& athlete, const Event& event,
                                                 std::string_view time) {
    // Answered before the lists are prepared, as no reference means no match.
    if (!event.timeStandardRefs) return {};
    const TimeStandards standards(meet.timeStandardLists, meet.course);
    return standards.described(event, standards.select(athlete, event, time, [&] {
        return ageOnReckoningDate(reckoningSettings(meet), athlete);
    }));
}

}  // namespace lenex
