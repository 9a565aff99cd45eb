/*
 * Turns entry times, dates and ages from typed or stored text into checked values and fixed forms,
 * and decides whether an athlete may enter an event. Times are parsed into a Clock, from which
 * each formatter writes its own form; what cannot be read ends in a LenexError carrying a Russian
 * sentence. Ages come from two checked dates, reckoned under settings read from the meet's XML or,
 * failing that, from its start date. Eligibility is one template run over two views of an event,
 * the model itself or a packed copy, so both follow the same rules. Calls share no state:
 * EventRules is filled by its constructor and only read by check.
 */
#include "lenex/times.hpp"

#include <array>

#include "ascii.hpp"
#include "lenex/error.hpp"
#include "lenex/document.hpp"
#include "xml.hpp"

namespace lenex {
namespace {

// Added where there are too many groups or the seconds group is malformed. A bad hour or minute
// group and values out of range are reported without it.
constexpr std::string_view kExample = ". Пример: 01:23.45";

// Does not return, so the parser can go on after a failed check as though it had passed.
[[noreturn]] void badTime(std::string_view text, std::string_view tail = {}) {
    std::string message = "Неверное заявочное время: ";
    message += text;
    message += tail;
    throw LenexError(message);
}

// Checks nothing: callers pass at most four digits, so the value cannot overflow. An empty view
// gives 0, which the parser uses for an absent fraction.
int toInt(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool isNoTime(std::string_view s) { return s.empty() || ascii::equalsUpper(s, "NT"); }

struct Date {
    int year, month, day;
};

// Reads fixed positions, so it needs the full ten-character form that checkDate returns; a bare
// "2014" would make substr(5) throw. The result holds plain numbers, so a temporary string may be
// passed.
Date splitDate(std::string_view checked) {
    return {toInt(checked.substr(0, 4)), toInt(checked.substr(5, 2)), toInt(checked.substr(8, 2))};
}

// A time above zero, hours carried out of the minutes.
struct Clock {
    int hours, minutes, seconds, hundredths;

    int totalMinutes() const { return hours * 60 + minutes; }
};

// The checks of normalizeEntryTime; none for "NT". Messages quote `text` as given.
std::optional<Clock> parseEntryTime(std::string_view text) {
    std::string_view s = ascii::trim(text);
    // Lives as long as the function because `s` points into it once a comma has been replaced.
    std::string withPoint;
    // Only the first comma becomes a point. A second one stays and fails the digit check: "1,2,3"
    // is read as "1.2,3".
    if (auto comma = s.find(','); comma != std::string_view::npos) {
        withPoint = s;
        withPoint[comma] = '.';
        s = withPoint;
    }
    if (isNoTime(s)) return std::nullopt;
    // These marks are refused here with a sentence of their own instead of the general one.
    if (s.size() == 1 && (ascii::upper(s[0]) == 'X' || ascii::upper(s[0]) == 'H')) {
        std::string message = "Отметка ";
        message += ascii::upper(s[0]);
        message += " вводится отдельно от времени.";
        throw LenexError(message);
    }

    std::array<std::string_view, 3> groups;
    size_t count = 0;
    // Splits at colons; without one, substr(0, npos) takes all that is left. "1:" yields an empty
    // second group, which the seconds check refuses.
    for (std::string_view rest = s;;) {
        auto colon = rest.find(':');
        // Checked before storing, so a fourth group cannot be written past the array.
        if (count == groups.size()) badTime(text, kExample);
        groups[count++] = rest.substr(0, colon);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }

    auto digitsOfLength = [](std::string_view g, size_t min, size_t max) {
        return g.size() >= min && g.size() <= max && ascii::allDigits(g);
    };
    int hours = 0, minutes = 0;
    if (count == 3) {
        if (!digitsOfLength(groups[0], 1, 2) || !digitsOfLength(groups[1], 1, 2)) badTime(text);
        hours = toInt(groups[0]);
        minutes = toInt(groups[1]);
    } else if (count == 2) {
        // Four digits are let through so that minutes can run up to 5999; the range is checked
        // further down.
        if (!digitsOfLength(groups[0], 1, 4)) badTime(text);
        minutes = toInt(groups[0]);
    }

    // The last group is the seconds however many there are; the loop has stored at least one.
    std::string_view secondsGroup = groups[count - 1];
    auto point = secondsGroup.find('.');
    std::string_view whole = secondsGroup.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : secondsGroup.substr(point + 1);
    // A point with nothing after it is refused ("12."), while no point at all is fine ("12"),
    // hence the separate test for npos.
    if (!digitsOfLength(whole, 1, 2) || (point != std::string_view::npos && !digitsOfLength(fraction, 1, 2)))
        badTime(text, kExample);
    int seconds = toInt(whole);
    // A single digit counts tenths: "1:02.3" gives 30 hundredths, the same as "1:02.30".
    int hundredths = toInt(fraction) * (fraction.size() == 1 ? 10 : 1);

    // 5999 minutes are 99 h 59 min, so hours still fit two digits after the carry below. With
    // three groups minutes must already be under 60; with one they are 0.
    if (seconds >= 60 || (count == 3 && minutes >= 60) || (count == 2 && minutes > 5999)) badTime(text);
    // "90:00" becomes 1 hour and 30 minutes. With three groups this changes nothing.
    hours += minutes / 60;
    minutes %= 60;
    if (hours == 0 && minutes == 0 && seconds == 0 && hundredths == 0) {
        std::string message = "Заявочное время должно быть больше нуля: ";
        message += text;
        throw LenexError(message);
    }
    return Clock{hours, minutes, seconds, hundredths};
}

// Writes the last two decimal digits, so a value of 100 or more would lose its hundreds; callers
// pass 0 to 99.
void appendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// "ss.cc"
void appendSeconds(std::string& out, const Clock& c) {
    appendTwoDigits(out, c.seconds);
    out += '.';
    appendTwoDigits(out, c.hundredths);
}

// The two forms most times come in, "mm:ss.cc" (as the model keeps them) and "hh:mm:ss.cc",
// normalized without the general parse; false for anything else, which is left to it.
bool normalizeCommonForm(std::string_view s, std::string& out) {
    // The exact length comes first because the checks below index without looking at the size.
    if (s.size() != 8 && s.size() != 11) return false;
    auto twoDigits = [&](std::size_t at) { return ascii::isDigit(s[at]) && ascii::isDigit(s[at + 1]); };
    auto value = [&](std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); };
    // 3 in the short form and 6 in the long one, so the colon is at sec - 1, the minutes at sec -
    // 3 and the point at sec + 2 in both.
    const std::size_t sec = s.size() - 5;  // "ss.cc"
    if (s[sec - 1] != ':' || s[sec + 2] != '.' || !twoDigits(sec - 3) || !twoDigits(sec) || !twoDigits(sec + 3) ||
        s[sec] > '5')
        return false;
    // The short form allows minutes up to 99: "99:59.99" becomes 1 hour and 39 minutes. The long
    // form leaves 60 and more to the general parse, which reports them.
    int hours = 0, minutes = value(sec - 3);
    if (s.size() == 11) {
        if (s[2] != ':' || !twoDigits(0) || minutes >= 60) return false;
        hours = value(0);
    } else {
        hours = minutes / 60;
        minutes %= 60;
    }
    // Zero goes to the general parse too, since that is where its failure is thrown.
    if (hours == 0 && minutes == 0 && value(sec) == 0 && value(sec + 3) == 0) return false;
    // Touched only after every check has passed: on false the caller goes on appending to the same
    // string and counts on it being unchanged.
    out.clear();
    appendTwoDigits(out, hours);
    out += ':';
    appendTwoDigits(out, minutes);
    out += ':';
    out += s.substr(sec);
    return true;
}

}  // namespace

std::string normalizeEntryTime(std::string_view text) {
    std::string out;
    if (normalizeCommonForm(text, out)) return out;
    // Reached with `out` still empty. Surrounding blanks, commas, short groups, "NT" and all
    // failures are handled by this parse.
    std::optional<Clock> c = parseEntryTime(text);
    if (!c) return "NT";
    appendTwoDigits(out, c->hours);
    out += ':';
    appendTwoDigits(out, c->minutes);
    out += ':';
    appendSeconds(out, *c);
    return out;
}

std::string toMinutesForm(std::string_view text) {
    // Trimmed before the parse, so a failure quotes the text without its outer blanks, unlike in
    // normalizeEntryTime.
    std::optional<Clock> c = parseEntryTime(ascii::trim(text));
    if (!c) return "NT";
    int minutes = c->totalMinutes();
    std::string out;
    // appendTwoDigits would cut 100 down to "00", so longer counts are written whole:
    // "01:40:00.00" gives "100:00.00".
    if (minutes < 100)
        appendTwoDigits(out, minutes);
    else
        out = std::to_string(minutes);
    out += ':';
    appendSeconds(out, *c);
    return out;
}

std::string toDisplayTime(std::string_view text) {
    // A lone "N" is settled before the parse, which would refuse it and so leave it on display as
    // it stands.
    if (ascii::equalsUpper(text, "N")) return "NT";
    std::optional<Clock> c;
    try {
        c = parseEntryTime(text);
    } catch (const LenexError&) {
        // Text that is no time is shown unchanged, the single letters "X" and "H" among it, since
        // the parse throws for them.
        return std::string(text);
    }
    if (!c) return "NT";
    // Minutes lose their leading zero and vanish when 0, but seconds keep two digits: "0:05.1"
    // gives "05.10".
    std::string out = c->totalMinutes() > 0 ? std::to_string(c->totalMinutes()) + ":" : std::string();
    appendSeconds(out, *c);
    return out;
}

std::string formatTypedDigits(std::string_view digits, double distance) {
    // Digits from the ninth on are dropped, which leaves at most four for the minutes.
    std::string_view d = digits.substr(0, 8);
    const size_t n = d.size();
    auto join = [](std::string_view a, std::string_view sep, std::string_view b) {
        std::string out(a);
        out += sep;
        out += b;
        return out;
    };
    // Also makes sure that d[0] and d[1] exist for the test below.
    if (n <= 2) return std::string(d);
    // Minutes first over 50 m, unless that puts 60 or more in the seconds and seconds first does
    // not: "5834" is 58.34, not 5:83.4.
    bool minutesFirst = distance > 50 && n <= 4 && (d[1] <= '5' || d[0] >= '6');
    if (minutesFirst && n == 3) return join(d.substr(0, 1), ":", d.substr(1));
    // Four digits here: "1023" gives "1:02.3".
    if (minutesFirst) return join(d.substr(0, 1), ":", join(d.substr(1, 2), ".", d.substr(3)));
    if (n <= 4) return join(d.substr(0, 2), ".", d.substr(2));
    // From five digits on the distance no longer matters: the last four are seconds and
    // hundredths, the rest minutes, so "10230" gives "1:02.30".
    return join(d.substr(0, n - 4), ":", join(d.substr(n - 4, 2), ".", d.substr(n - 2)));
}

namespace {

// Two digits from `at`, at most `max`.
bool twoDigits(std::string_view t, std::size_t at, int max) {
    // The bounds come first, so callers may ask about a position past the end and get false.
    if (at + 2 > t.size() || !ascii::isDigit(t[at]) || !ascii::isDigit(t[at + 1])) return false;
    return (t[at] - '0') * 10 + (t[at + 1] - '0') <= max;
}

// "hh:mm", "hh:mm:ss", either with a fraction, then "Z", "+hh:mm", "-hh:mm" or nothing.
bool isTimeOfDay(std::string_view t) {
    if (!twoDigits(t, 0, 23) || t.size() < 5 || t[2] != ':' || !twoDigits(t, 3, 59)) return false;
    std::size_t at = 5;
    if (at < t.size() && t[at] == ':') {
        if (!twoDigits(t, at + 1, 59)) return false;
        at += 3;
    }
    if (at < t.size() && t[at] == '.') {
        // A point needs at least one digit after it; any number of digits is accepted.
        std::size_t from = ++at;
        while (at < t.size() && ascii::isDigit(t[at])) ++at;
        if (at == from) return false;
    }
    // `at` is at most the size here, so substr cannot throw; at the end it gives an empty zone.
    std::string_view zone = t.substr(at);
    if (zone.empty() || zone == "Z") return true;
    return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && twoDigits(zone, 1, 23) && zone[3] == ':' &&
           twoDigits(zone, 4, 59);
}

[[noreturn]] void failDate(std::string_view text, std::string_view label) {
    std::string message = "Неверная дата ";
    message += label;
    message += ": ";
    message += text;
    throw LenexError(message);
}

}  // namespace

ReadDate readDate(std::string_view text, std::string_view label) {
    std::size_t mark = text.find('T');
    // Without a time part a bare year is accepted as well; with one, the full ten-character date
    // must stand before the "T".
    if (mark == std::string_view::npos) return {checkDate(text, label), false};
    if (mark != 10 || !isTimeOfDay(text.substr(11))) failDate(text, label);
    // Caught and thrown anew so that the message quotes the whole text and not just its first ten
    // characters.
    try {
        return {checkDate(text.substr(0, 10), label), true};
    } catch (const LenexError&) {
        failDate(text, label);
    }
}

std::string checkDate(std::string_view text, std::string_view label) {
    // A bare year stands for its first of January.
    if (text.size() == 4 && ascii::allDigits(text)) return std::string(text) + "-01-01";
    // The size is tested first, which keeps the indexing and substr calls within the text.
    bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-' && ascii::allDigits(text.substr(0, 4)) &&
                  ascii::allDigits(text.substr(5, 2)) && ascii::allDigits(text.substr(8, 2));
    if (shaped) {
        auto [year, month, day] = splitDate(text);
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The month range must be tested before it indexes kDays. February gains a day in leap
        // years: 2000 and 2024 are, 1900 is not.
        if (month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0))
            return std::string(text);
    }
    failDate(text, label);
}

ReckoningSettings reckoningSettings(pugi::xml_node meet, std::string_view startDate) {
    // The defaults; type and date are replaced separately, so an AGEDATE with only one attribute
    // keeps the default for the other.
    ReckoningSettings settings{"YEAR", std::string(startDate)};
    pugi::xml_node ageDate = xml::child(meet, "AGEDATE");
    if (auto type = ageDate.attribute("type")) settings.type = type.value();
    // A date written with a time of day reckons by its date; a value that is no date is left as
    // written for the age check to refuse.
    if (auto value = ageDate.attribute("value")) {
        settings.date = value.value();
        try {
            ReadDate read = readDate(settings.date, "");
            // Only a value with a time is rewritten. A bare year stays as it is, and checkDate
            // expands it when the age is reckoned.
            if (read.withTime) settings.date = std::move(read.date);
        } catch (const LenexError&) {}
    }
    return settings;
}

// Parses the whole document on each call, so for many athletes read the settings once and pass
// them on.
ReckoningSettings reckoningSettings(const std::optional<std::string>& sourceXml, std::string_view startDate) {
    if (!sourceXml) return {"YEAR", std::string(startDate)};
    pugi::xml_document doc;
    parseLenexDocument(*sourceXml, doc);
    return reckoningSettings(findSingleMeet(doc), startDate);
}

ReckoningSettings reckoningSettings(const Meet& meet) { return reckoningSettings(meet.sourceXml, meet.startDate); }

std::optional<int> ageOnReckoningDate(const ReckoningSettings& settings, const Athlete& athlete) {
    // The order decides which answer comes out: no birth date gives no age whatever the settings
    // hold, a bad birth date fails even if the reckoning date is empty, and the type is looked at
    // last.
    if (athlete.birthDate.empty()) return std::nullopt;
    Date birth = splitDate(checkDate(athlete.birthDate, "рождения"));
    if (settings.date.empty()) return std::nullopt;
    Date on = splitDate(checkDate(settings.date, "расчёта возраста"));
    if (settings.type != "DATE" && settings.type != "YEAR")
        throw LenexError("Способ расчёта возраста " + settings.type +
                         " требует отдельной проверки правил соревнований.");
    int age = on.year - birth.year;
    // Under "DATE" a birthday still to come takes a year off: born 2014-12-31, on 2026-12-19 the
    // age is 11, while "YEAR" gives 12.
    if (settings.type == "DATE" && (on.month < birth.month || (on.month == birth.month && on.day < birth.day))) --age;
    return age;
}

std::optional<int> ageOnReckoningDate(const Meet& meet, const Athlete& athlete) {
    return ageOnReckoningDate(reckoningSettings(meet), athlete);
}

namespace {

// One age group as the checks read it; a gender that is absent is empty.
struct GroupView {
    // The text is only viewed, so a GroupView must not outlive the event or the packed rules it
    // came from.
    std::optional<int> minAge, maxAge;
    std::string_view gender;
    std::optional<std::string_view> id;
};

// An event of the model seen as the checks read it.
class ModelEvent {
public:
    explicit ModelEvent(const Event& event) : event_(event) {}
    int relayCount() const { return relayCountOf(event_); }
    std::string_view gender() const { return event_.gender; }
    // An absent list and an empty one both count 0, which the check takes as no limit by group.
    std::size_t groupCount() const { return event_.ageGroups ? event_.ageGroups->size() : 0; }
    GroupView group(std::size_t k) const {
        const AgeGroup& g = (*event_.ageGroups)[k];
        return {g.minAge, g.maxAge, g.gender ? std::string_view(*g.gender) : std::string_view{},
                g.id ? std::optional<std::string_view>(*g.id) : std::nullopt};
    }

private:
    const Event& event_;
};

// The checks on `event`, seen through ModelEvent or EventRules::View.
template <class EventView, class AgeOf>
Eligibility eligibility(const Athlete& athlete, const EventView& event, AgeOf ageOf) {
    // Relay and gender are settled before ageOf is called, so an event refused on those grounds
    // does not raise a failure from the dates.
    Eligibility result;
    if (event.relayCount() > 1) {
        result.reason = "Эстафеты заявляются отдельно.";
        return result;
    }
    if (event.gender() != "X" && event.gender() != athlete.gender) {
        result.reason = "Дистанция для другого пола.";
        return result;
    }
    // Kept in the result even when no group fits, so the caller can see which age was refused. It
    // is also absent when the settings hold no date, and the reason is then the same.
    result.age = ageOf();
    if (!result.age) {
        result.reason = "Не указана дата рождения.";
        return result;
    }
    const int age = *result.age;
    if (event.groupCount() == 0) {
        result.eligible = true;
        return result;
    }
    for (std::size_t k = 0; k < event.groupCount(); ++k) {
        const GroupView group = event.group(k);
        // Both bounds are inclusive, and an absent bound is open.
        bool ageFits = (!group.minAge || *group.minAge <= age) && (!group.maxAge || *group.maxAge >= age);
        // "X" opens an event but not a group; for a group that is done by "A" or an empty gender.
        bool genderFits = group.gender.empty() || group.gender == "A" || group.gender == athlete.gender;
        if (ageFits && genderFits) {
            // The first fitting group wins, so the order of overlapping groups matters.
            result.eligible = true;
            if (group.id) result.ageGroupId = std::string(*group.id);
            return result;
        }
    }
    result.reason = "Возраст или пол вне групп дистанции.";
    return result;
}

}  // namespace

// A packed event seen as the checks read it.
class EventRules::View {
public:
    View(const EventRules& rules, const Rule& rule) : rules_(rules), rule_(rule) {}
    int relayCount() const { return rule_.relayCount; }
    std::string_view gender() const { return rules_.text(rule_.genderAt, rule_.genderLength); }
    std::size_t groupCount() const { return rule_.groupCount; }
    GroupView group(std::size_t k) const {
        // An event's groups lie side by side in groups_, so the start and an offset find each one.
        const Group& g = rules_.groups_[rule_.firstGroup + k];
        return {g.hasMinAge ? std::optional<int>(g.minAge) : std::nullopt,
                g.hasMaxAge ? std::optional<int>(g.maxAge) : std::nullopt, rules_.text(g.genderAt, g.genderLength),
                g.hasId ? std::optional<std::string_view>(rules_.text(g.idAt, g.idLength)) : std::nullopt};
    }

private:
    const EventRules& rules_;
    const Rule& rule_;
};

EventRules::EventRules(std::span<const Event> events) {
    // Text is kept as an offset and a length because text_ may move in memory as it grows, which
    // would leave views dangling.
    auto keep = [&](std::string_view s, std::uint32_t& at, std::uint32_t& length) {
        at = static_cast<std::uint32_t>(text_.size());
        length = static_cast<std::uint32_t>(s.size());
        text_ += s;
    };
    rules_.reserve(events.size());
    for (const Event& event : events) {
        const ModelEvent model(event);
        // Stays valid through the loop body, where only groups_ and text_ grow.
        Rule& rule = rules_.emplace_back();
        rule.relayCount = model.relayCount();
        keep(model.gender(), rule.genderAt, rule.genderLength);
        // Must be read before this event's groups are appended.
        rule.firstGroup = static_cast<std::uint32_t>(groups_.size());
        rule.groupCount = static_cast<std::uint32_t>(model.groupCount());
        for (std::size_t k = 0; k < model.groupCount(); ++k) {
            const GroupView view = model.group(k);
            Group& g = groups_.emplace_back();
            g.hasMinAge = view.minAge.has_value();
            g.minAge = view.minAge.value_or(0);
            g.hasMaxAge = view.maxAge.has_value();
            g.maxAge = view.maxAge.value_or(0);
            keep(view.gender, g.genderAt, g.genderLength);
            // Tells an absent id from an empty one, as both store a length of 0; the age flags do
            // the same for a bound of 0.
            g.hasId = view.id.has_value();
            keep(view.id.value_or(std::string_view{}), g.idAt, g.idLength);
        }
    }
}

std::string_view EventRules::text(std::uint32_t at, std::uint32_t length) const {
    return std::string_view(text_).substr(at, length);
}

// `event` is the place in the span given to the constructor and must be below its size. The caller
// reckons the age beforehand, so failures in the dates arise there, even for a relay.
Eligibility EventRules::check(std::size_t event, std::optional<int> age, const Athlete& athlete) const {
    return eligibility(athlete, View(*this, rules_[event]), [&] { return age; });
}

Eligibility checkEligibility(const ReckoningSettings& settings, const Athlete& athlete, const Event& event) {
    // The age is reckoned inside the lambda, so only once the relay and gender checks have passed.
    return eligibility(athlete, ModelEvent(event), [&] { return ageOnReckoningDate(settings, athlete); });
}

Eligibility checkEligibility(const Meet& meet, const Athlete& athlete, const Event& event) {
    return checkEligibility(reckoningSettings(meet), athlete, event);
}

}  // namespace lenex
