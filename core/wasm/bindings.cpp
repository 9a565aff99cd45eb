// JavaScript bindings of the core. Every fallible function answers {status, text}: a failure is
// caught here and its sentence handed over as plain data. A meet crosses as its JSON text; large
// texts and bytes cross in Bytes buffers that JavaScript fills or reads in the module's memory.
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <emscripten/bind.h>
#include <nlohmann/json.hpp>

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/json.hpp"
#include "lenex/model.hpp"
#include "lenex/reader.hpp"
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
    explicit Bytes(std::size_t size) : content(size, '\0') {}
    std::uintptr_t data() const { return reinterpret_cast<std::uintptr_t>(content.data()); }
    std::size_t size() const { return content.size(); }
    std::string content;
};

template <class Work>
Answer answer(Work&& work) {
    try {
        return {kDone, work()};
    } catch (const LenexError& error) {
        return {kLenexError, error.what()};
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

ReckoningSettings settingsOf(const std::string& type, const std::string& date) {
    return {type, date};
}

Answer readLenexBinding(Bytes& text, const std::string& mode, Bytes& json) {
    return answer([&] {
        ReadMode readMode = readModeFromName(mode);
        json.content = meetToJsonText(readLenex(std::move(text.content), readMode));
        return std::string();
    });
}

Answer checkLenexFileBinding(const std::string& name, double size) {
    return answer([&] {
        checkLenexFile(name, byteCount(size));
        return std::string();
    });
}

Answer openLenexFileBinding(const std::string& name, double size, Bytes& content,
                            const std::string& mode, Bytes& json, Bytes& sourceXml) {
    return answer([&] {
        ReadMode readMode = readModeFromName(mode);
        Meet meet = openLenexFile(
            name, byteCount(size), [&] { return std::move(content.content); }, readMode);
        json.content = meetToJsonText(meet);
        sourceXml.content = std::move(meet.sourceXml).value_or(std::string());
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

Answer ageOnReckoningDateBinding(const std::string& type, const std::string& date,
                                 const std::string& athlete) {
    return answer([&] {
        std::optional<int> age =
            ageOnReckoningDate(settingsOf(type, date), athleteFromJson(nlohmann::json::parse(athlete)));
        return age ? std::to_string(*age) : std::string("null");
    });
}

Answer checkEligibilityBinding(const std::string& type, const std::string& date,
                               const std::string& athlete, const std::string& event) {
    return answer([&] {
        Eligibility eligibility = checkEligibility(settingsOf(type, date),
                                                   athleteFromJson(nlohmann::json::parse(athlete)),
                                                   eventFromJson(nlohmann::json::parse(event)));
        return toJson(eligibility).dump();
    });
}

Answer writeLenexBinding(Bytes& meet, bool hasSource, Bytes& sourceXml, Bytes& out) {
    return answer([&] {
        out.content = writeLenex(meetFromJsonText(meet.content, takeSource(hasSource, sourceXml)));
        return std::string();
    });
}

Answer buildLxfArchiveBinding(Bytes& meet, bool hasSource, Bytes& sourceXml,
                              const std::string& innerName, Bytes& out) {
    return answer([&] {
        out.content = buildLxfArchive(meetFromJsonText(meet.content, takeSource(hasSource, sourceXml)),
                                      innerName);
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

}  // namespace

EMSCRIPTEN_BINDINGS(lenex_core) {
    using namespace emscripten;
    value_object<Answer>("Answer").field("status", &Answer::status).field("text", &Answer::text);
    class_<Bytes>("Bytes")
        .constructor<std::size_t>()
        .function("data", &Bytes::data)
        .function("size", &Bytes::size);

    function("readLenex", &readLenexBinding);
    function("checkLenexFile", &checkLenexFileBinding);
    function("openLenexFile", &openLenexFileBinding);
    function("decodeLenexBytes", &decodeLenexBytesBinding);
    function("reckoningSettings", &reckoningSettingsBinding);
    function("ageOnReckoningDate", &ageOnReckoningDateBinding);
    function("checkEligibility", &checkEligibilityBinding);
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
}
