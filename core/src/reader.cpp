/*
 * Turns a parsed LENEX tree into a Meet, and throws LenexError with a Russian message when the
 * document has to be refused. Sessions and events are read first, because entries, relay entries
 * and swims are looked up among them; clubs follow, with every athlete read before the first relay
 * team. Swims wait in PendingSwims and enter the Meet only after the tree is freed. Tolerated
 * deviations are counted in Allowances, and allowanceSentence words that report for the user.
 */
#include "lenex/reader.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "ascii.hpp"
#include "checks.hpp"
#include "id_map.hpp"
#include "lenex/error.hpp"
#include "lenex/times.hpp"
#include "read_parsed.hpp"
#include "xml.hpp"

namespace lenex {
namespace {

// Being noreturn, it can end a function that returns a value, as in readModeFromName.
[[noreturn]] void fail(std::string message) { throw LenexError(message); }

// A number written in decimal, as in "50", " 12.5", "1e2"; empty text is 0.
std::optional<double> parseNumber(std::string_view text) {
    text = ascii::trim(text);
    if (text.empty()) return 0.0;
    // from_chars takes no leading plus, so it is cut off here. What follows is checked because
    // "+-5" would otherwise be read as -5.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-') return std::nullopt;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "50m" stops at the "m" and gives none. from_chars does read
    // "inf" and "nan", so callers have to test for a finite value themselves.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Passes 50.0 as 50 and refuses 12.5. The range is checked before the cast because converting a
// double that does not fit into an int is undefined behaviour.
std::optional<int> asWholeInt(std::optional<double> v) {
    if (!v || !std::isfinite(*v) || std::trunc(*v) != *v) return std::nullopt;
    if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

// The views are read only during the call, so temporaries made in the caller's expression may be
// passed.
std::string concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out += p;
    return out;
}

// What a required attribute is called for the user: a refusal names the field, not the attribute.
std::string_view fieldName(std::string_view attribute) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"name", "название"},
        {"number", "номер"},
        {"eventid", "идентификатор дистанции"},
        {"athleteid", "идентификатор спортсмена"},
        {"distance", "длина"},
        {"stroke", "способ плавания"},
        {"firstname", "имя"},
        {"lastname", "фамилия"},
        {"birthdate", "дата рождения"},
        {"gender", "пол"},
    };
    for (const auto& [from, to] : names)
        if (from == attribute) return to;
    // An attribute without a row in the table is shown under its own name.
    return attribute;
}

// A required attribute, trimmed; the context is put together only for the failure.
template <class... Context>
std::string_view required(pugi::xml_node node, const char* name, const Context&... context) {
    // pugixml gives an empty string for a missing attribute, so absent, empty and blank values are
    // all refused alike. The returned view points into the document and must not outlive it.
    std::string_view value = ascii::trim(node.attribute(name).value());
    if (value.empty())
        fail(concat({"Некорректный LENEX: ", std::string_view(context)..., " — отсутствует ", fieldName(name), "."}));
    return value;
}

// The same, with a context made by `context()` only for the failure.
template <class Context>
std::string_view requiredIn(pugi::xml_node node, const char* name,
                            const Context& context) requires std::is_invocable_r_v<std::string, Context> {
    std::string_view value = ascii::trim(node.attribute(name).value());
    if (value.empty()) fail(concat({"Некорректный LENEX: ", context(), " — отсутствует ", fieldName(name), "."}));
    return value;
}

// An element as a refusal names it: its attribute's text after a lead-in, or nothing when it has none.
std::string labelOf(pugi::xml_node node, const char* attribute, std::string_view lead) {
    // With number="5" and the lead " №" this gives " №5". The lead carries the space, so a message
    // reads well with the label and without it.
    std::string_view value = ascii::trim(node.attribute(attribute).value());
    return value.empty() ? std::string() : concat({lead, value});
}

// An athlete as a refusal names it: the names the file gives, never its id.
std::string personOf(pugi::xml_node node) {
    std::string out;
    for (const char* name : {"lastname", "firstname"}) {
        std::string_view part = ascii::trim(node.attribute(name).value());
        // Each part brings its own leading space, so the result can directly follow the word
        // "спортсмен" and is empty when both names are missing.
        if (!part.empty()) out.append(" ").append(part);
    }
    return out;
}

// An optional attribute as written; absent or empty gives none.
std::optional<std::string> orAbsent(pugi::xml_node node, const char* name) {
    const char* value = node.attribute(name).value();
    // The value is not trimmed: one made of spaces counts as present and is kept.
    if (!*value) return std::nullopt;
    return std::string(value);
}

// An attribute's text as written, empty when absent. Fallback chains ("X, else Y") move on
// when this is empty.
std::string_view textOf(pugi::xml_attribute a) { return a.value(); }

size_t countChildren(pugi::xml_node parent, std::string_view upperName) {
    size_t n = 0;
    xml::forEachChild(parent, upperName, [&](pugi::xml_node) { ++n; });
    return n;
}

// Each group needs at least one zero: "0" and "00:00.00" are zero times, while "", "0:" and ".0"
// are not.
bool isZeroTime(std::string_view t) {
    // 0+ (:0+)* (.0+)?
    size_t i = 0;
    auto zeros = [&] {
        size_t from = i;
        while (i < t.size() && t[i] == '0') ++i;
        return i > from;
    };
    if (!zeros()) return false;
    while (i < t.size() && t[i] == ':') {
        ++i;
        if (!zeros()) return false;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!zeros()) return false;
    }
    return i == t.size();
}

// "00:00:00", optionally followed by "." and one or two zeros.
bool isZeroEntryTime(std::string_view t) {
    // For a shorter text substr returns what there is and the comparison fails, so remove_prefix
    // never cuts more than the text holds.
    if (t.substr(0, 8) != "00:00:00") return false;
    t.remove_prefix(8);
    return t.empty() || t == ".0" || t == ".00";
}

// An age bound: absent, empty or -1 is open; none at all when the text is not a whole number.
std::optional<std::optional<int>> ageBound(pugi::xml_node node, const char* name) {
    // The outer optional says whether the text could be read, the inner one whether there is a
    // bound. in_place is needed because a plain nullopt would make the outer one empty, which
    // means a failure.
    const std::optional<std::optional<int>> open(std::in_place, std::nullopt);
    const char* value = node.attribute(name).value();
    if (!*value) return open;
    std::optional<int> age = asWholeInt(parseNumber(value));
    if (!age) return std::nullopt;
    if (*age == -1) return open;
    return age;
}

bool isMarkLetter(std::string_view t) {
    return t.size() == 1 && (ascii::upper(t[0]) == 'X' || ascii::upper(t[0]) == 'H');
}

// Swim records are made once the parsed document is gone: they are most of a results meet,
// and they can then take the memory the document held.
class PendingSwims {
public:
    // Per event, everything of its records but time and status.
    std::vector<SwimRecord> templates;

    // Has to be called before add for the same athlete, since add counts each swim for the last
    // owner. The athlete is kept as two indices, which stay right when the Meet is moved out of
    // the reader.
    void beginAthlete(size_t club, size_t athlete) { owners_.push_back({club, athlete, 0}); }

    void add(size_t event, std::string time, std::string status) {
        swims_.push_back({event, std::move(time), std::move(status)});
        ++owners_.back().count;
    }

    // Walks owners and swims side by side with one iterator, which works because both were
    // appended in the same order and the counts add up to the number of swims. Counts of 2, 0 and
    // 3 take swims 0 to 1, none, and 2 to 4. Each owner's swims list must already exist, and the
    // strings are moved out, so this runs once.
    void fill(Meet& meet) {
        auto swim = swims_.begin();
        for (const Owner& owner : owners_) {
            auto& records = *meet.clubs[owner.club].athletes[owner.athlete].swims;
            records.reserve(owner.count);
            for (size_t i = 0; i < owner.count; ++i, ++swim) {
                // Starts as a copy of the event's template, so the template's index must equal the
                // event's index that add was given.
                SwimRecord& record = records.emplace_back(templates[swim->event]);
                record.time = std::move(swim->time);
                record.status = std::move(swim->status);
            }
        }
    }

private:
    struct Swim {
        size_t event;
        std::string time, status;
    };
    struct Owner {
        size_t club, athlete, count;
    };
    std::vector<Swim> swims_;  // in document order
    std::vector<Owner> owners_;
};

// What the read allowed, each kind once with its first example.
class Allowances {
public:
    // The example is a callable and runs only when the kind is new, so a repeated deviation costs
    // no text building. Its result is copied into the report, so it may return a view into the
    // document.
    template <class Example>
    void add(std::string_view kind, Example&& example) {
        for (ReadAllowance& known : report_)
            if (known.kind == kind) {
                ++known.count;
                return;
            }
        report_.push_back({std::string(kind), 1, std::string(example())});
    }

    // Moves the list out, so it is meant to be called once, after the reading is over.
    ReadReport take() { return std::move(report_); }

private:
    ReadReport report_;
};

class Reader {
public:
    // The swims belong to the caller because they are needed after the reader's work is done and
    // the tree is gone.
    Reader(pugi::xml_node meetNode, ReadMode mode, PendingSwims& swims)
        : meetNode_(meetNode), mode_(mode), swims_(swims) {}

    ReadReport report() { return allowances_.take(); }

    Meet read() {
        // First, because everything below relies on the events, the sessions and the date range
        // that it collects.
        readSessions();
        // Auto is settled once for the whole meet: a single RESULT element anywhere under it
        // selects results, and ENTRIES of athletes are then not read.
        if (mode_ == ReadMode::Auto)
            mode_ = xml::hasDescendant(meetNode_, "RESULT") ? ReadMode::Results : ReadMode::Entries;
        // Needs the settled mode and the complete list of events with their sessions.
        prepareSwimTemplates();
        readClubs();
        meet_.name = required(meetNode_, "name", "соревнование");
        meet_.city = meetNode_.attribute("city").value();
        std::string_view course = textOf(meetNode_.attribute("course"));
        // A meet without a course takes that of its first session, which may be empty too.
        meet_.course = course.empty() ? firstSessionCourse_ : course;
        meet_.startDate = firstDate_;
        meet_.endDate = lastDate_;
        // Comes after the sessions because it also removes references from the events already
        // read.
        readTimeStandardLists();
        readMeetLimits();
        noteAgeDate();
        // The meet is moved out, so the reader can't read a second time; only report() is still to
        // be called.
        return std::move(meet_);
    }

    // Reads the sessions, their events and the date range, and nothing else: the meet's name,
    // clubs, limits and standard lists stay unset, and the events' standard references are not
    // checked against any lists.
    Meet schedule() {
        readSessions();
        meet_.startDate = firstDate_;
        meet_.endDate = lastDate_;
        return std::move(meet_);
    }

private:
    void readSessions() {
        pugi::xml_node sessions = xml::child(meetNode_, "SESSIONS");
        if (!sessions) fail("В LENEX отсутствует расписание SESSIONS.");
        // Room for all the events first: a meet may have many thousands, and a full list moves each.
        std::size_t events = 0;
        xml::forEachChild(sessions, "SESSION", [&](pugi::xml_node node) {
            xml::forEachChild(xml::child(node, "EVENTS"), "EVENT", [&](pugi::xml_node) { ++events; });
        });
        meet_.events.reserve(events);
        eventIndex_.reserve(events);
        eventSession_.reserve(events);
        eventStyleIds_.reserve(events);
        std::unordered_set<std::string> sessionIds;
        xml::forEachChild(sessions, "SESSION", [&](pugi::xml_node node) {
            Session session;
            session.number = required(node, "number", "сессия");
            std::string_view id = textOf(node.attribute("sessionid"));
            // The made-up id goes through the same check for duplicates as a given one, so two
            // sessions numbered 1 without ids are refused.
            session.id = id.empty() ? "session-" + session.number : std::string(id);
            if (!sessionIds.insert(session.id).second) fail("Повторяющийся идентификатор сессии: " + session.id);
            std::string_view date = textOf(node.attribute("date"));
            // Stored as written (a bare year stays a year), but for a time of day.
            if (!date.empty()) session.date = dateOf(date, "сессии " + session.number, true);
            pugi::xml_attribute name = node.attribute("name");
            // Only an absent name gets the default; a name given as empty stays empty.
            session.name = name ? std::string(name.value()) : "Сессия " + session.number;
            session.startTime = orAbsent(node, "daytime");
            session.maxEntriesAthlete = readLimit(node, "maxentriesathlete");
            session.maxEntriesRelay = readLimit(node, "maxentriesrelay");
            // Added for each session, with or without a course, so that the index matches
            // meet_.sessions.
            sessionCourses_.emplace_back(textOf(node.attribute("course")));
            // The session itself is added further down, so the list is empty here only for the
            // first one.
            if (meet_.sessions.empty()) firstSessionCourse_ = sessionCourses_.back();
            // The range grows by comparing dates as text, and a session without a date leaves it
            // alone.
            if (!session.date.empty()) {
                if (firstDate_.empty() || session.date < firstDate_) firstDate_ = session.date;
                if (lastDate_.empty() || session.date > lastDate_) lastDate_ = session.date;
            }
            // Must come before the events are read: readEvent assigns an event to the last session
            // in the list. The local session is moved from here on and must not be used again.
            meet_.sessions.push_back(std::move(session));
            if (pugi::xml_node events = xml::child(node, "EVENTS"))
                xml::forEachChild(events, "EVENT", [&](pugi::xml_node e) { readEvent(e); });
        });
        // Either list may be empty on its own: a session without events is accepted as long as
        // some other session has one.
        if (meet_.sessions.empty() || meet_.events.empty()) fail("В LENEX нет сессий с дистанциями.");
    }

    void readEvent(pugi::xml_node node) {
        // The session being read is always the last one added.
        const size_t sessionIndex = meet_.sessions.size() - 1;
        Event event;
        // Named by its number, as the programme shows it: the id means nothing to the user.
        const std::string label = labelOf(node, "number", " №");
        std::string_view id = required(node, "eventid", "дистанция", label);
        event.id = id;
        // The stored value is the position the event will take when it is pushed at the end of
        // this method. Any failure in between throws, so the index never points at a missing
        // event.
        if (!eventIndex_.emplace(id, meet_.events.size()).second)
            fail(concat({"Повторяющийся идентификатор дистанции", label, "."}));

        pugi::xml_node style = xml::child(node, "SWIMSTYLE");
        if (!style) fail(concat({"Дистанция", label, " не содержит SWIMSTYLE."}));
        // The text must pass required first, since parseNumber would read an empty distance as 0
        // and the user would get a less exact message.
        std::optional<double> distance = parseNumber(required(style, "distance", "дистанция", label));
        pugi::xml_attribute relayAttr = style.attribute("relaycount");
        // An absent relaycount means 1. One that is present but empty is read as 0 and refused
        // below.
        std::optional<int> relayCount = asWholeInt(relayAttr ? parseNumber(relayAttr.value()) : 1.0);
        // The test for a finite value is needed besides the comparison: "inf" is above zero, and
        // "nan" is not below or equal to it.
        if (!distance || !std::isfinite(*distance) || *distance <= 0 || !relayCount || *relayCount < 1)
            fail(concat({"Неверные параметры SWIMSTYLE для дистанции", label, "."}));
        if (*relayCount > kMaxRelayCount)
            fail(concat({"В эстафете дистанции", label, " слишком много этапов: ", ascii::trim(relayAttr.value()),
                         " (не больше ", std::to_string(kMaxRelayCount), ")."}));
        event.distance = *distance;
        event.relayCount = *relayCount;
        event.stroke = ascii::upper(required(style, "stroke", "дистанция", label));

        pugi::xml_attribute genderAttr = node.attribute("gender");
        std::string gender = genderAttr ? ascii::upper(genderAttr.value()) : "A";
        if (!isEventGender(gender)) fail("Неизвестный пол дистанции: " + gender);
        // "A", which also stands in for an absent attribute, is stored as "X", so later code meets
        // one value for both.
        event.gender = gender == "A" ? "X" : gender;

        event.number = required(node, "number", "дистанция", label);
        event.sessionId = meet_.sessions[sessionIndex].id;
        if (pugi::xml_node groups = xml::child(node, "AGEGROUPS")) {
            // Made even when no AGEGROUP follows, so an empty AGEGROUPS element differs from an
            // absent one.
            event.ageGroups.emplace();
            xml::forEachChild(groups, "AGEGROUP",
                              [&](pugi::xml_node g) { event.ageGroups->push_back(readAgeGroup(g)); });
        }

        std::string_view name = textOf(node.attribute("name"));
        // The name is taken from the event, else from its swim style, else built by eventLabel, as
        // in "4 × 50 м — Вольный стиль".
        if (name.empty()) name = textOf(style.attribute("name"));
        event.name = name.empty() ? eventLabel(event.distance, event.stroke, *relayCount) : std::string(name);
        event.timeStandardRefs = readStandardRefs(node);
        event.maxEntries = readLimit(node, "maxentries");
        // These two lists and meet_.events grow together, once per event, so one index serves all
        // three.
        eventSession_.push_back(sessionIndex);
        eventStyleIds_.push_back(ascii::trim(style.attribute("swimstyleid").value()));
        meet_.events.push_back(std::move(event));
    }

    static AgeGroup readAgeGroup(pugi::xml_node node) {
        AgeGroup group;
        group.id = orAbsent(node, "agegroupid");
        auto bound = [&](const char* name) {
            std::optional<std::optional<int>> age = ageBound(node, name);
            // An unreadable bound refuses the whole document, while the same fault in a time
            // standard list only drops that list.
            if (!age) fail("Некорректный возрастной диапазон в AGEGROUP.");
            return *age;
        };
        group.minAge = bound("agemin");
        group.maxAge = bound("agemax");
        group.name = orAbsent(node, "name");
        std::string gender = ascii::upper(node.attribute("gender").value());
        // An unknown gender is left unset here, unlike that of an event, which is refused.
        if (isEventGender(gender)) group.gender = gender;
        std::string calculate = ascii::upper(ascii::trim(node.attribute("calculate").value()));
        if (!calculate.empty()) group.calculate = std::move(calculate);
        return group;
    }

    // ---- Time standards, entry limits and the deadline ----
    // What is malformed here is left out: these elements never make a document unreadable.

    // A limit is a whole number above zero; anything else is no limit.
    static std::optional<int> readLimit(pugi::xml_node node, const char* name) {
        // An absent attribute reads as 0 and so as no limit. "3" gives 3, while "2.5", "-1" and
        // "abc" give none.
        std::optional<int> value = asWholeInt(parseNumber(node.attribute(name).value()));
        if (!value || *value <= 0) return std::nullopt;
        return value;
    }

    void readMeetLimits() {
        meet_.maxEntriesAthlete = readLimit(meetNode_, "maxentriesathlete");
        meet_.maxEntriesRelay = readLimit(meetNode_, "maxentriesrelay");
        std::string_view deadline = ascii::trim(meetNode_.attribute("deadline").value());
        if (deadline.empty()) return;
        try {
            meet_.deadline = dateOf(deadline, "");
        } catch (const LenexError&) {}
    }

    // A date as written: one with a time of day gives its date and is noted.
    std::string dateOf(std::string_view text, std::string_view label, bool asWritten = false) {
        ReadDate read = readDate(text, label);
        // The text is returned as written only when it has no time of day; otherwise the date part
        // is returned even if asWritten is set.
        if (!read.withTime) return asWritten ? std::string(text) : std::move(read.date);
        allowances_.add(allowance::kDateWithTime, [&] { return text; });
        return std::move(read.date);
    }

    // The age reckoning reads AGEDATE itself; a date of it with a time of day is noted here.
    void noteAgeDate() {
        std::string_view value = xml::child(meetNode_, "AGEDATE").attribute("value").value();
        // Values without a "T" are not looked at any further, so a date that is merely malformed
        // passes without a note.
        if (value.find('T') == std::string_view::npos) return;
        try {
            // The returned date is dropped: the call is made for the allowance it may add.
            dateOf(value, "");
        } catch (const LenexError&) {}
    }

    static std::optional<std::vector<TimeStandardRef>> readStandardRefs(pugi::xml_node event) {
        pugi::xml_node refs = xml::child(event, "TIMESTANDARDREFS");
        if (!refs) return std::nullopt;
        std::vector<TimeStandardRef> out;
        xml::forEachChild(refs, "TIMESTANDARDREF", [&](pugi::xml_node node) {
            std::string_view id = ascii::trim(node.attribute("timestandardlistid").value());
            if (!id.empty()) out.push_back({std::string(id), orAbsent(node, "marker")});
        });
        // A list with nothing usable becomes none, so a list that is present holds at least one
        // reference.
        if (out.empty()) return std::nullopt;
        return out;
    }

    // The lists of the LENEX element (where the documentation puts them), then any of the MEET
    // element; a repeated id is left out. References to a list that was not read are dropped.
    void readTimeStandardLists() {
        // Two steps up from MEET, past MEETS, is the LENEX element. It is given first, so its list
        // wins when a MEET list has the same id.
        std::vector<TimeStandardList> lists = standardListsUnder({meetNode_.parent().parent(), meetNode_});
        std::unordered_set<std::string> ids;
        for (const TimeStandardList& list : lists) ids.insert(list.id);
        for (Event& event : meet_.events) {
            if (!event.timeStandardRefs) continue;
            std::erase_if(*event.timeStandardRefs,
                          [&](const TimeStandardRef& ref) { return !ids.contains(ref.listId); });
            // Keeps the rule of readStandardRefs after the removal: references are either absent
            // or not empty.
            if (event.timeStandardRefs->empty()) event.timeStandardRefs.reset();
        }
        if (!lists.empty()) meet_.timeStandardLists = std::move(lists);
    }

public:
    // The lists that read under the given elements, in order; a repeated id is left out.
    static std::vector<TimeStandardList> standardListsUnder(const std::vector<pugi::xml_node>& parents) {
        std::vector<TimeStandardList> lists;
        std::unordered_set<std::string> ids;
        for (pugi::xml_node parent : parents) {
            pugi::xml_node node = xml::child(parent, "TIMESTANDARDLISTS");
            xml::forEachChild(node, "TIMESTANDARDLIST", [&](pugi::xml_node n) {
                std::optional<TimeStandardList> list = readStandardList(n);
                // The id is taken only once the list has read well. A malformed list therefore
                // does not keep out a later good one with the same id.
                if (list && ids.insert(list->id).second) lists.push_back(std::move(*list));
            });
        }
        return lists;
    }

private:
    // The comparison is exact, so the caller passes the code trimmed and in upper case.
    static bool isCourse(std::string_view code) {
        for (std::string_view known :
             {"LCM", "SCM", "SCY", "SCM16", "SCM20", "SCM33", "SCY20", "SCY27", "SCY33", "SCY36", "OPEN"})
            if (code == known) return true;
        return false;
    }

    // A list for a handicap class is left out as well: the model knows no athlete's class.
    static std::optional<TimeStandardList> readStandardList(pugi::xml_node node) {
        TimeStandardList list;
        list.id = ascii::trim(node.attribute("timestandardlistid").value());
        list.name = node.attribute("name").value();
        list.code = orAbsent(node, "code");
        list.course = ascii::upper(ascii::trim(node.attribute("course").value()));
        list.gender = ascii::upper(ascii::trim(node.attribute("gender").value()));
        std::string_view type = ascii::trim(node.attribute("type").value());
        list.type = type.empty() ? "MAXIMUM" : ascii::upper(type);
        bool valid = !list.id.empty() && !ascii::trim(list.name).empty() && isCourse(list.course) &&
                     (list.gender == "M" || list.gender == "F" || list.gender == "X") &&
                     (list.type == "DEFAULT" || list.type == "MAXIMUM" || list.type == "MINIMUM");
        // Any text in the handicap attribute is enough to leave the list out.
        if (!valid || *node.attribute("handicap").value()) return std::nullopt;
        if (pugi::xml_node group = xml::child(node, "AGEGROUP")) {
            std::optional<std::optional<int>> minAge = ageBound(group, "agemin");
            std::optional<std::optional<int>> maxAge = ageBound(group, "agemax");
            if (!minAge || !maxAge) return std::nullopt;
            list.minAge = *minAge;
            list.maxAge = *maxAge;
        }
        pugi::xml_node standards = xml::child(node, "TIMESTANDARDS");
        if (!standards) return std::nullopt;
        // One unreadable standard drops the whole list, so nobody is measured against half of it.
        // The walk goes on to the end, but after the first failure the flag keeps further
        // standards from being read. A TIMESTANDARDS element with no children gives a list without
        // standards.
        bool allRead = true;
        xml::forEachChild(standards, "TIMESTANDARD", [&](pugi::xml_node n) {
            std::optional<TimeStandard> standard = allRead ? readStandard(n) : std::nullopt;
            if (standard)
                list.standards.push_back(std::move(*standard));
            else
                allRead = false;
        });
        if (!allRead) return std::nullopt;
        return list;
    }

    static std::optional<TimeStandard> readStandard(pugi::xml_node node) {
        pugi::xml_node style = xml::child(node, "SWIMSTYLE");
        // Without a SWIMSTYLE the node is empty, its distance reads as 0, and the check below
        // refuses the standard.
        std::optional<double> distance = parseNumber(style.attribute("distance").value());
        TimeStandard standard;
        standard.stroke = ascii::upper(ascii::trim(style.attribute("stroke").value()));
        if (pugi::xml_attribute relays = style.attribute("relaycount")) {
            standard.relayCount = asWholeInt(parseNumber(relays.value()));
            // The number is stored before it is checked, which does no harm: a refusal discards
            // the whole standard.
            if (!standard.relayCount || *standard.relayCount < 1 || *standard.relayCount > kMaxRelayCount)
                return std::nullopt;
        }
        if (!distance || !std::isfinite(*distance) || *distance <= 0 || standard.stroke.empty()) return std::nullopt;
        standard.distance = *distance;
        try {
            standard.time = normalizeEntryTime(node.attribute("swimtime").value());
        } catch (const LenexError&) {
            // A time that can't be normalized drops the standard instead of refusing the document.
            return std::nullopt;
        }
        // "NT" carries no time to compare with, so such a standard is of no use.
        if (standard.time == "NT") return std::nullopt;
        return standard;
    }

    // Everything of a swim record but its time and status, per event: what thousands of
    // records repeat is put together once and copied.
    void prepareSwimTemplates() {
        if (mode_ != ReadMode::Results) return;
        std::string_view meetCourse = textOf(meetNode_.attribute("course"));
        // The keys are views into the document, so this map may live only while the tree does.
        std::unordered_map<std::string_view, size_t> firstOfStyle;
        swims_.templates.reserve(meet_.events.size());
        for (size_t i = 0; i < meet_.events.size(); ++i) {
            const Event& event = meet_.events[i];
            const size_t session = eventSession_[i];
            // One template per event, in the order of the events: PendingSwims::fill picks them by
            // the event's index.
            SwimRecord& record = swims_.templates.emplace_back();
            // Taken from the node because meet_.name and meet_.city are not filled yet at this
            // point.
            record.meet = meetNode_.attribute("name").value();
            record.city = meetNode_.attribute("city").value();
            record.start = firstDate_;
            const std::string& sessionDate = meet_.sessions[session].date;
            // A session without a date falls back to the earliest date of the meet, which is empty
            // if no session has one.
            record.date = sessionDate.empty() ? firstDate_ : sessionDate;
            // The session's own course goes before that of the meet.
            record.course = sessionCourses_[session].empty() ? meetCourse : sessionCourses_[session];
            record.event = event.id;
            record.distance = event.distance;
            record.stroke = event.stroke;
            // The relay count is fixed at 1 because readSwim skips the swims of relay events.
            record.label = event.stroke == "UNKNOWN" ? raceOfUnknownStroke(i, firstOfStyle)
                                                     : eventLabel(event.distance, event.stroke, 1);
        }
    }

    // A race of no known stroke is told apart by its swim style's id, else by its event's name:
    // its swims are labelled with the name of the first event of that style, or their own event's.
    std::string raceOfUnknownStroke(size_t event, std::unordered_map<std::string_view, size_t>& firstOfStyle) {
        std::string_view styleId = eventStyleIds_[event];
        // try_emplace keeps the index already stored for a style. If events 3 and 7 share a style
        // id, 7 finds 3 and takes its name, so swims of both get one label.
        const Event& named = styleId.empty() ? meet_.events[event]
                                             : meet_.events[firstOfStyle.try_emplace(styleId, event).first->second];
        std::string distance = formatNumber(named.distance);
        // A name that already begins with the distance, such as "50 м в ластах", is not given it
        // twice.
        if (named.name.starts_with(distance)) return named.name;
        return distance + " м — " + named.name;
    }

    void readClubs() {
        pugi::xml_node clubs = xml::child(meetNode_, "CLUBS");
        if (!clubs) return;
        meet_.clubs.reserve(countChildren(clubs, "CLUB"));
        // Needed by readEntry, which runs in this mode alone. The slots start with a value that is
        // no athlete's serial; the default 0 would look like the first athlete's.
        if (mode_ == ReadMode::Entries) lastEntrantOfEvent_.assign(meet_.events.size(), kNobody);
        size_t position = 0;
        xml::forEachChild(clubs, "CLUB",
                          [&](pugi::xml_node node) { readClub(node, position++, meet_.clubs.emplace_back()); });
        // Relay teams once every athlete is read: a document's athletes are refused first.
        position = 0;
        // The second walk meets the same CLUB elements in the same order, so position finds the
        // club made from each.
        xml::forEachChild(clubs, "CLUB", [&](pugi::xml_node node) { readRelays(node, meet_.clubs[position++]); });
    }

    void readClub(pugi::xml_node node, size_t position, Club& club) {
        std::string_view id = textOf(node.attribute("clubid"));
        // Built from the zero-based position, so the first club without an id becomes
        // "source-club-0".
        club.id = id.empty() ? "source-club-" + std::to_string(position) : std::string(id);
        club.shortName = orAbsent(node, "shortname");
        club.region = orAbsent(node, "region");
        club.nation = orAbsent(node, "nation");
        club.code = orAbsent(node, "code");
        pugi::xml_node contact = xml::child(node, "CONTACT");
        // Once there is a CONTACT its city is used even if it is missing; the club's own attribute
        // counts only without a CONTACT.
        club.city = orAbsent(contact ? contact : node, "city");
        if (pugi::xml_node athletes = xml::child(node, "ATHLETES")) {
            // Each athlete is filled through a reference to the vector's last element, and the
            // reserve keeps the vector from moving them as it grows.
            club.athletes.reserve(countChildren(athletes, "ATHLETE"));
            xml::forEachChild(athletes, "ATHLETE",
                              [&](pugi::xml_node a) { readAthlete(a, club.athletes.emplace_back(), position); });
        }
        // A club of unattached swimmers may come without a name.
        bool unattached = std::string_view(node.attribute("type").value()) == "UNATTACHED";
        if (unattached && ascii::trim(node.attribute("name").value()).empty())
            club.name.clear();
        else
            club.name = required(node, "name", "клуб ", std::to_string(position + 1));
    }

    void readAthlete(pugi::xml_node node, Athlete& athlete, size_t club) {
        const auto person = [node] { return "спортсмен" + personOf(node); };
        std::string_view id = requiredIn(node, "athleteid", person);
        // Ids are unique over the whole document, not just within a club: readRelayEntry relies on
        // this set to recognise swimmers of other clubs.
        if (!athleteIds_.emplace(id).second)
            fail(concat({"Повторяющийся идентификатор спортсмена", personOf(node), "."}));
        athlete.id = id;
        // A placeholder athlete may come without names or birth date: they read as empty.
        athlete.firstName = ascii::trim(node.attribute("firstname").value());
        athlete.lastName = ascii::trim(node.attribute("lastname").value());
        // One missing name is enough, and an athlete lacking both is counted once. The example
        // shown is the athlete's id.
        if (athlete.firstName.empty() || athlete.lastName.empty())
            allowances_.add(allowance::kAthleteWithoutName, [&] { return id; });
        std::string_view birthDate = ascii::trim(node.attribute("birthdate").value());
        if (birthDate.empty())
            allowances_.add(allowance::kAthleteWithoutBirthDate, [&] { return id; });
        else
            athlete.birthDate = dateOf(birthDate, athlete.lastName);
        athlete.gender = ascii::upper(node.attribute("gender").value());
        // Unlike a missing name or birth date, a gender that isn't accepted refuses the document.
        if (!isAthleteGender(athlete.gender))
            fail("Неизвестный пол спортсмена " + athlete.lastName + ": " + athlete.gender);
        athlete.namePrefix = orAbsent(node, "nameprefix");
        athlete.license = orAbsent(node, "license");
        if (mode_ == ReadMode::Results)
            readSwims(node, athlete, club);
        else
            readEntries(node, athlete);
        // Raised after the athlete's entries are read, so they all share one serial and the next
        // athlete gets another.
        ++athleteSerial_;
    }

    void readEntries(pugi::xml_node node, Athlete& athlete) {
        pugi::xml_node entries = xml::child(node, "ENTRIES");
        if (!entries) return;
        athlete.entries.reserve(countChildren(entries, "ENTRY"));
        xml::forEachChild(entries, "ENTRY", [&](pugi::xml_node e) {
            // The entry is built in place in the list and taken off again when it turns out to be
            // a repeat.
            if (!readEntry(e, athlete, athlete.entries.emplace_back())) athlete.entries.pop_back();
        });
    }

    // False for a second entry of the athlete on one event: the first stands.
    bool readEntry(pugi::xml_node node, const Athlete& athlete, Entry& entry) {
        auto athleteName = [&] { return athlete.lastName + " " + athlete.firstName; };
        std::string_view eventId =
            required(node, "eventid", "заявка спортсмена ", athlete.lastName, " ", athlete.firstName);
        auto found = eventIndex_.find(eventId);
        // The next step uses found, so this call must not return.
        if (found == eventIndex_.end()) failEntryForMissingEvent(athleteName(), eventId);
        // One slot per event replaces a set of events per athlete, and works because an athlete's
        // entries are read together. If athlete 5 enters event 2, its slot becomes 5; a second
        // entry finds 5 and is skipped, while athlete 6 finds a different number.
        size_t& lastEntrant = lastEntrantOfEvent_[found->second];
        if (lastEntrant == athleteSerial_) {
            allowances_.add(allowance::kRepeatedEntry, [&] { return concat({athleteName(), ", ", eventId}); });
            return false;
        }
        lastEntrant = athleteSerial_;
        entry.eventId = eventId;

        std::string status = ascii::upper(node.attribute("status").value());
        bool known = status.empty() || isEntryStatus(status) || status == "X" || status == "H";
        // A status that belongs to a result is let through here and noted as an allowance further
        // down.
        if (!known && !isResultStatus(status))
            fail(concat({"Неизвестный статус заявки: ", status, " (", athleteName(), ")."}));

        pugi::xml_attribute timeAttr = node.attribute("entrytime");
        std::string_view time = timeAttr ? timeAttr.value() : "NT";
        std::string upperTime = ascii::upper(time);
        // The mark can come from the status or from the time, and "H" goes first: status "EXH"
        // with the time "H" gives "H".
        if (status == "H" || upperTime == "H")
            entry.special = "H";
        else if (status == "EXH" || status == "X" || upperTime == "X")
            entry.special = "X";

        entry.entryTime = entryTimeOf(time);
        if (isResultStatus(status)) noteResultStatus(status, athleteName());
        // "X" and "H" as a status live on in special and reach this field only if isEntryStatus
        // accepts them. The string is moved, so this has to be its last use.
        if (isEntryStatus(status) || isResultStatus(status)) entry.status = std::move(status);
        entry.ageGroupId = orAbsent(node, "agegroupid");
        entry.entryCourse = orAbsent(node, "entrycourse");
        return true;
    }

    void noteResultStatus(std::string_view status, std::string_view entrant) {
        // The status is part of the kind, so each one is counted apart; phraseOf cuts the prefix
        // off to get it back.
        std::string kind(allowance::kEntryStatus);
        kind += status;
        allowances_.add(kind, [&] { return concat({status, " (", entrant, ")"}); });
    }

    // A mark letter or a zero time such as "00:00:00.00" is no real time and becomes "NT";
    // anything else goes to toMinutesForm.
    static std::string entryTimeOf(std::string_view time) {
        return isMarkLetter(time) || isZeroEntryTime(time) ? "NT" : toMinutesForm(time);
    }

    // ---- relay teams, read in both modes: their swimmers are athletes of the club ----

    void readRelays(pugi::xml_node node, Club& club) {
        pugi::xml_node relays = xml::child(node, "RELAYS");
        if (!relays) return;
        // Holds views of the ids stored in the club's athletes, so that list must not change while
        // the relays are read.
        std::unordered_set<std::string_view> members;
        for (const Athlete& athlete : club.athletes) members.insert(athlete.id);
        // Made even when RELAYS is empty, which differs from a club without the element.
        club.relays.emplace();
        club.relays->reserve(countChildren(relays, "RELAY"));
        xml::forEachChild(relays, "RELAY", [&](pugi::xml_node r) {
            // The list already contains the new team when its size is taken, so the first team has
            // the ordinal 1.
            RelayTeam& team = club.relays->emplace_back();
            readRelay(r, club, members, team, static_cast<int>(club.relays->size()));
        });
    }

    void readRelay(pugi::xml_node node, const Club& club, const std::unordered_set<std::string_view>& members,
                   RelayTeam& team, int ordinal) {
        // Without a number the team is the club's ordinal-th.
        std::string_view number = ascii::trim(node.attribute("number").value());
        // Only a missing number falls back to the ordinal; a given one must be whole and at least
        // 1, so "0" is refused.
        std::optional<int> parsed = number.empty() ? ordinal : asWholeInt(parseNumber(number));
        if (!parsed || *parsed < 1) fail(concat({"Неверный номер эстафеты клуба ", club.name, ": ", number, "."}));
        team.number = *parsed;
        // "№1 клуба Дельфин"
        const std::string label = "№" + std::to_string(team.number) + " клуба " + club.name;
        team.gender = ascii::upper(required(node, "gender", "эстафета ", label));
        if (!isRelayGender(team.gender)) fail("Неизвестный пол эстафеты: " + team.gender);
        team.name = orAbsent(node, "name");
        auto bound = [&](const char* name) {
            std::string_view value = ascii::trim(node.attribute(name).value());
            if (value.empty()) return kNoAgeBound;
            std::optional<int> age = asWholeInt(parseNumber(value));
            // Values below the marker for no bound are refused; the marker itself may be written
            // out in the file.
            if (!age || *age < kNoAgeBound) fail("Некорректные возрастные границы эстафеты " + label + ".");
            return *age;
        };
        team.ageMin = bound("agemin");
        team.ageMax = bound("agemax");
        team.ageTotalMin = bound("agetotalmin");
        team.ageTotalMax = bound("agetotalmax");

        pugi::xml_node entries = xml::child(node, "ENTRIES");
        // One set per team: two teams of a club may enter the same event, but a team that enters
        // it twice is refused, whereas an athlete's repeated entry is only skipped.
        std::unordered_set<std::string_view> events;
        xml::forEachChild(entries, "ENTRY", [&](pugi::xml_node e) {
            std::string_view eventId = required(e, "eventid", "заявка эстафеты ", label);
            auto found = eventIndex_.find(eventId);
            if (found == eventIndex_.end()) fail(relayEntryForMissingEvent(team.number, club.name, eventId));
            if (!events.insert(eventId).second)
                fail(repeatedRelayEntry(team.number, club.name, meet_.events[found->second]));
            readRelayEntry(e, eventId, label, members, team.entries.emplace_back());
        });
    }

    void readRelayEntry(pugi::xml_node node, std::string_view eventId, const std::string& label,
                        const std::unordered_set<std::string_view>& members, RelayEntry& entry) {
        entry.eventId = eventId;
        std::string status = ascii::upper(node.attribute("status").value());
        if (!status.empty() && !isEntryStatus(status) && !isResultStatus(status))
            fail(concat({"Неизвестный статус заявки: ", status, " (эстафета ", label, ")."}));
        if (isResultStatus(status)) noteResultStatus(status, concat({"эстафета ", label}));
        // A result status is kept in the entry as well as noted.
        if (!status.empty()) entry.status = std::move(status);
        pugi::xml_attribute timeAttr = node.attribute("entrytime");
        entry.entryTime = timeAttr ? entryTimeOf(timeAttr.value()) : "NT";
        entry.ageGroupId = orAbsent(node, "agegroupid");
        entry.entryCourse = orAbsent(node, "entrycourse");
        xml::forEachChild(xml::child(node, "RELAYPOSITIONS"), "RELAYPOSITION", [&](pugi::xml_node p) {
            std::string_view athleteId = required(p, "athleteid", "этап эстафеты ", label);
            std::optional<int> number = asWholeInt(parseNumber(required(p, "number", "этап эстафеты ", label)));
            // Besides 1 and above only -1 is accepted, so 0 is refused.
            if (!number || (*number < 1 && *number != -1))
                fail(concat({"Неверный номер этапа: ", p.attribute("number").value(), " (эстафета ", label, ")."}));
            if (!members.contains(athleteId)) {
                // A team made up with another club's swimmer: the leg is left out.
                if (!athleteIds_.contains(athleteId))
                    fail(concat({"Эстафета ", label, " ссылается на спортсмена ", athleteId, " не из этого клуба."}));
                allowances_.add(allowance::kRelaySwimmerOfOtherClub, [&] { return concat({label, ", ", athleteId}); });
                return;
            }
            entry.positions.push_back({*number, std::string(athleteId)});
        });
    }

    void readSwims(pugi::xml_node node, Athlete& athlete, size_t club) {
        // Done before looking for RESULTS, so an athlete without any still gets an empty list.
        // isResultsMeet depends on this to recognise the meet.
        athlete.swims.emplace();
        pugi::xml_node results = xml::child(node, "RESULTS");
        if (!results) return;
        // The athlete being read is the last one in its club, because readClub adds it just before
        // reading it.
        swims_.beginAthlete(club, meet_.clubs[club].athletes.size() - 1);
        xml::forEachChild(results, "RESULT", [&](pugi::xml_node r) { readSwim(r); });
    }

    void readSwim(pugi::xml_node node) {
        auto found = eventIndex_.find(node.attribute("eventid").value());
        // A result for an unknown event is skipped without a note, while an entry for one is an
        // error.
        if (found == eventIndex_.end()) return;
        // An athlete's own swims are kept for individual events only.
        if (relayCountOf(meet_.events[found->second]) != 1) return;

        std::string_view time;
        // XML attribute names are case-sensitive, so each spelling is tried in turn and the first
        // with any text is used.
        for (const char* name : {"swimtime", "SWIMTIME", "swimTime", "resulttime"}) {
            time = node.attribute(name).value();
            if (!time.empty()) break;
        }
        time = ascii::trim(time);
        // A missing, blank or zero time is stored as "NT"; the status is passed on in upper case
        // without a check.
        swims_.add(found->second, time.empty() || isZeroTime(time) ? "NT" : toMinutesForm(time),
                   ascii::upper(node.attribute("status").value()));
    }

    // The largest size_t, a number that a count of athletes starting from 0 won't reach.
    static constexpr size_t kNobody = static_cast<size_t>(-1);

    pugi::xml_node meetNode_;
    ReadMode mode_;
    PendingSwims& swims_;
    Meet meet_;
    // Views into the parsed document, which outlives the reader.
    IdMap<size_t> eventIndex_;
    IdMap<bool> athleteIds_;
    std::vector<size_t> eventSession_;             // per event, its session's index
    std::vector<std::string_view> eventStyleIds_;  // per event, its SWIMSTYLE's swimstyleid
    std::vector<std::string_view> sessionCourses_;
    std::string_view firstSessionCourse_;
    std::string firstDate_, lastDate_;
    // Per event, the serial number of the last athlete entered on it: catches a repeated entry.
    std::vector<size_t> lastEntrantOfEvent_;
    size_t athleteSerial_ = 0;
    Allowances allowances_;
};

}  // namespace

ReadMode readModeFromName(std::string_view name) {
    if (name == "entries") return ReadMode::Entries;
    if (name == "results") return ReadMode::Results;
    if (name == "auto") return ReadMode::Auto;
    fail(concat({"Неизвестный режим чтения LENEX: ", name, "."}));
}

Meet readSchedule(pugi::xml_node meet) {
    // The constructor asks for it, but schedule() never touches the swims.
    PendingSwims swims;
    return Reader(meet, ReadMode::Entries, swims).schedule();
}

Meet readParsedLenex(std::string text, pugi::xml_document& doc, ReadMode mode, ReadReport* report) {
    PendingSwims swims;
    Reader reader(findSingleMeet(doc), mode, swims);
    Meet meet = reader.read();
    // Written only after a successful read; if reading throws, the caller's report stays as it
    // was.
    if (report) *report = reader.report();
    // The order matters. The reader's views point into the tree, so the reader must not be used
    // from here on, and fill needs only the strings and indices that PendingSwims owns.
    doc.reset();
    swims.fill(meet);
    meet.sourceXml = std::move(text);
    return meet;
}

std::vector<TimeStandardList> readTimeStandardLists(std::string_view text) {
    pugi::xml_document doc;
    pugi::xml_node root = parseLenexDocument(text, doc);
    // The root comes first, so its lists win over those of the meets when ids repeat. Any number
    // of meets is accepted.
    std::vector<pugi::xml_node> parents{root};
    xml::forEachChild(xml::child(root, "MEETS"), "MEET", [&](pugi::xml_node meet) { parents.push_back(meet); });
    std::vector<TimeStandardList> lists = Reader::standardListsUnder(parents);
    // An empty answer is an error here, because the lists are all the caller asked for;
    // readParsedLenex simply leaves them unset.
    if (lists.empty()) fail("В файле нет нормативов, которые можно загрузить.");
    return lists;
}

Meet readLenex(std::string text, ReadMode mode, ReadReport* report) {
    pugi::xml_document doc;
    // The text must be parsed before it is moved into the call below.
    parseLenexDocument(text, doc);
    return readParsedLenex(std::move(text), doc, mode, report);
}

namespace {

// The noun phrase of a kind for one, for two to four, and for five and more.
struct Phrase {
    std::string_view one, few, many;
};

std::string counted(std::size_t n, const Phrase& phrase) {
    // Picks the Russian plural form. 1 and 21 take one, 3 and 22 take few, 5 and 20 take many. The
    // last two digits are tested first because 11 to 14 take many in spite of their last digit,
    // and so does 111.
    const std::size_t tens = n % 100, ones = n % 10;
    std::string_view words = tens >= 11 && tens <= 14 ? phrase.many
                             : ones == 1              ? phrase.one
                             : ones >= 2 && ones <= 4 ? phrase.few
                                                      : phrase.many;
    return std::to_string(n) + " " + std::string(words);
}

std::string phraseOf(const ReadAllowance& a) {
    using namespace allowance;
    if (a.kind == kDateWithTime)
        return counted(a.count, {"дата со временем суток", "даты со временем суток", "дат со временем суток"});
    if (a.kind == kRepeatedEntry)
        return counted(a.count,
                       {"повторная заявка пропущена", "повторные заявки пропущены", "повторных заявок пропущено"});
    if (a.kind == kAthleteWithoutName)
        return counted(a.count, {"спортсмен без имени или фамилии", "спортсмена без имени или фамилии",
                                 "спортсменов без имени или фамилии"});
    if (a.kind == kAthleteWithoutBirthDate)
        return counted(
            a.count, {"спортсмен без даты рождения", "спортсмена без даты рождения", "спортсменов без даты рождения"});
    if (a.kind == kRelaySwimmerOfOtherClub)
        return counted(a.count, {"этап эстафеты со спортсменом другого клуба пропущен",
                                 "этапа эстафеты со спортсменами других клубов пропущены",
                                 "этапов эстафеты со спортсменами других клубов пропущено"});
    if (std::string_view(a.kind).starts_with(kEntryStatus)) {
        // What follows the prefix is the status that noteResultStatus appended.
        std::string status = " со статусом " + a.kind.substr(kEntryStatus.size());
        // Phrase holds only views of these joined strings; they live until the end of the full
        // expression, so counted can still read them.
        return counted(a.count, {"заявка" + status, "заявки" + status, "заявок" + status});
    }
    // A kind without a phrase of its own is shown as it is, after its count.
    return counted(a.count, {a.kind, a.kind, a.kind});
}

}  // namespace

std::string allowanceSentence(const ReadReport& report) {
    // An empty report gives an empty string, with no lead-in.
    if (report.empty()) return {};
    std::string sentence = "Прочитано с поправками: ";
    // The comma goes before each phrase but the first, in the order in which the kinds were first
    // met. The examples kept in the report are not shown here.
    for (std::size_t i = 0; i < report.size(); ++i) sentence += (i ? ", " : "") + phraseOf(report[i]);
    return sentence + ".";
}

}  // namespace lenex
