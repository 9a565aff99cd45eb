#include "lenex/json.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "codepages.hpp"
#include "lenex/error.hpp"

namespace lenex {
namespace {

using nlohmann::json;

// ---- Writing ----

json toJson(const Session& s);
json toJson(const AgeGroup& g);
json toJson(const Entry& e);
json toJson(const SwimRecord& r);
json toJson(const Club& c);

template <class T>
json list(const std::vector<T>& items) {
    json out = json::array();
    for (const auto& item : items) out.push_back(toJson(item));
    return out;
}

// Whole distances are written as integers (50, not 50.0).
json number(double value) {
    if (std::trunc(value) == value && std::abs(value) < 9007199254740992.0)
        return static_cast<std::int64_t>(value);
    return value;
}

void put(json& out, const char* key, const std::optional<std::string>& value) {
    if (value) out[key] = *value;
}

void put(json& out, const char* key, const std::optional<int>& value) {
    if (value) out[key] = *value;
}

json toJson(const Session& s) {
    json out = {{"id", s.id}, {"number", s.number}, {"name", s.name}, {"date", s.date}};
    put(out, "startTime", s.startTime);
    return out;
}

json toJson(const AgeGroup& g) {
    json out = json::object();
    put(out, "id", g.id);
    put(out, "minAge", g.minAge);
    put(out, "maxAge", g.maxAge);
    put(out, "name", g.name);
    put(out, "gender", g.gender);
    return out;
}

json toJson(const Entry& e) {
    json out = {{"eventId", e.eventId}, {"entryTime", e.entryTime}};
    put(out, "special", e.special);
    put(out, "status", e.status);
    put(out, "ageGroupId", e.ageGroupId);
    put(out, "entryCourse", e.entryCourse);
    return out;
}

json toJson(const SwimRecord& r) {
    return {{"meet", r.meet},         {"city", r.city},     {"start", r.start},
            {"date", r.date},         {"course", r.course}, {"event", r.event},
            {"distance", number(r.distance)}, {"stroke", r.stroke}, {"label", r.label},
            {"time", r.time},         {"status", r.status}};
}

json toJson(const Club& c) {
    json out = {{"id", c.id}, {"name", c.name}};
    put(out, "shortName", c.shortName);
    put(out, "city", c.city);
    put(out, "region", c.region);
    put(out, "nation", c.nation);
    put(out, "code", c.code);
    out["athletes"] = list(c.athletes);
    return out;
}

// ---- Writing text ----

// The JSON text of a meet written straight from the model, exactly as toJson(meet).dump()
// with replacement of invalid UTF-8 gives it: keys in byte order, no spaces.
class JsonText {
public:
    std::string out;

    void meet(const Meet& m) {
        open('{');
        field("city", m.city);
        list("clubs", m.clubs, &JsonText::club);
        field("course", m.course);
        field("endDate", m.endDate);
        list("events", m.events, &JsonText::event);
        field("name", m.name);
        list("sessions", m.sessions, &JsonText::session);
        field("startDate", m.startDate);
        close('}');
    }

private:
    bool first_ = true;  // no value written yet in the innermost object or array

    void open(char c) {
        out += c;
        first_ = true;
    }
    void close(char c) {
        out += c;
        first_ = false;
    }
    void separate() {
        if (!first_) out += ',';
        first_ = false;
    }
    void key(std::string_view name) {
        separate();
        out += '"';
        out += name;
        out += "\":";
    }

    void string(std::string_view value) {
        if (!text::isValidUtf8(value)) {
            // Rare enough to leave to the library, which replaces what cannot be read.
            out += json(value).dump(-1, ' ', false, json::error_handler_t::replace);
            return;
        }
        out += '"';
        std::size_t plain = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto c = static_cast<unsigned char>(value[i]);
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            out.append(value, plain, i - plain);
            plain = i + 1;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            }
        }
        out.append(value, plain);
        out += '"';
    }

    void integer(std::int64_t value) {
        char buffer[24];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        out.append(buffer, end);
    }

    void field(std::string_view name, const std::string& value) {
        key(name);
        string(value);
    }
    void field(std::string_view name, const std::optional<std::string>& value) {
        if (value) field(name, *value);
    }
    void field(std::string_view name, const std::optional<int>& value) {
        if (!value) return;
        key(name);
        integer(*value);
    }
    // Whole distances as integers, as number() makes them; anything else as the library writes it.
    void distance(double value) {
        key("distance");
        json n = number(value);
        if (n.is_number_integer()) integer(n.get<std::int64_t>());
        else out += n.dump();
    }

    template <class T>
    void list(std::string_view name, const std::vector<T>& items, void (JsonText::*item)(const T&)) {
        key(name);
        open('[');
        for (const T& x : items) {
            separate();
            (this->*item)(x);
        }
        close(']');
    }

    void session(const Session& s) {
        open('{');
        field("date", s.date);
        field("id", s.id);
        field("name", s.name);
        field("number", s.number);
        field("startTime", s.startTime);
        close('}');
    }

    void ageGroup(const AgeGroup& g) {
        open('{');
        field("gender", g.gender);
        field("id", g.id);
        field("maxAge", g.maxAge);
        field("minAge", g.minAge);
        field("name", g.name);
        close('}');
    }

    void event(const Event& e) {
        open('{');
        if (e.ageGroups) list("ageGroups", *e.ageGroups, &JsonText::ageGroup);
        distance(e.distance);
        field("gender", e.gender);
        field("id", e.id);
        field("name", e.name);
        field("number", e.number);
        field("relayCount", e.relayCount);
        field("sessionId", e.sessionId);
        field("stroke", e.stroke);
        close('}');
    }

    void club(const Club& c) {
        open('{');
        list("athletes", c.athletes, &JsonText::athlete);
        field("city", c.city);
        field("code", c.code);
        field("id", c.id);
        field("name", c.name);
        field("nation", c.nation);
        field("region", c.region);
        field("shortName", c.shortName);
        close('}');
    }

    void athlete(const Athlete& a) {
        open('{');
        field("birthDate", a.birthDate);
        list("entries", a.entries, &JsonText::entry);
        field("firstName", a.firstName);
        field("gender", a.gender);
        field("id", a.id);
        field("lastName", a.lastName);
        field("license", a.license);
        field("namePrefix", a.namePrefix);
        if (a.swims) list("swims", *a.swims, &JsonText::swim);
        field("teamId", a.teamId);
        close('}');
    }

    void entry(const Entry& e) {
        open('{');
        field("ageGroupId", e.ageGroupId);
        field("entryCourse", e.entryCourse);
        field("entryTime", e.entryTime);
        field("eventId", e.eventId);
        field("special", e.special);
        field("status", e.status);
        close('}');
    }

    void swim(const SwimRecord& r) {
        open('{');
        field("city", r.city);
        field("course", r.course);
        field("date", r.date);
        distance(r.distance);
        field("event", r.event);
        field("label", r.label);
        field("meet", r.meet);
        field("start", r.start);
        field("status", r.status);
        field("stroke", r.stroke);
        field("time", r.time);
        close('}');
    }
};

// ---- Reading ----

// Where a value sits in the document, for the message; built only on failure.
struct Path {
    const Path* parent = nullptr;
    const char* key = nullptr;  // or, when null, an index into an array
    size_t index = 0;

    std::string text() const {
        if (!parent && !key) return {};
        std::string head = parent ? parent->text() : std::string();
        if (key) return head.empty() ? key : head + "." + key;
        return head + "[" + std::to_string(index) + "]";
    }
};

[[noreturn]] void badData(const std::string& detail) {
    throw LenexError("Некорректные данные заявки: " + detail);
}

[[noreturn]] void badValue(const Path& at, std::string_view expected) {
    std::string detail = "поле «" + at.text() + "» должно быть ";
    detail += expected;
    detail += ".";
    badData(detail);
}

class Object {
public:
    Object(const json& value, const Path& at) : value_(value), at_(at) {
        if (!value.is_object()) {
            if (at.parent || at.key) badValue(at, "объектом");
            badData("ожидается объект JSON.");
        }
    }

    std::string text(const char* key) const { return textOf(need(key), {&at_, key}); }

    std::optional<std::string> optText(const char* key) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        return textOf(*v, {&at_, key});
    }

    // `special`: null stands for none.
    std::optional<std::string> nullableText(const char* key) const {
        const json* v = find(key);
        if (!v || v->is_null()) return std::nullopt;
        return textOf(*v, {&at_, key});
    }

    double positiveNumber(const char* key) const {
        const json& v = need(key);
        if (!v.is_number() || !(v.get<double>() > 0)) badValue({&at_, key}, "положительным числом");
        return v.get<double>();
    }

    std::optional<int> optWhole(const char* key) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        double d = v->is_number() ? v->get<double>() : NAN;
        if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > std::numeric_limits<int>::max())
            badValue({&at_, key}, "целым числом");
        return static_cast<int>(d);
    }

    template <class T, class Read>
    std::vector<T> list(const char* key, Read read) const {
        const json& v = need(key);
        Path at{&at_, key};
        if (!v.is_array()) badValue(at, "списком");
        std::vector<T> out;
        out.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) out.push_back(read(Object(v[i], {&at, nullptr, i})));
        return out;
    }

    template <class T, class Read>
    std::optional<std::vector<T>> optList(const char* key, Read read) const {
        if (!find(key)) return std::nullopt;
        return list<T>(key, read);
    }

private:
    const json* find(const char* key) const {
        auto it = value_.find(key);
        return it == value_.end() ? nullptr : &*it;
    }

    const json& need(const char* key) const {
        const json* v = find(key);
        if (!v) {
            Path at{&at_, key};
            badData("нет поля «" + at.text() + "».");
        }
        return *v;
    }

    static std::string textOf(const json& v, const Path& at) {
        if (!v.is_string()) badValue(at, "строкой");
        return v.get<std::string>();
    }

    const json& value_;
    Path at_;
};

Session sessionFrom(const Object& o) {
    return {o.text("id"), o.text("number"), o.text("name"), o.text("date"), o.optText("startTime")};
}

AgeGroup ageGroupFrom(const Object& o) {
    return {o.optText("id"), o.optWhole("minAge"), o.optWhole("maxAge"), o.optText("name"),
            o.optText("gender")};
}

Event eventFrom(const Object& o) {
    Event e;
    e.id = o.text("id");
    e.number = o.text("number");
    e.name = o.text("name");
    e.distance = o.positiveNumber("distance");
    e.stroke = o.text("stroke");
    e.gender = o.text("gender");
    e.sessionId = o.text("sessionId");
    e.ageGroups = o.optList<AgeGroup>("ageGroups", ageGroupFrom);
    e.relayCount = o.optWhole("relayCount");
    return e;
}

Entry entryFrom(const Object& o) {
    return {o.text("eventId"), o.text("entryTime"), o.nullableText("special"), o.optText("status"),
            o.optText("ageGroupId"), o.optText("entryCourse")};
}

SwimRecord swimFrom(const Object& o) {
    SwimRecord r;
    r.meet = o.text("meet");
    r.city = o.text("city");
    r.start = o.text("start");
    r.date = o.text("date");
    r.course = o.text("course");
    r.event = o.text("event");
    r.distance = o.positiveNumber("distance");
    r.stroke = o.text("stroke");
    r.label = o.text("label");
    r.time = o.text("time");
    r.status = o.text("status");
    return r;
}

Athlete athleteFrom(const Object& o) {
    Athlete a;
    a.id = o.text("id");
    a.firstName = o.text("firstName");
    a.lastName = o.text("lastName");
    a.namePrefix = o.optText("namePrefix");
    a.birthDate = o.text("birthDate");
    a.gender = o.text("gender");
    a.license = o.optText("license");
    a.entries = o.list<Entry>("entries", entryFrom);
    a.swims = o.optList<SwimRecord>("swims", swimFrom);
    a.teamId = o.optText("teamId");
    return a;
}

Club clubFrom(const Object& o) {
    Club c;
    c.id = o.text("id");
    c.name = o.text("name");
    c.shortName = o.optText("shortName");
    c.city = o.optText("city");
    c.region = o.optText("region");
    c.nation = o.optText("nation");
    c.code = o.optText("code");
    c.athletes = o.list<Athlete>("athletes", athleteFrom);
    return c;
}

Meet meetFrom(const Object& o) {
    Meet m;
    m.name = o.text("name");
    m.city = o.text("city");
    m.startDate = o.text("startDate");
    m.endDate = o.text("endDate");
    m.course = o.text("course");
    m.sessions = o.list<Session>("sessions", sessionFrom);
    m.events = o.list<Event>("events", eventFrom);
    m.clubs = o.list<Club>("clubs", clubFrom);
    return m;
}

}  // namespace

json toJson(const Meet& m) {
    return {{"name", m.name},           {"city", m.city},         {"startDate", m.startDate},
            {"endDate", m.endDate},     {"course", m.course},     {"sessions", list(m.sessions)},
            {"events", list(m.events)}, {"clubs", list(m.clubs)}};
}

json toJson(const Athlete& a) {
    json out = {{"id", a.id},         {"firstName", a.firstName}, {"lastName", a.lastName},
                {"birthDate", a.birthDate}, {"gender", a.gender}};
    put(out, "namePrefix", a.namePrefix);
    put(out, "license", a.license);
    out["entries"] = list(a.entries);
    if (a.swims) out["swims"] = list(*a.swims);
    put(out, "teamId", a.teamId);
    return out;
}

json toJson(const Event& e) {
    json out = {{"id", e.id},         {"number", e.number}, {"name", e.name},
                {"distance", number(e.distance)}, {"stroke", e.stroke}, {"gender", e.gender},
                {"sessionId", e.sessionId}};
    if (e.ageGroups) out["ageGroups"] = list(*e.ageGroups);
    put(out, "relayCount", e.relayCount);
    return out;
}

json toJson(const Eligibility& e) {
    json out = {{"eligible", e.eligible}};
    put(out, "age", e.age);
    put(out, "ageGroupId", e.ageGroupId);
    put(out, "reason", e.reason);
    return out;
}

Meet meetFromJson(const json& value) { return meetFrom(Object(value, {})); }
Athlete athleteFromJson(const json& value) { return athleteFrom(Object(value, {})); }
Event eventFromJson(const json& value) { return eventFrom(Object(value, {})); }

std::string meetToJsonText(const Meet& meet) {
    JsonText writer;
    writer.meet(meet);
    return std::move(writer.out);
}

Meet meetFromJsonText(std::string_view text, std::optional<std::string> sourceXml) {
    json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) badData("текст не является JSON.");
    Meet meet = meetFromJson(value);
    meet.sourceXml = std::move(sourceXml);
    return meet;
}

}  // namespace lenex
