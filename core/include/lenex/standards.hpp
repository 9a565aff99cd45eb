#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lenex/model.hpp"
#include "lenex/times.hpp"

namespace lenex {

// One standard of a list an event refers to, as it applies to one athlete's time.
struct ApplicableStandard {
    std::string listId;
    std::string label;  // the reference's marker, else the list's code, else its name
    std::string type;
    std::string time;  // hh:mm:ss.cc
    int hundredths = 0;
    bool met = false;  // the time is equal or faster
};

// The same by position: the list's index among the lists given, the standard's in its list, the
// reference's in the event's, and which text labels it.
struct StandardMatch {
    enum class Label { Marker, Code, Name };
    std::size_t list = 0, standard = 0, ref = 0;
    Label label = Label::Name;
    int hundredths = 0;
    bool met = false;
};

// A meet's time-standard lists, prepared once for many athletes, events and times.
class TimeStandards {
public:
    TimeStandards() = default;
    TimeStandards(const std::optional<std::vector<TimeStandardList>>& lists, std::string_view meetCourse);

    // The standards of the lists `event` refers to that apply to the athlete: the meet's course,
    // the athlete's gender, the age on the reckoning date within the list's age group, the
    // event's swim style. Fastest first; none is met without a time, or with text that is not
    // one. The settings are used only when a list has an age group.
    std::vector<ApplicableStandard> applicable(const ReckoningSettings& settings, const Athlete& athlete,
                                               const Event& event, std::string_view time) const;
    std::vector<StandardMatch> matches(const ReckoningSettings& settings, const Athlete& athlete, const Event& event,
                                       std::string_view time) const;

    // A standard's time, hh:mm:ss.cc, by its list's index and its own; empty when it does not read.
    const std::string& time(std::size_t list, std::size_t standard) const {
        return lists_[list].standards[standard].time;
    }

private:
    struct Standard {
        double distance;
        std::string stroke;
        int relayCount;
        std::string time;  // normalised; empty when it does not read
        std::optional<int> hundredths;
    };
    struct List {
        std::string id, name, type, gender;
        std::optional<std::string> code;
        std::optional<int> minAge, maxAge;
        bool onCourse;
        std::vector<Standard> standards;
    };

    template <class AgeOf>
    std::vector<StandardMatch> select(const Athlete& athlete, const Event& event, std::string_view time,
                                      AgeOf&& ageOf) const;
    std::vector<ApplicableStandard> described(const Event& event, const std::vector<StandardMatch>& matches) const;

    friend std::vector<ApplicableStandard> timeStandardsFor(const Meet&, const Athlete&, const Event&,
                                                            std::string_view);

    std::vector<List> lists_;                            // as given
    std::unordered_map<std::string, std::size_t> byId_;  // the first list of each id
};

// The same for a single question; the meet's reckoning settings are read only when a list
// needs an age.
std::vector<ApplicableStandard> timeStandardsFor(const Meet& meet, const Athlete& athlete, const Event& event,
                                                 std::string_view time);

// Hundredths of a second in an entry time; none for "NT". Text that is not a time is a LenexError.
std::optional<int> timeInHundredths(std::string_view time);

}  // namespace lenex
