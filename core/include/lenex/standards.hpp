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

private:
    struct Standard {
        double distance;
        std::string stroke;
        int relayCount;
        std::string time;
        int hundredths;
    };
    struct List {
        std::string id, name, type, gender;
        std::optional<std::string> code;
        std::optional<int> minAge, maxAge;
        std::vector<Standard> standards;
    };

    template <class AgeOf>
    std::vector<ApplicableStandard> select(const Athlete& athlete, const Event& event, std::string_view time,
                                           AgeOf&& ageOf) const;

    friend std::vector<ApplicableStandard> timeStandardsFor(const Meet&, const Athlete&, const Event&,
                                                            std::string_view);

    std::vector<List> lists_;  // those on the meet's course
    std::unordered_map<std::string, std::size_t> byId_;
};

// The same for a single question; the meet's reckoning settings are read only when a list
// needs an age.
std::vector<ApplicableStandard> timeStandardsFor(const Meet& meet, const Athlete& athlete, const Event& event,
                                                 std::string_view time);

// Hundredths of a second in an entry time; none for "NT". Text that is not a time is a LenexError.
std::optional<int> timeInHundredths(std::string_view time);

}  // namespace lenex
