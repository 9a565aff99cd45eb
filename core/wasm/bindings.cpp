// JavaScript bindings of the core. Every fallible function answers {status, text}: a failure is
// caught here and its sentence handed over as plain data. A meet crosses as its JSON text; large
// texts and bytes cross in Bytes buffers that JavaScript fills or reads in the module's memory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <emscripten/bind.h>
#include <nlohmann/json.hpp>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/json.hpp"
#include "lenex/model.hpp"
#include "lenex/reader.hpp"
#include "lenex/relays.hpp"
#include "lenex/standards.hpp"
#include "lenex/times.hpp"
#include "lenex/writer.hpp"

namespace {

using namespace lenex;

enum Status { kDone = 0, kLenexError = 1, kOtherFailure = 2 };

struct Answer {
    int status = kDone;
    std::string text;
};

struct Bytes {
    // Not zeroed: JavaScript writes the whole buffer before the core reads it (libc++'s own
    // resize without initialisation; this file is only built with the module's libc++).
    explicit Bytes(std::size_t size) { content.__resize_default_init(size); }
    std::uintptr_t data() const { return reinterpret_cast<std::uintptr_t>(content.data()); }
    std::size_t size() const { return content.size(); }
    void resize(std::size_t size) { content.resize(size); }
    std::string content;
};

// The swims of a results document would make most of its meet's JSON text, every record
// repeating its meet, city, dates and label. They cross as a table instead: the number of athletes
// that have swims, of swims and of columns; a count per athlete that has swims (in club and
// athlete order); then per swim one index per column into the list of distinct texts (for the
// number column, the distance: of distinct numbers); then, as JSON, the column names in cell
// order and those two lists: {"columns": [...], "texts": [...], "numbers": [...]}. The order is
// set here only: the face finds each field's column by its name. All counts and indexes are
// 32-bit little-endian.
class SwimTable {
public:
    // Moves every athlete's swims into the table, leaving the lists present and empty.
    explicit SwimTable(Meet& meet) {
        for (Club& club : meet.clubs)
            for (Athlete& athlete : club.athletes) {
                if (!athlete.swims) continue;
                counts_.push_back(static_cast<std::uint32_t>(athlete.swims->size()));
                for (const SwimRecord& swim : *athlete.swims) add(swim);
                athlete.swims->clear();
            }
    }

    std::string bytes() const {
        nlohmann::json texts = nlohmann::json::array();
        for (const std::string& text : texts_) texts.push_back(text);
        nlohmann::json columns = nlohmann::json::array();
        for (const TextColumn& column : kTextColumns) columns.push_back(column.name);
        for (const NumberColumn& column : kNumberColumns) columns.push_back(column.name);
        std::string lists =
            nlohmann::json{
                {"columns", std::move(columns)}, {"texts", std::move(texts)}, {"numbers", nlohmann::json(numbers_)}}
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const std::vector<std::uint32_t> head = {static_cast<std::uint32_t>(counts_.size()),
                                                 static_cast<std::uint32_t>(cells_.size() / kColumns),
                                                 static_cast<std::uint32_t>(kColumns)};
        std::string out;
        out.reserve(4 * (head.size() + counts_.size() + cells_.size()) + lists.size());
        for (const auto* words : {&head, &counts_, &cells_})
            out.append(reinterpret_cast<const char*>(words->data()), 4 * words->size());
        out += lists;
        return out;
    }

private:
    struct TextColumn {
        const char* name;
        std::string SwimRecord::*field;
    };
    struct NumberColumn {
        const char* name;
        double SwimRecord::*field;
    };
    // The text columns, then the number columns: the order of a swim's cells.
    static constexpr std::array<TextColumn, 10> kTextColumns{{
        {"meet", &SwimRecord::meet},
        {"city", &SwimRecord::city},
        {"start", &SwimRecord::start},
        {"date", &SwimRecord::date},
        {"course", &SwimRecord::course},
        {"event", &SwimRecord::event},
        {"stroke", &SwimRecord::stroke},
        {"label", &SwimRecord::label},
        {"time", &SwimRecord::time},
        {"status", &SwimRecord::status},
    }};
    static constexpr std::array<NumberColumn, 1> kNumberColumns{{{"distance", &SwimRecord::distance}}};
    static constexpr std::size_t kColumns = kTextColumns.size() + kNumberColumns.size();

    void add(const SwimRecord& swim) {
        for (std::size_t c = 0; c < kTextColumns.size(); ++c) cells_.push_back(text(c, swim.*kTextColumns[c].field));
        for (const NumberColumn& column : kNumberColumns) cells_.push_back(number(swim.*column.field));
    }

    // Neighbouring records mostly repeat a column's value: that is checked before the lookup.
    std::uint32_t text(std::size_t column, const std::string& value) {
        Last& last = last_[column];
        if (last.value && *last.value == value) return last.index;
        auto at = textIndex_.find(value);
        if (at == textIndex_.end()) {
            // Keys view the stored copies, which a deque never moves.
            texts_.push_back(value);
            at = textIndex_.emplace(texts_.back(), static_cast<std::uint32_t>(texts_.size() - 1)).first;
        }
        last = {&texts_[at->second], at->second};
        return at->second;
    }

    std::uint32_t number(double value) {
        auto [at, added] = numberIndex_.try_emplace(value, static_cast<std::uint32_t>(numbers_.size()));
        if (added) numbers_.push_back(value);
        return at->second;
    }

    struct Last {
        const std::string* value = nullptr;
        std::uint32_t index = 0;
    };

    std::vector<std::uint32_t> counts_;
    std::vector<std::uint32_t> cells_;
    std::deque<std::string> texts_;
    std::unordered_map<std::string_view, std::uint32_t> textIndex_;
    std::vector<double> numbers_;
    std::map<double, std::uint32_t> numberIndex_;
    std::array<Last, kTextColumns.size()> last_{};
};

// A meet read from a document: its swims as a table, the rest as its JSON text. The answer's
// text is the read's report: [{"kind", "count", "example"}, …].
std::string handOver(Meet& meet, const ReadReport& report, Bytes& json, Bytes& swims) {
    swims.content = SwimTable(meet).bytes();
    json.content = meetToJsonText(meet);
    nlohmann::json allowances = nlohmann::json::array();
    for (const ReadAllowance& a : report)
        allowances.push_back({{"kind", a.kind}, {"count", a.count}, {"example", a.example}});
    return allowances.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What the user is told when the module itself fails: out of memory, or a size beyond a container's.
constexpr const char* kProgramFault = "Внутренняя ошибка программы.";

template <class Work>
Answer answer(Work&& work) {
    try {
        return {kDone, work()};
    } catch (const LenexError& error) {
        return {kLenexError, error.what()};
    } catch (const std::bad_alloc&) {
        return {kLenexError, kProgramFault};
    } catch (const std::length_error&) {
        return {kLenexError, kProgramFault};
    } catch (const std::exception& error) {
        return {kOtherFailure, error.what()};
    }
}

// File sizes arrive as JavaScript numbers.
std::uint64_t byteCount(double size) {
    if (!(size > 0)) return 0;
    if (size >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(size);
}

std::optional<std::string> takeSource(bool hasSource, Bytes& sourceXml) {
    if (!hasSource) return std::nullopt;
    return std::move(sourceXml.content);
}

ReckoningSettings settingsOf(const std::string& type, const std::string& date) { return {type, date}; }

Answer readLenexBinding(Bytes& text, const std::string& mode, Bytes& json, Bytes& swims) {
    return answer([&] {
        ReadMode readMode = readModeFromName(mode);
        ReadReport report;
        Meet meet = readLenex(std::move(text.content), readMode, &report);
        return handOver(meet, report, json, swims);
    });
}

Answer checkLenexFileBinding(const std::string& name, double size) {
    return answer([&] {
        checkLenexFile(name, byteCount(size));
        return std::string();
    });
}

Answer openLenexFileBinding(const std::string& name, double size, Bytes& content, const std::string& mode, Bytes& json,
                            Bytes& swims, Bytes& sourceXml) {
    return answer([&] {
        ReadMode readMode = readModeFromName(mode);
        ReadReport report;
        Meet meet = openLenexFile(
            name, byteCount(size), [&] { return std::move(content.content); }, readMode, &report);
        std::string allowances = handOver(meet, report, json, swims);
        sourceXml.content = std::move(meet.sourceXml).value_or(std::string());
        return allowances;
    });
}

// The lists as the JSON array of a meet's `timeStandardLists`.
Answer openTimeStandardsFileBinding(const std::string& name, double size, Bytes& content, Bytes& json) {
    return answer([&] {
        Meet lists;
        lists.timeStandardLists =
            openTimeStandardsFile(name, byteCount(size), [&] { return std::move(content.content); });
        json.content =
            toJson(lists).at("timeStandardLists").dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return std::string();
    });
}

Answer decodeTableBytesBinding(Bytes& bytes, Bytes& text) {
    return answer([&] {
        text.content = decodeTableBytes(bytes.content);
        return std::string();
    });
}

Answer decodeLenexBytesBinding(Bytes& bytes, Bytes& text) {
    return answer([&] {
        text.content = decodeLenexBytes(bytes.content);
        return std::string();
    });
}

Answer reckoningSettingsBinding(bool hasSource, Bytes& sourceXml, const std::string& startDate) {
    return answer([&] {
        ReckoningSettings settings = reckoningSettings(takeSource(hasSource, sourceXml), startDate);
        return nlohmann::json{{"type", settings.type}, {"date", settings.date}}.dump();
    });
}

Answer ageOnReckoningDateBinding(const std::string& type, const std::string& date, const std::string& athlete) {
    return answer([&] {
        std::optional<int> age =
            ageOnReckoningDate(settingsOf(type, date), athleteFromJson(nlohmann::json::parse(athlete)));
        return age ? std::to_string(*age) : std::string("null");
    });
}

Answer checkEligibilityBinding(const std::string& type, const std::string& date, const std::string& athlete,
                               const std::string& event) {
    return answer([&] {
        Eligibility eligibility =
            checkEligibility(settingsOf(type, date), athleteFromJson(nlohmann::json::parse(athlete)),
                             eventFromJson(nlohmann::json::parse(event)));
        return toJson(eligibility).dump();
    });
}

// The reason as a JSON string, or null.
Answer relaySwimmerReasonBinding(const std::string& type, const std::string& date, const std::string& club,
                                 const std::string& team, const std::string& event, const std::string& athlete) {
    return answer([&] {
        std::optional<std::string> reason = relaySwimmerReason(
            settingsOf(type, date), clubFromJson(nlohmann::json::parse(club)),
            relayTeamFromJson(nlohmann::json::parse(team)), eventFromJson(nlohmann::json::parse(event)),
            athleteFromJson(nlohmann::json::parse(athlete)));
        return reason ? nlohmann::json(*reason).dump() : std::string("null");
    });
}

// The problems as a JSON array of {team, eventId (absent for the team itself), sentence}.
Answer relayProblemsBinding(const std::string& type, const std::string& date, const std::string& club,
                            const std::string& events) {
    return answer([&] {
        std::vector<Event> meetEvents;
        for (const nlohmann::json& event : nlohmann::json::parse(events)) meetEvents.push_back(eventFromJson(event));
        nlohmann::json problems = nlohmann::json::array();
        for (const RelayProblem& problem :
             relayProblems(settingsOf(type, date), clubFromJson(nlohmann::json::parse(club)), meetEvents)) {
            nlohmann::json one = {{"team", problem.team}, {"sentence", problem.sentence}};
            if (problem.eventId) one["eventId"] = *problem.eventId;
            problems.push_back(std::move(one));
        }
        return problems.dump();
    });
}

// The time-standard lists of the meet last handed over: the face hands them over once per meet,
// then asks for many entries with only what each needs.
TimeStandards& meetStandards() {
    static TimeStandards standards;
    return standards;
}

// `times` receives the time of every standard of every list, hh:mm:ss.cc or empty when it does not
// read, each followed by U+001F: the face takes the standards' times from there.
Answer setTimeStandardsBinding(const std::string& lists, const std::string& course, Bytes& times) {
    return answer([&] {
        std::optional<std::vector<TimeStandardList>> given = timeStandardListsFromJson(nlohmann::json::parse(lists));
        meetStandards() = TimeStandards(given, course);
        times.content.clear();
        for (std::size_t l = 0; l < given->size(); ++l)
            for (std::size_t s = 0; s < (*given)[l].standards.size(); ++s) {
                times.content += meetStandards().time(l, s);
                times.content += '\x1f';
            }
        return std::string();
    });
}

// `refs` holds the event's references, each list id and marker joined by U+001F, the references
// joined by U+001E. The applicable standards come back in `out` by position, which the face turns
// into objects from the lists, references and times it holds: their count, then per standard its
// list's index among the lists handed over, its own in the list, its reference's in `refs`, its
// label (0 the marker, 1 the list's code, 2 its name), its hundredths and whether the time meets
// it, all 32-bit little-endian. JSON of the same would cost several times the work.
Answer timeStandardsForBinding(const std::string& type, const std::string& date, const std::string& gender,
                               const std::string& birthDate, double distance, const std::string& stroke, int relayCount,
                               const std::string& refs, const std::string& time, Bytes& out) {
    return answer([&] {
        Athlete athlete;
        athlete.gender = gender;
        athlete.birthDate = birthDate;
        Event event;
        event.distance = distance;
        event.stroke = stroke;
        event.relayCount = relayCount;
        event.timeStandardRefs.emplace();
        for (std::string_view rest = refs; !rest.empty();) {
            std::string_view ref = rest.substr(0, rest.find('\x1e'));
            rest.remove_prefix(std::min(rest.size(), ref.size() + 1));
            std::size_t unit = ref.find('\x1f');
            TimeStandardRef& added = event.timeStandardRefs->emplace_back();
            added.listId = ref.substr(0, unit);
            if (unit != std::string_view::npos) added.marker = ref.substr(unit + 1);
        }
        std::vector<StandardMatch> matches = meetStandards().matches(settingsOf(type, date), athlete, event, time);
        std::vector<std::uint32_t> words{static_cast<std::uint32_t>(matches.size())};
        for (const StandardMatch& m : matches)
            words.insert(words.end(), {static_cast<std::uint32_t>(m.list), static_cast<std::uint32_t>(m.standard),
                                       static_cast<std::uint32_t>(m.ref), static_cast<std::uint32_t>(m.label),
                                       static_cast<std::uint32_t>(m.hundredths), m.met ? 1u : 0u});
        out.content.assign(reinterpret_cast<const char*>(words.data()), 4 * words.size());
        return std::string();
    });
}

Answer writeLenexBinding(Bytes& meet, bool hasSource, Bytes& sourceXml, Bytes& out) {
    return answer([&] {
        out.content = writeLenex(meetFromJsonText(meet.content, takeSource(hasSource, sourceXml)));
        return std::string();
    });
}

Answer buildLxfArchiveBinding(Bytes& meet, bool hasSource, Bytes& sourceXml, const std::string& innerName, Bytes& out) {
    return answer([&] {
        out.content = buildLxfArchive(meetFromJsonText(meet.content, takeSource(hasSource, sourceXml)), innerName);
        return std::string();
    });
}

// The text functions: one text in, one text out.
template <std::string (*Fn)(std::string_view)>
Answer textFunction(const std::string& text) {
    return answer([&] { return Fn(text); });
}

Answer formatTypedDigitsBinding(const std::string& digits, double distance) {
    return answer([&] { return formatTypedDigits(digits, distance); });
}

Answer checkDateBinding(const std::string& text, const std::string& label) {
    return answer([&] { return checkDate(text, label); });
}

std::string eventLabelBinding(double distance, const std::string& stroke, int relayCount) {
    return eventLabel(distance, stroke, relayCount);
}

std::string strokeNamesBinding() {
    nlohmann::json rows = nlohmann::json::array();
    for (const StrokeName& row : strokeNames()) rows.push_back({{"code", row.code}, {"name", row.name}});
    return rows.dump();
}

std::string strokeNameBinding(const std::string& code) { return std::string(strokeName(code)); }

// The report as handOver gives it.
Answer allowanceSentenceBinding(const std::string& report) {
    return answer([&] {
        ReadReport allowances;
        for (const nlohmann::json& a : nlohmann::json::parse(report))
            allowances.push_back({a.at("kind").get<std::string>(), a.at("count").get<std::size_t>(),
                                  a.at("example").get<std::string>()});
        return allowanceSentence(allowances);
    });
}

}  // namespace

EMSCRIPTEN_BINDINGS(lenex_core) {
    using namespace emscripten;
    value_object<Answer>("Answer").field("status", &Answer::status).field("text", &Answer::text);
    class_<Bytes>("Bytes")
        .constructor<std::size_t>()
        .function("data", &Bytes::data)
        .function("size", &Bytes::size)
        .function("resize", &Bytes::resize);

    function("readLenex", &readLenexBinding);
    function("checkLenexFile", &checkLenexFileBinding);
    function("openLenexFile", &openLenexFileBinding);
    function("decodeLenexBytes", &decodeLenexBytesBinding);
    function("reckoningSettings", &reckoningSettingsBinding);
    function("ageOnReckoningDate", &ageOnReckoningDateBinding);
    function("checkEligibility", &checkEligibilityBinding);
    function("relaySwimmerReason", &relaySwimmerReasonBinding);
    function("relayProblems", &relayProblemsBinding);
    function("openTimeStandardsFile", &openTimeStandardsFileBinding);
    function("decodeTableBytes", &decodeTableBytesBinding);
    function("setTimeStandards", &setTimeStandardsBinding);
    function("timeStandardsFor", &timeStandardsForBinding);
    function("writeLenex", &writeLenexBinding);
    function("buildLxfArchive", &buildLxfArchiveBinding);
    function("normalizeEntryTime", &textFunction<normalizeEntryTime>);
    function("toMinutesForm", &textFunction<toMinutesForm>);
    function("toDisplayTime", &textFunction<toDisplayTime>);
    function("formatTypedDigits", &formatTypedDigitsBinding);
    function("checkDate", &checkDateBinding);
    function("eventLabel", &eventLabelBinding);
    function("strokeNames", &strokeNamesBinding);
    function("strokeName", &strokeNameBinding);
    function("allowanceSentence", &allowanceSentenceBinding);
}
