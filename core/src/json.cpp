/*
 * Turns meets and their parts into JSON and back. Each model type has one `fields` overload naming
 * its keys and members, and three visitors with the same method names run it: JsonTree builds the
 * library's tree, JsonText appends text directly, JsonReader fills a value from an Object. A
 * visitor's list method comes back to `fields` for the element type, so one call at the top walks
 * the whole model. Reading stops at the first mismatch with a LenexError whose place comes from a
 * chain of Path nodes. The writers must agree byte for byte in key order, number form and
 * escaping.
 */
#include "lenex/json.hpp"

#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>

#include "codepages.hpp"
#include "lenex/error.hpp"

namespace lenex {
namespace {

using nlohmann::json;

// The fields of each type, once, for the two writers and the reader below: `S` is the type, const
// for the writers. Keys in byte order, as the text writer must give them to match the library's
// sorted objects.
template <class S, class T>
concept Of = std::same_as<std::remove_const_t<S>, T>;

// The constraint picks the overload by model type. With the declarations up front, the bodies may
// follow the visitors in any order.
template <class Out, Of<Session> S>
void fields(Out& o, S& s);
template <class Out, Of<AgeGroup> S>
void fields(Out& o, S& g);
template <class Out, Of<TimeStandardRef> S>
void fields(Out& o, S& r);
template <class Out, Of<TimeStandard> S>
void fields(Out& o, S& t);
template <class Out, Of<TimeStandardList> S>
void fields(Out& o, S& l);
template <class Out, Of<Event> S>
void fields(Out& o, S& e);
template <class Out, Of<Entry> S>
void fields(Out& o, S& e);
template <class Out, Of<SwimRecord> S>
void fields(Out& o, S& r);
template <class Out, Of<Athlete> S>
void fields(Out& o, S& a);
template <class Out, Of<Club> S>
void fields(Out& o, S& c);
template <class Out, Of<RelayPosition> S>
void fields(Out& o, S& p);
template <class Out, Of<RelayEntry> S>
void fields(Out& o, S& e);
template <class Out, Of<RelayTeam> S>
void fields(Out& o, S& t);
template <class Out, Of<Meet> S>
void fields(Out& o, S& m);

// ---- Writing ----

// Whole distances are written as integers (50, not 50.0).
json number(double value) {
    // Below 2^53 a whole double is exact and fits the integer, so the cast loses nothing: 50.0
    // gives 50 and -0.0 gives 0. 12.5 stays a double, and so does 1e300, which is whole but too
    // large to cast. NaN and infinity fail the test too.
    if (std::trunc(value) == value && std::abs(value) < 9007199254740992.0) return static_cast<std::int64_t>(value);
    return value;
}

// Builds the library's tree.
struct JsonTree {
    // Starts as an object and not as null, so a value with no field set, such as an empty age
    // group, still comes out as {}.
    json out = json::object();

    void field(const char* name, const std::string& value) { out[name] = value; }
    // An absent value leaves the key out. Writing null instead would not read back, since optText
    // takes a missing key as none but refuses null.
    void field(const char* name, const std::optional<std::string>& value) {
        if (value) out[name] = *value;
    }
    void field(const char* name, const std::optional<int>& value) {
        if (value) out[name] = *value;
    }
    void field(const char* name, int value) { out[name] = value; }
    // Both writers treat a bound as a plain number, -1 included; the separate name matters to
    // JsonReader, which lets the key be missing.
    void bound(const char* name, int value) { field(name, value); }
    void nullable(const char* name, const std::optional<std::string>& value) { field(name, value); }
    void distance(double value) { out["distance"] = number(value); }
    template <class T>
    void list(const char* name, const std::vector<T>& items) {
        // Made an array before the loop, so an empty vector gives []; a null would be refused by
        // the reader, which insists on a list.
        json array = json::array();
        for (const T& item : items) array.push_back(of(item));
        out[name] = std::move(array);
    }
    template <class T>
    void optList(const char* name, const std::optional<std::vector<T>>& items) {
        // Keeps "no list" apart from "empty list": none omits the key, an empty vector writes [].
        if (items) list(name, *items);
    }

    template <class T>
    static json of(const T& value) {
        // A fresh visitor for each nested value. The recursion goes from here through `fields` and
        // list() back to here, and ends at types without lists.
        JsonTree tree;
        fields(tree, value);
        // `out` is a member, which a plain return would copy together with its whole subtree.
        return std::move(tree.out);
    }
};

// ---- Writing text ----

// Writes the text straight from the model, exactly as the tree's dump() with replacement of
// invalid UTF-8 gives it: keys in byte order, no spaces.
class JsonText {
public:
    std::string out;

    // Unlike JsonTree::of, nested values go through this same writer, so they share one buffer and
    // one `first_`.
    template <class T>
    void object(const T& value) {
        open('{');
        fields(*this, value);
        close('}');
    }

    void field(std::string_view name, const std::string& value) {
        key(name);
        string(value);
    }
    void field(std::string_view name, const std::optional<std::string>& value) {
        if (value) field(name, *value);
    }
    void field(std::string_view name, const std::optional<int>& value) {
        // Leaves before key(), which would already have written a comma and the name.
        if (!value) return;
        key(name);
        integer(*value);
    }
    void field(std::string_view name, int value) {
        key(name);
        integer(value);
    }
    void bound(std::string_view name, int value) { field(name, value); }
    void nullable(std::string_view name, const std::optional<std::string>& value) { field(name, value); }
    // Whole distances as integers, as number() makes them; anything else as the library writes it.
    void distance(double value) {
        key("distance");
        // Goes through number() so that both writers choose between integer and fraction in the
        // same way. The dump also covers NaN, which the library writes as null.
        json n = number(value);
        if (n.is_number_integer())
            integer(n.get<std::int64_t>());
        else
            out += n.dump();
    }
    template <class T>
    void list(std::string_view name, const std::vector<T>& items) {
        key(name);
        open('[');
        for (const T& item : items) {
            separate();
            object(item);
        }
        close(']');
    }
    template <class T>
    void optList(std::string_view name, const std::optional<std::vector<T>>& items) {
        if (items) list(name, *items);
    }

private:
    bool first_ = true;  // no value written yet in the innermost object or array

    void open(char c) {
        out += c;
        first_ = true;
    }
    // The container just closed is itself a value of the one around it, so that one is no longer
    // empty. This is why a single flag serves any depth. For two items in a list: '[' sets it, the
    // first item gets no comma, its '}' clears it, and the second item gets one.
    void close(char c) {
        out += c;
        first_ = false;
    }
    void separate() {
        if (!first_) out += ',';
        first_ = false;
    }
    // Writes the comma due before this member, then the name without escaping, so names must be
    // plain literals free of quotes, backslashes and control characters. The value has to follow
    // directly, with no separate() in between.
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
        // Start of the run not copied yet. For a"b the quote at index 1 copies `a`, moves this to
        // 2 and adds the escape; the append after the loop copies `b`.
        std::size_t plain = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Where char is signed, bytes of Cyrillic text would be negative, fail the comparison
            // with 0x20 and be escaped by mistake.
            auto c = static_cast<unsigned char>(value[i]);
            // DEL, the slash and bytes from 0x80 up pass unescaped, as in a library dump with
            // ensure_ascii off.
            if (c >= 0x20 && c != '"' && c != '\\') continue;
            out.append(value, plain, i - plain);
            plain = i + 1;
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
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
        // The longest 64-bit value, with its minus sign, takes 20 characters, so to_chars has room
        // and its error code needs no look.
        char buffer[24];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        out.append(buffer, end);
    }
};

// The same line reads `s.date` for a writer and assigns it for the reader. A key out of byte order
// would go unnoticed in the tree, which sorts by itself, but JsonText would then give different
// text. A member's type decides whether its key is required, see JsonReader.
template <class Out, Of<Session> S>
void fields(Out& o, S& s) {
    o.field("date", s.date);
    o.field("id", s.id);
    o.field("maxEntriesAthlete", s.maxEntriesAthlete);
    o.field("maxEntriesRelay", s.maxEntriesRelay);
    o.field("name", s.name);
    o.field("number", s.number);
    o.field("startTime", s.startTime);
}

template <class Out, Of<AgeGroup> S>
void fields(Out& o, S& g) {
    o.field("calculate", g.calculate);
    o.field("gender", g.gender);
    o.field("id", g.id);
    o.field("maxAge", g.maxAge);
    o.field("minAge", g.minAge);
    o.field("name", g.name);
}

template <class Out, Of<TimeStandardRef> S>
void fields(Out& o, S& r) {
    o.field("listId", r.listId);
    o.field("marker", r.marker);
}

template <class Out, Of<TimeStandard> S>
void fields(Out& o, S& t) {
    // The visitors supply the key "distance" themselves, so this call has to stand where that word
    // sorts.
    o.distance(t.distance);
    o.field("relayCount", t.relayCount);
    o.field("stroke", t.stroke);
    o.field("time", t.time);
}

template <class Out, Of<TimeStandardList> S>
void fields(Out& o, S& l) {
    o.field("code", l.code);
    o.field("course", l.course);
    o.field("gender", l.gender);
    o.field("id", l.id);
    o.field("maxAge", l.maxAge);
    o.field("minAge", l.minAge);
    o.field("name", l.name);
    o.list("standards", l.standards);
    o.field("type", l.type);
}

template <class Out, Of<Event> S>
void fields(Out& o, S& e) {
    o.optList("ageGroups", e.ageGroups);
    o.distance(e.distance);
    o.field("gender", e.gender);
    o.field("id", e.id);
    o.field("maxEntries", e.maxEntries);
    o.field("name", e.name);
    o.field("number", e.number);
    o.field("relayCount", e.relayCount);
    o.field("sessionId", e.sessionId);
    o.field("stroke", e.stroke);
    o.optList("timeStandardRefs", e.timeStandardRefs);
}

template <class Out, Of<Entry> S>
void fields(Out& o, S& e) {
    o.field("ageGroupId", e.ageGroupId);
    o.field("entryCourse", e.entryCourse);
    o.field("entryTime", e.entryTime);
    o.field("eventId", e.eventId);
    o.nullable("special", e.special);  // null reads as none
    o.field("status", e.status);
}

template <class Out, Of<SwimRecord> S>
void fields(Out& o, S& r) {
    o.field("city", r.city);
    o.field("course", r.course);
    o.field("date", r.date);
    o.distance(r.distance);
    o.field("event", r.event);
    o.field("label", r.label);
    o.field("meet", r.meet);
    o.field("start", r.start);
    o.field("status", r.status);
    o.field("stroke", r.stroke);
    o.field("time", r.time);
}

template <class Out, Of<Athlete> S>
void fields(Out& o, S& a) {
    o.field("birthDate", a.birthDate);
    o.list("entries", a.entries);
    o.field("firstName", a.firstName);
    o.field("gender", a.gender);
    o.field("id", a.id);
    o.field("lastName", a.lastName);
    o.field("license", a.license);
    o.field("namePrefix", a.namePrefix);
    o.optList("swims", a.swims);
    o.field("teamId", a.teamId);
}

template <class Out, Of<Club> S>
void fields(Out& o, S& c) {
    o.list("athletes", c.athletes);
    o.field("city", c.city);
    o.field("code", c.code);
    o.field("id", c.id);
    o.field("name", c.name);
    o.field("nation", c.nation);
    o.field("region", c.region);
    o.optList("relays", c.relays);
    o.field("shortName", c.shortName);
}

// Relay teams: drafts and team databases from before have none; age bounds left out read as
// -1 (no bound).
template <class Out, Of<RelayPosition> S>
void fields(Out& o, S& p) {
    o.field("athleteId", p.athleteId);
    o.field("number", p.number);
}

template <class Out, Of<RelayEntry> S>
void fields(Out& o, S& e) {
    o.field("ageGroupId", e.ageGroupId);
    o.field("entryCourse", e.entryCourse);
    o.field("entryTime", e.entryTime);
    o.field("eventId", e.eventId);
    o.list("positions", e.positions);
    o.field("status", e.status);
}

template <class Out, Of<RelayTeam> S>
void fields(Out& o, S& t) {
    o.bound("ageMax", t.ageMax);
    o.bound("ageMin", t.ageMin);
    o.bound("ageTotalMax", t.ageTotalMax);
    o.bound("ageTotalMin", t.ageTotalMin);
    o.list("entries", t.entries);
    o.field("gender", t.gender);
    o.field("name", t.name);
    o.field("number", t.number);
}

// `sourceXml` is left out of this list, so neither writer gives it and the reader does not touch
// it; meetFromJsonText sets it separately.
template <class Out, Of<Meet> S>
void fields(Out& o, S& m) {
    o.field("city", m.city);
    o.list("clubs", m.clubs);
    o.field("course", m.course);
    o.field("deadline", m.deadline);
    o.field("endDate", m.endDate);
    o.list("events", m.events);
    o.field("maxEntriesAthlete", m.maxEntriesAthlete);
    o.field("maxEntriesRelay", m.maxEntriesRelay);
    o.field("name", m.name);
    o.list("sessions", m.sessions);
    o.field("startDate", m.startDate);
    o.optList("timeStandardLists", m.timeStandardLists);
}

// ---- Reading ----

// Where a value sits in the document, for the message; built only on failure.
struct Path {
    // Points at a node on the caller's stack. That holds because a nested value is read while the
    // call that made its parent is still running; a Path kept longer would dangle.
    const Path* parent = nullptr;
    const char* key = nullptr;  // or, when null, an index into an array
    size_t index = 0;

    // Builds the place from the root down: "", then "sessions", "sessions[1]",
    // "sessions[1].startTime". The root has neither parent nor key, and an empty head adds no
    // leading dot.
    std::string text() const {
        if (!parent && !key) return {};
        std::string head = parent ? parent->text() : std::string();
        if (key) return head.empty() ? key : head + "." + key;
        return head + "[" + std::to_string(index) + "]";
    }
};

[[noreturn]] void badData(const std::string& detail) { throw LenexError("Некорректные данные заявки: " + detail); }

// `expected` completes the Russian phrase «должно быть …», so it must be in the instrumental case,
// as in «строкой».
[[noreturn]] void badValue(const Path& at, std::string_view expected) {
    std::string detail = "поле «" + at.text() + "» должно быть ";
    detail += expected;
    detail += ".";
    badData(detail);
}

// Typed access to one JSON object. It refers to the value without copying it, so the tree must
// outlive it. Keys that no getter asks for are ignored, so extra fields in a document do no harm
// to reading.
class Object {
public:
    Object(const json& value, const Path& at) : value_(value), at_(at) {
        if (!value.is_object()) {
            // The root has no name to put in the message, so it gets a sentence of its own.
            if (at.parent || at.key) badValue(at, "объектом");
            badData("ожидается объект JSON.");
        }
    }

    std::string text(const char* key) const { return textOf(need(key), {&at_, key}); }

    // A missing key is none, but a null that is present is refused as not a string; nullableText
    // accepts both.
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
        // Text such as "50" is not converted. Written as !(x > 0), the test refuses NaN along with
        // zero and negative numbers.
        if (!v.is_number() || !(v.get<double>() > 0)) badValue({&at_, key}, "положительным числом");
        return v.get<double>();
    }

    std::optional<int> optWhole(const char* key) const {
        const json* v = find(key);
        if (!v) return std::nullopt;
        // NAN stands for "not a number at all", so the one check below covers wrong types as well.
        double d = v->is_number() ? v->get<double>() : NAN;
        // Judges the value and not how it was written: 4.0 is accepted as 4, 1.5 is refused. The
        // range is checked before the cast, which is undefined for a double outside int. The
        // lowest int, -2147483648, falls outside too, since its absolute value exceeds the
        // maximum.
        if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > std::numeric_limits<int>::max())
            badValue({&at_, key}, "целым числом");
        return static_cast<int>(d);
    }

    int whole(const char* key) const {
        // Reports a missing key first; after that optWhole either returns a number or throws, so
        // the dereference has a value.
        need(key);
        return *optWhole(key);
    }

    template <class T>
    std::vector<T> list(const char* key) const {
        const json& v = need(key);
        // Named, because the Path of each element points to it while that element is read.
        Path at{&at_, key};
        if (!v.is_array()) badValue(at, "списком");
        std::vector<T> out;
        out.reserve(v.size());
        for (size_t i = 0; i < v.size(); ++i) out.push_back(Object(v[i], {&at, nullptr, i}).read<T>());
        return out;
    }

    template <class T>
    std::optional<std::vector<T>> optList(const char* key) const {
        // Only a missing key gives none. An empty list gives an empty vector, and null is refused
        // by list().
        if (!find(key)) return std::nullopt;
        return list<T>(key);
    }

    // A model value from this object, field by field as the field lists name them.
    template <class T>
    T read() const;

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

// Fills a model value from an Object, driven by the same field lists as the writers.
struct JsonReader {
    const Object& o;

    // The overload follows the member's type: plain strings and ints must be present, optional
    // ones may be missing. Changing a member to or from std::optional in the model therefore
    // changes which documents are accepted.
    void field(const char* name, std::string& value) { value = o.text(name); }
    void field(const char* name, std::optional<std::string>& value) { value = o.optText(name); }
    void field(const char* name, std::optional<int>& value) { value = o.optWhole(name); }
    void field(const char* name, int& value) { value = o.whole(name); }
    // A missing bound becomes kNoAgeBound, but one of the wrong type, such as 9.5, is still
    // refused.
    void bound(const char* name, int& value) { value = o.optWhole(name).value_or(kNoAgeBound); }
    void nullable(const char* name, std::optional<std::string>& value) { value = o.nullableText(name); }
    void distance(double& value) { value = o.positiveNumber("distance"); }
    template <class T>
    void list(const char* name, std::vector<T>& items) {
        items = o.list<T>(name);
    }
    template <class T>
    void optList(const char* name, std::optional<std::vector<T>>& items) {
        items = o.optList<T>(name);
    }
};

// Defined here because it needs the complete JsonReader. A failing field throws out of `fields`,
// so a half-filled value is not returned.
template <class T>
T Object::read() const {
    T value;
    JsonReader reader{*this};
    fields(reader, value);
    return value;
}

}  // namespace

json toJson(const Meet& m) { return JsonTree::of(m); }
json toJson(const Athlete& a) { return JsonTree::of(a); }
json toJson(const Event& e) { return JsonTree::of(e); }

json toJson(const Eligibility& e) {
    JsonTree tree;
    // Set directly, because `field` has no overload for bool: true would go to the int one and
    // come out as 1.
    tree.out["eligible"] = e.eligible;
    tree.field("age", e.age);
    tree.field("ageGroupId", e.ageGroupId);
    tree.field("reason", e.reason);
    return std::move(tree.out);
}

Meet meetFromJson(const json& value) { return Object(value, {}).read<Meet>(); }
Athlete athleteFromJson(const json& value) { return Object(value, {}).read<Athlete>(); }
Event eventFromJson(const json& value) { return Object(value, {}).read<Event>(); }
Club clubFromJson(const json& value) { return Object(value, {}).read<Club>(); }
RelayTeam relayTeamFromJson(const json& value) { return Object(value, {}).read<RelayTeam>(); }

std::vector<TimeStandardList> timeStandardListsFromJson(const json& value) {
    // Wraps the bare list in an object under its usual key, so messages name places as in a full
    // meet, for example timeStandardLists[0].name. The temporary object lives until the end of the
    // statement, and the result holds copies of its strings.
    return Object(json{{"timeStandardLists", value}}, {}).list<TimeStandardList>("timeStandardLists");
}

std::string meetToJsonText(const Meet& meet) {
    JsonText writer;
    writer.object(meet);
    return std::move(writer.out);
}

Meet meetFromJsonText(std::string_view text, std::optional<std::string> sourceXml) {
    // With exceptions off, broken text gives a discarded value, which the next line turns into the
    // same LenexError as other bad data.
    json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) badData("текст не является JSON.");
    Meet meet = meetFromJson(value);
    meet.sourceXml = std::move(sourceXml);
    return meet;
}

}  // namespace lenex
