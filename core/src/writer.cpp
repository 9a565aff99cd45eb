// The LENEX entries writer: a fresh LENEX 3.0 document, or the source document with its clubs,
// athletes and entries rewritten and every other byte kept; and the .lxf archive around it.
#include "lenex/writer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#if !defined(__EMSCRIPTEN__)
#include <thread>
#endif
#include <unordered_set>
#include <utility>
#include <vector>

#include <pugixml.hpp>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/reader.hpp"
#include "lenex/relays.hpp"
#include "lenex/times.hpp"
#include "lenex/zip.hpp"
#include "ascii.hpp"
#include "checks.hpp"
#include "codepages.hpp"
#include "id_map.hpp"
#include "prologue.hpp"
#include "threads.hpp"
#include "xml.hpp"

namespace lenex {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

using ascii::trim;

std::string_view trimOptional(const std::optional<std::string>& s) { return s ? trim(*s) : std::string_view{}; }

// Ids made only of digits are LENEX ids.
bool isLenexId(std::string_view s) { return !s.empty() && ascii::allDigits(s); }

bool present(const std::optional<std::string>& s) { return s && !s->empty(); }

// Whether XML can carry the text: UTF-8 without control characters other than tab, line feed and
// carriage return, and without U+FFFE and U+FFFF.
bool isXmlText(std::string_view s) {
    bool ascii = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c - 0x20u < 0x60u) continue;  // printable ASCII, as most is
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
        // In valid UTF-8, EF BF BE and EF BF BF can only be U+FFFE and U+FFFF themselves.
        if (c == 0xEF && s.substr(i + 1, 1) == "\xBF" && (s.substr(i + 2, 1) == "\xBE" || s.substr(i + 2, 1) == "\xBF"))
            return false;
        ascii = ascii && c < 0x80;
    }
    return ascii || text::isValidUtf8(s);
}

// A model text on its way into the document; `field` names it in the refusal ("названии клуба").
std::string_view checked(std::string_view value, std::string_view field) {
    if (!isXmlText(value)) throw LenexError("Недопустимый символ в " + std::string(field) + ".");
    return value;
}

std::string_view checkedOptional(const std::optional<std::string>& value, std::string_view field) {
    return value ? checked(std::string_view(*value), field) : std::string_view{};
}

// ---- attributes: a changed attribute keeps its place, a new one goes last ----

// Whether a NUL-terminated text equals `value`, read no further than its end.
bool sameText(const char* text, std::string_view value) {
    for (char c : value)
        if (*text++ != c) return false;
    return !*text;
}

void setValue(pugi::xml_node node, pugi::xml_attribute& attr, const char* name, std::string_view value) {
    if (!attr)
        attr = node.append_attribute(name);
    else if (sameText(attr.value(), value))
        return;  // unchanged, as mostly: the tree keeps its string
    attr.set_value(value.data(), value.size());
}

void setAttribute(pugi::xml_node node, const char* name, std::string_view value) {
    pugi::xml_attribute attr = node.attribute(name);
    setValue(node, attr, name, value);
}

void setOrRemove(pugi::xml_node node, const char* name, std::string_view value) {
    if (value.empty())
        node.remove_attribute(name);
    else
        setAttribute(node, name, value);
}

bool sameName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The attributes the writer sets on one element, found in one pass over the element's attributes.
class Attributes {
public:
    Attributes(pugi::xml_node node, std::span<const char* const> names) : node_(node), names_(names) {
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            for (std::size_t k = 0; k < names.size(); ++k)
                if (!found_[k] && name[0] == names[k][0] && sameName(name, names[k])) {
                    found_[k] = a;
                    break;
                }
        }
    }

    bool has(std::size_t k) const { return static_cast<bool>(found_[k]); }

    void set(std::size_t k, std::string_view value) { setValue(node_, found_[k], names_[k], value); }

    void setOrRemove(std::size_t k, std::string_view value) {
        if (!value.empty())
            set(k, value);
        else if (found_[k]) {
            node_.remove_attribute(found_[k]);
            found_[k] = pugi::xml_attribute();
        }
    }

private:
    pugi::xml_node node_;
    std::span<const char* const> names_;
    std::array<pugi::xml_attribute, 8> found_{};
};

constexpr std::array<const char*, 6> kClubAttributes = {"name", "shortname", "nation", "region", "code", "clubid"};
enum { kClubName, kShortName, kNation, kRegion, kCode, kClubId };

constexpr std::array<const char*, 7> kAthleteAttributes = {"athleteid", "firstname", "lastname", "nameprefix",
                                                           "gender",    "birthdate", "license"};
enum { kAthleteId, kFirstName, kLastName, kNamePrefix, kGender, kBirthDate, kLicense };

constexpr std::array<const char*, 5> kEntryAttributes = {"eventid", "entrytime", "status", "agegroupid", "entrycourse"};
enum { kEventId, kEntryTime, kStatus, kAgeGroupId, kEntryCourse };

// ---- athlete numbering: all-digit ids compared as numbers of any length ----

std::string_view withoutLeadingZeros(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

bool numericallyLess(std::string_view a, std::string_view b) {
    a = withoutLeadingZeros(a);
    b = withoutLeadingZeros(b);
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string plusOne(std::string digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return digits;
        }
        *it = '0';
    }
    return "1" + digits;
}

// Final athlete ids in model order, club after club.
std::vector<std::string> numberAthletes(const Meet& meet) {
    std::vector<std::string> ids;
    std::vector<std::size_t> fresh;  // positions of the athletes numbered afresh
    std::string_view largest;
    for (const Club& club : meet.clubs)
        for (const Athlete& athlete : club.athletes) {
            if (isLenexId(athlete.id)) {
                if (largest.empty() || numericallyLess(largest, athlete.id)) largest = athlete.id;
                ids.push_back(athlete.id);
            } else {
                fresh.push_back(ids.size());
                ids.emplace_back();
            }
        }
    IdMap<bool> seen;
    seen.reserve(ids.size() - fresh.size());
    for (const std::string& id : ids)
        if (!id.empty() && !seen.emplace(id).second) throw LenexError("Дублируется идентификатор спортсмена: " + id);

    // Fresh numbers are above every LENEX id, so they repeat none.
    std::string next = largest.empty() ? "1" : plusOne(std::string(withoutLeadingZeros(largest)));
    for (std::size_t position : fresh) {
        ids[position] = next;
        next = plusOne(std::move(next));
    }
    return ids;
}

// ---- the fresh document ----

void add(pugi::xml_node node, const char* name, std::string_view value) {
    node.append_attribute(name).set_value(value.data(), value.size());
}

pugi::xml_node buildSkeleton(const Meet& meet, pugi::xml_document& doc) {
    pugi::xml_node root = doc.append_child("LENEX");
    add(root, "version", "3.0");
    pugi::xml_node constructor = root.append_child("CONSTRUCTOR");
    add(constructor, "name", "Marlindesk");
    add(constructor, "version", "1.0");
    add(constructor.append_child("CONTACT"), "email", kConstructorContactEmail);
    pugi::xml_node meetNode = root.append_child("MEETS").append_child("MEET");

    IdMap<std::vector<const Event*>> eventsBySession;
    for (const Event& event : meet.events) eventsBySession[event.sessionId].push_back(&event);

    pugi::xml_node sessions = meetNode.append_child("SESSIONS");
    for (const Session& session : meet.sessions) {
        pugi::xml_node s = sessions.append_child("SESSION");
        add(s, "number", checked(session.number, "номере сессии"));
        if (!session.name.empty()) add(s, "name", checked(session.name, "названии сессии"));
        if (!session.date.empty()) add(s, "date", checkDate(checked(session.date, "дате сессии"), "сессии"));
        if (present(session.startTime)) add(s, "daytime", checkedOptional(session.startTime, "времени начала сессии"));

        pugi::xml_node events = s.append_child("EVENTS");
        auto found = eventsBySession.find(session.id);
        if (found == eventsBySession.end()) continue;
        for (const Event* event : found->second) {
            pugi::xml_node e = events.append_child("EVENT");
            add(e, "eventid", checked(event->id, "идентификаторе дистанции"));
            add(e, "number", checked(event->number, "номере дистанции"));
            std::string_view gender = checked(event->gender, "обозначении пола дистанции");
            if (gender == "X") gender = relayCountOf(*event) > 1 ? "X" : "A";
            add(e, "gender", gender);

            pugi::xml_node style = e.append_child("SWIMSTYLE");
            add(style, "distance", formatNumber(event->distance));
            add(style, "stroke", checked(event->stroke, "стиле дистанции"));
            style.append_attribute("relaycount") = relayCountOf(*event);

            if (!event->ageGroups || event->ageGroups->empty()) continue;
            pugi::xml_node groups = e.append_child("AGEGROUPS");
            int position = 0;
            for (const AgeGroup& group : *event->ageGroups) {
                ++position;
                pugi::xml_node g = groups.append_child("AGEGROUP");
                if (present(group.id))
                    add(g, "agegroupid", checkedOptional(group.id, "идентификаторе возрастной группы"));
                else
                    add(g, "agegroupid", std::to_string(position));
                g.append_attribute("agemin") = group.minAge.value_or(-1);
                g.append_attribute("agemax") = group.maxAge.value_or(-1);
                if (present(group.name)) add(g, "name", checkedOptional(group.name, "названии возрастной группы"));
                if (present(group.gender))
                    add(g, "gender", checkedOptional(group.gender, "обозначении пола возрастной группы"));
                if (present(group.calculate))
                    add(g, "calculate", checkedOptional(group.calculate, "расчёте возраста возрастной группы"));
            }
        }
    }
    return meetNode;
}

// ---- copies of source elements ----

// A deep copy of `source` appended to `parent`, leaving out the `item` children of its first
// `container` child: those are rebuilt by the writer, so copying them would be wasted work.
pugi::xml_node copyWithout(pugi::xml_node parent, pugi::xml_node source, std::string_view container,
                           std::string_view item) {
    pugi::xml_node copy = parent.append_child(source.name());
    for (pugi::xml_attribute a = source.first_attribute(); a; a = a.next_attribute()) copy.append_copy(a);
    pugi::xml_node skipIn = xml::child(source, container);
    for (pugi::xml_node c = source.first_child(); c; c = c.next_sibling()) {
        if (c != skipIn) {
            copy.append_copy(c);
            continue;
        }
        pugi::xml_node inner = copy.append_child(c.name());
        for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) inner.append_copy(a);
        for (pugi::xml_node cc = c.first_child(); cc; cc = cc.next_sibling())
            if (!xml::hasLocalName(cc, item)) inner.append_copy(cc);
    }
    return copy;
}

// Puts the `placed` children of `parent` after all its other children, in order. Source elements
// that were taken over are edited where they stand, and mostly stand in order already: then
// nothing moves.
void placeLast(pugi::xml_node parent, const std::vector<pugi::xml_node>& placed) {
    std::size_t next = 0;
    bool inOrder = true;
    for (pugi::xml_node n = parent.first_child(); n && inOrder; n = n.next_sibling()) {
        if (next < placed.size() && n == placed[next])
            ++next;
        else
            inOrder = next == 0;
    }
    if (inOrder && next == placed.size()) return;
    for (pugi::xml_node n : placed) parent.append_move(n);
}

std::string_view trimmedAttribute(pugi::xml_node node, const char* name) {
    return trim(std::string_view(node.attribute(name).value()));
}

// ---- output ----

struct StringWriter : pugi::xml_writer {
    std::string& out;
    explicit StringWriter(std::string& o) : out(o) {}
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void print(pugi::xml_node node, std::string& out) {
    StringWriter writer(out);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
}

// The whole tree; a declaration kept in the tree is left out, since the output has its own.
void printTree(const pugi::xml_document& doc, std::string& out) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() != pugi::node_declaration) print(n, out);
}

// The start tag of an element as pugixml writes it.
std::string startTag(pugi::xml_node element) {
    pugi::xml_document scratch;
    pugi::xml_node copy = scratch.append_child(element.name());
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) copy.append_copy(a);
    std::string text;
    print(copy, text);
    text.resize(text.size() - 2);  // "/>"
    text += '>';
    return text;
}

// How many threads print the clubs of a source of `bytes`: several for a large one.
unsigned printThreads([[maybe_unused]] std::size_t bytes) {
#if defined(__EMSCRIPTEN__)
    return 1;
#else
    constexpr std::size_t kLargeBytes = 1 << 20;
    constexpr unsigned kMaxThreads = 4;
    return bytes < kLargeBytes ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
#endif
}

// Asks the system for large pages under the room `s` has, where it has them: a large output's
// memory is then handed over in a few steps rather than in thousands.
void preferLargePages([[maybe_unused]] std::string& s) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t>(s.data());
    const std::uintptr_t from = (begin + kPage - 1) & ~(kPage - 1), to = (begin + s.capacity()) & ~(kPage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

// An element as print writes it, its children printed in `threads` runs of equal length, each
// on a thread of its own into a string of its own. `bytes` is about what the element prints to:
// each string is given room for its run from the start.
void printByChildren(pugi::xml_node element, std::string& out, unsigned threads, std::size_t bytes) {
    if (!element.first_child()) return print(element, out);
    out += startTag(element);
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) children.push_back(c);
    const unsigned runs = static_cast<unsigned>(std::min<std::size_t>(threads, children.size()));
    if (runs < 2) {
        for (pugi::xml_node c : children) print(c, out);
    } else {
        std::vector<std::string> parts(runs);
        const std::size_t length = out.size();
        runOnThreads(runs + 1, [&](unsigned t) {
            if (t == 0) {
                // The room `out` has is written once while the runs print, so that the system
                // hands its memory over here rather than when the runs are joined.
                preferLargePages(out);
                out.resize(out.capacity());
                return;
            }
            std::string& into = parts[t - 1];
            into.reserve(bytes / runs + bytes / runs / 4);
            for (std::size_t k = children.size() * (t - 1) / runs; k < children.size() * t / runs; ++k)
                print(children[k], into);
        });
        out.resize(length);
        for (const std::string& part : parts) out += part;
    }
    out.append("</").append(element.name()) += '>';
}

// Where the nodes of a parsed tree lie in the text it was parsed from. Anything unexpected
// throws Mismatch, and the caller then prints the whole tree instead.
class SourceLayout {
public:
    struct Mismatch {};

    explicit SourceLayout(std::string_view body) : body_(body) {}

    // Index of the node's opening "<".
    std::size_t start(pugi::xml_node node) const {
        std::ptrdiff_t offset = node.offset_debug();
        std::size_t lead = 0;
        switch (node.type()) {
            case pugi::node_element:
                lead = 1;
                break;
            case pugi::node_pi:
            case pugi::node_declaration:
                lead = 2;
                break;
            case pugi::node_comment:
                lead = 4;
                break;
            case pugi::node_cdata:
                lead = 9;
                break;
            default:
                lead = 0;
                break;
        }
        if (offset < static_cast<std::ptrdiff_t>(lead)) throw Mismatch{};
        std::size_t at = static_cast<std::size_t>(offset) - lead;
        if (node.type() == pugi::node_element) {
            std::string_view name = node.name();
            if (at + 1 + name.size() > body_.size() || body_[at] != '<' ||
                body_.compare(at + 1, name.size(), name) != 0)
                throw Mismatch{};
        }
        return at;
    }

    // Index just past the start tag of an element; `selfClosing` tells whether it ends in "/>".
    std::size_t startTagEnd(pugi::xml_node element, bool& selfClosing) const {
        for (std::size_t i = start(element) + 1; i < body_.size(); ++i) {
            char c = body_[i];
            if (c == '"' || c == '\'') {
                i = body_.find(c, i + 1);
                if (i == std::string_view::npos) break;
            } else if (c == '>') {
                selfClosing = body_[i - 1] == '/';
                return i + 1;
            }
        }
        throw Mismatch{};
    }

    // Index of the "</" that closes an element written with an end tag.
    std::size_t endTagStart(pugi::xml_node element) const {
        if (!element.first_child()) {
            bool selfClosing = false;
            std::size_t tagEnd = startTagEnd(element, selfClosing);
            if (selfClosing) throw Mismatch{};
            return closing(element, tagEnd);
        }
        // The end tags of an element and of its chain of last children follow one another.
        std::vector<pugi::xml_node> chain{element};
        while (pugi::xml_node last = chain.back().last_child()) chain.push_back(last);
        std::size_t at = end(chain.back());
        for (std::size_t k = chain.size() - 1; k-- > 0;) {
            at = closing(chain[k], at);
            if (k > 0) at = pastTagEnd(at);
        }
        return at;
    }

    // Index just past the end of an element.
    std::size_t elementEnd(pugi::xml_node element) const {
        bool selfClosing = false;
        std::size_t tagEnd = startTagEnd(element, selfClosing);
        return selfClosing ? tagEnd : pastTagEnd(endTagStart(element));
    }

private:
    // End of a node without children.
    std::size_t end(pugi::xml_node node) const {
        std::size_t from = start(node);
        auto past = [&](std::string_view marker) {
            std::size_t at = body_.find(marker, from);
            if (at == std::string_view::npos) throw Mismatch{};
            return at + marker.size();
        };
        switch (node.type()) {
            case pugi::node_element:
                return elementEnd(node);
            case pugi::node_pcdata: {
                std::size_t at = body_.find('<', from);
                return at == std::string_view::npos ? body_.size() : at;
            }
            case pugi::node_cdata:
                return past("]]>");
            case pugi::node_comment:
                return past("-->");
            case pugi::node_pi:
                return past("?>");
            default:
                throw Mismatch{};
        }
    }

    // The "</name" of `element`, which must be the next tag at or after `from`.
    std::size_t closing(pugi::xml_node element, std::size_t from) const {
        std::size_t at = body_.find('<', from);
        std::string_view name = element.name();
        if (at == std::string_view::npos || at + 2 + name.size() > body_.size() || body_[at + 1] != '/' ||
            body_.compare(at + 2, name.size(), name) != 0)
            throw Mismatch{};
        return at;
    }

    std::size_t pastTagEnd(std::size_t from) const {
        std::size_t at = body_.find('>', from);
        if (at == std::string_view::npos) throw Mismatch{};
        return at + 1;
    }

    std::string_view body_;
};

// ---- the export ----

class Export {
public:
    explicit Export(const Meet& meet) : meet_(meet), rules_(meet.events) {}

    std::string run() {
        if (meet_.events.empty() || meet_.sessions.empty())
            throw LenexError("Нельзя экспортировать LENEX без сессий и дистанций.");

        if (meet_.sourceXml) {
            parseLenexDocument(*meet_.sourceXml, doc_);
            meetNode_ = findSingleMeet(doc_);
        } else {
            meetNode_ = buildSkeleton(meet_, doc_);
        }
        // The sessions and events as the reader will find them in the document.
        schedule_ = readSchedule(meetNode_);
        for (std::size_t k = 0; k < schedule_.events.size(); ++k) documentEvents_.emplace(schedule_.events[k].id, k);
        documentEntered_.assign(schedule_.events.size(), 0);
        if (meet_.sourceXml) locateEdits();
        std::string meetTagBefore = layout_ ? startTag(meetNode_) : std::string();

        std::string_view name = trim(meet_.name);
        if (name.empty()) throw LenexError("Введите название соревнований.");
        writeMeetAttributes(name);
        if (meet_.sourceXml) writeSourceDatesAsDates();

        pugi::xml_node clubsNode = xml::child(meetNode_, "CLUBS");
        if (!clubsNode) clubsNode = meetNode_.append_child("CLUBS");
        std::vector<pugi::xml_node> sourceClubs;
        xml::forEachChild(clubsNode, "CLUB", [&](pugi::xml_node c) { sourceClubs.push_back(c); });

        std::vector<std::string> athleteIds = numberAthletes(meet_);
        // The ids are looked up once per entry: the map's keys lie together, not in the events.
        std::size_t idBytes = 0;
        for (const Event& event : meet_.events) idBytes += event.id.size();
        eventIds_.reserve(idBytes);
        for (const Event& event : meet_.events) eventIds_ += event.id;
        for (std::size_t k = 0, at = 0; k < meet_.events.size(); at += meet_.events[k++].id.size())
            events_.emplace(std::string_view(eventIds_).substr(at, meet_.events[k].id.size()), k);
        byEvent_.assign(meet_.events.size(), {});

        // A source element used once is taken over (moved); one used more often is copied.
        IdMap<std::size_t> clubsById;
        for (std::size_t k = 0; k < sourceClubs.size(); ++k)
            if (pugi::xml_attribute id = sourceClubs[k].attribute("clubid")) clubsById.emplace(id.value(), k);
        std::vector<std::size_t> matches;
        std::vector<int> uses(sourceClubs.size());
        for (const Club& club : meet_.clubs) {
            matches.push_back(matchingClub(club.id, sourceClubs.size(), clubsById));
            if (matches.back() != kNone) ++uses[matches.back()];
        }
        const std::string* ids = athleteIds.data();
        std::vector<pugi::xml_node> placed;
        for (std::size_t i = 0; i < meet_.clubs.size(); ++i) {
            const Club& club = meet_.clubs[i];
            if (trim(club.name).empty()) throw LenexError("У клуба не заполнено название.");
            std::size_t k = matches[i];
            if (k == kNone)
                placed.push_back(writeClub(clubsNode, club, {}, false, ids));
            else
                placed.push_back(writeClub(clubsNode, club, sourceClubs[k], uses[k] == 1, ids));
            ids += club.athletes.size();
        }
        for (std::size_t k = 0; k < sourceClubs.size(); ++k)
            if (uses[k] != 1) clubsNode.remove_child(sourceClubs[k]);
        placeLast(clubsNode, placed);

        std::string out(kDeclaration);
        if (layout_) {
            spliceInto(out, meetTagBefore, clubsNode);
        } else {
            printTree(doc_, out);
        }
        checkLenexFile("entries.lef", out.size());  // as the file will be checked when opened again
        return out;
    }

private:
    // Positions of the MEET start tag and of the CLUBS element in the source, taken before any
    // change to the tree.
    struct Edits {
        std::size_t bodyStart = 0;
        std::size_t meetStart = 0;
        std::size_t meetTagEnd = 0;
        std::size_t clubsStart = 0;
        std::size_t clubsEnd = 0;  // equal to clubsStart: CLUBS is inserted there
    };

    void locateEdits() {
        std::string_view text = *meet_.sourceXml;
        std::string_view body = text.substr(prologueLength(text));
        SourceLayout layout(body);
        try {
            Edits e;
            pugi::xml_node first = doc_.first_child();
            while (first && first.type() == pugi::node_declaration) first = first.next_sibling();
            e.bodyStart = layout.start(first);
            e.meetStart = layout.start(meetNode_);
            // A MEET that reads has SESSIONS: it is not an empty element.
            bool selfClosing = false;
            e.meetTagEnd = layout.startTagEnd(meetNode_, selfClosing);
            if (pugi::xml_node clubs = xml::child(meetNode_, "CLUBS")) {
                e.clubsStart = layout.start(clubs);
                e.clubsEnd = layout.elementEnd(clubs);
            } else {
                e.clubsStart = e.clubsEnd = layout.endTagStart(meetNode_);
            }
            edits_ = e;
            layout_ = body;
        } catch (const SourceLayout::Mismatch&) {
            layout_.reset();
        }
    }

    // Dates of the source written with a time of day (which the reader lets through) become
    // plain dates. Only the MEET start tag and CLUBS are spliced: a change elsewhere prints the tree.
    void writeSourceDatesAsDates() {
        auto plain = [](pugi::xml_attribute a) {
            if (std::string_view(a.value()).find('T') == std::string_view::npos) return false;
            try {
                ReadDate read = readDate(trim(a.value()), "");
                return read.withTime && a.set_value(read.date.c_str());
            } catch (const LenexError&) {
                return false;  // left for the checks that read it
            }
        };
        bool outside = plain(xml::child(meetNode_, "AGEDATE").attribute("value"));
        xml::forEachChild(xml::child(meetNode_, "SESSIONS"), "SESSION",
                          [&](pugi::xml_node session) { outside = plain(session.attribute("date")) || outside; });
        plain(meetNode_.attribute("deadline"));
        if (outside) layout_.reset();
    }

    // The source text with the MEET start tag (when it changed) and CLUBS replaced.
    void spliceInto(std::string& out, const std::string& meetTagBefore, pugi::xml_node clubsNode) {
        std::string_view body = *layout_;
        const Edits& e = edits_;
        out.reserve(out.size() + body.size());
        std::string meetTag = startTag(meetNode_);
        out.append(body.substr(e.bodyStart, e.meetStart - e.bodyStart));
        if (meetTag == meetTagBefore)
            out.append(body.substr(e.meetStart, e.meetTagEnd - e.meetStart));
        else
            out.append(meetTag);
        out.append(body.substr(e.meetTagEnd, e.clubsStart - e.meetTagEnd));
        printByChildren(clubsNode, out, printThreads(body.size()), e.clubsEnd - e.clubsStart);
        out.append(body.substr(e.clubsEnd));
    }

    void writeMeetAttributes(std::string_view name) {
        setAttribute(meetNode_, "name", checked(name, "названии соревнований"));
        setOrRemove(meetNode_, "city", checked(trim(meet_.city), "городе соревнований"));
        std::string_view course = checked(trim(meet_.course), "бассейне соревнований");
        if (!meet_.sourceXml) {
            if (!course.empty()) setAttribute(meetNode_, "course", course);
            setAttribute(meetNode_, "nation", "RUS");
        } else if (meetNode_.attribute("course")) {
            setOrRemove(meetNode_, "course", course);
        }
    }

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Position of the source club a model club is written from, or kNone.
    static std::size_t matchingClub(const std::string& id, std::size_t sourceCount, const IdMap<std::size_t>& byId) {
        constexpr std::string_view prefix = "source-club-";
        if (id.starts_with(prefix) && isLenexId(std::string_view(id).substr(prefix.size()))) {
            std::string_view digits = withoutLeadingZeros(std::string_view(id).substr(prefix.size()));
            if (digits.size() > 18) return kNone;
            std::size_t position = std::stoull(std::string(digits));
            return position < sourceCount ? position : kNone;
        }
        auto found = byId.find(id);
        return found == byId.end() ? kNone : found->second;
    }

    // The element for a model record: new, the source element itself (`take`, left where it
    // stands until placeLast) or a copy of it without the `item` children of its first
    // `container`, which the writer rebuilds.
    static pugi::xml_node elementFor(pugi::xml_node parent, const char* name, pugi::xml_node source, bool take,
                                     std::string_view container, std::string_view item) {
        if (!source) return parent.append_child(name);
        if (take) return source;
        return copyWithout(parent, source, container, item);
    }

    pugi::xml_node writeClub(pugi::xml_node clubsNode, const Club& club, pugi::xml_node source, bool take,
                             const std::string* athleteIds) {
        pugi::xml_node el = elementFor(clubsNode, "CLUB", source, take, "ATHLETES", "ATHLETE");
        Attributes attributes(el, kClubAttributes);
        attributes.set(kClubName, checked(trim(club.name), "названии клуба"));
        attributes.setOrRemove(kShortName, checked(trimOptional(club.shortName), "кратком названии клуба"));
        attributes.setOrRemove(kNation, checked(trimOptional(club.nation), "стране клуба"));
        attributes.setOrRemove(kRegion, checked(trimOptional(club.region), "регионе клуба"));
        std::string_view code = checked(trimOptional(club.code), "коде клуба");
        if (!code.empty()) attributes.set(kCode, code);
        if (!source && isLenexId(club.id)) attributes.set(kClubId, club.id);

        pugi::xml_node contact = xml::child(el, "CONTACT");
        if (present(club.city)) {
            std::string_view city = checkedOptional(club.city, "городе клуба");
            if (!contact) contact = el.append_child("CONTACT");
            setAttribute(contact, "city", city);
        } else if (contact) {
            contact.remove_attribute("city");
        }

        pugi::xml_node athletesEl = xml::child(el, "ATHLETES");
        if (!athletesEl) athletesEl = el.append_child("ATHLETES");

        // The source club's athletes; when the club was taken over they are still in athletesEl.
        std::vector<pugi::xml_node> originals;
        IdMap<std::size_t> byId;
        xml::forEachChild(xml::child(source, "ATHLETES"), "ATHLETE", [&](pugi::xml_node a) {
            byId.emplace(trimmedAttribute(a, "athleteid"), originals.size());
            originals.push_back(a);
        });
        std::vector<std::size_t> matches;
        std::vector<int> uses(originals.size());
        for (const Athlete& athlete : club.athletes) {
            auto found = byId.find(athlete.id);
            matches.push_back(found == byId.end() ? kNone : found->second);
            if (found != byId.end()) ++uses[found->second];
        }
        std::vector<pugi::xml_node> placed;
        placed.reserve(club.athletes.size());
        for (std::size_t i = 0; i < club.athletes.size(); ++i) {
            std::size_t k = matches[i];
            if (k == kNone)
                placed.push_back(writeAthlete(athletesEl, club, i, athleteIds[i], {}, false));
            else
                placed.push_back(writeAthlete(athletesEl, club, i, athleteIds[i], originals[k], take && uses[k] == 1));
        }
        if (take)
            for (std::size_t k = 0; k < originals.size(); ++k)
                if (uses[k] != 1) athletesEl.remove_child(originals[k]);
        placeLast(athletesEl, placed);
        writeRelays(el, athletesEl, club, athleteIds);
        return el;
    }

    // The club's relay teams in place of the source club's: one RELAYS where the source club had
    // it, else after ATHLETES, as LENEX orders a club's children; none for a club without teams.
    void writeRelays(pugi::xml_node clubEl, pugi::xml_node athletesEl, const Club& club,
                     const std::string* athleteIds) {
        std::vector<pugi::xml_node> sourceRelays;
        xml::forEachChild(clubEl, "RELAYS", [&](pugi::xml_node r) { sourceRelays.push_back(r); });
        pugi::xml_node relaysEl;
        if (club.relays && !club.relays->empty())
            relaysEl = sourceRelays.empty() ? clubEl.insert_child_after("RELAYS", athletesEl)
                                            : clubEl.insert_child_before("RELAYS", sourceRelays.front());
        for (pugi::xml_node r : sourceRelays) clubEl.remove_child(r);
        if (!relaysEl) return;

        // Swimmers are named by the athletes' ids as written.
        IdMap<std::string_view> writtenIds;
        for (std::size_t i = 0; i < club.athletes.size(); ++i) writtenIds.emplace(club.athletes[i].id, athleteIds[i]);
        RelayEntryChecks checks(settings(), club);
        for (const RelayTeam& team : *club.relays) {
            if (std::vector<std::string> problems = checks.teamProblems(team); !problems.empty())
                throw LenexError(problems.front());
            pugi::xml_node relayEl = relaysEl.append_child("RELAY");
            relayEl.append_attribute("number") = team.number;
            if (present(team.name)) add(relayEl, "name", checkedOptional(team.name, "названии эстафетной команды"));
            add(relayEl, "gender", team.gender);
            for (auto [name, bound] :
                 {std::pair{"agemin", team.ageMin}, std::pair{"agemax", team.ageMax},
                  std::pair{"agetotalmin", team.ageTotalMin}, std::pair{"agetotalmax", team.ageTotalMax}})
                relayEl.append_attribute(name) = bound;
            if (team.entries.empty()) continue;
            pugi::xml_node entriesEl = relayEl.append_child("ENTRIES");
            std::unordered_set<std::string_view> entered;
            for (const RelayEntry& entry : team.entries) {
                auto found = events_.find(entry.eventId);
                std::string_view eventId = trim(entry.eventId);
                if (found == events_.end())
                    throw LenexError(relayEntryForMissingEvent(team.number, club.name, eventId));
                const Event& event = meet_.events[found->second];
                if (!documentEvents_.contains(eventId))
                    throw LenexError(relayEntryForMissingEvent(team.number, club.name, eventTitle(event)));
                if (!entered.insert(eventId).second)
                    throw LenexError(repeatedRelayEntry(team.number, club.name, event));
                if (entry.status && isResultStatus(*entry.status))
                    failResultStatus(*entry.status,
                                     "заявки эстафеты №" + std::to_string(team.number) + " клуба " + club.name, event);
                std::vector<std::string> problems;
                std::optional<std::string> group = checks.check(team, entry, event, problems);
                if (!problems.empty()) throw LenexError(relayEntryRefusal(team, club, event, problems.front()));
                writeRelayEntry(entriesEl, entry, group, writtenIds);
            }
        }
    }

    static void writeRelayEntry(pugi::xml_node entriesEl, const RelayEntry& entry,
                                const std::optional<std::string>& group, const IdMap<std::string_view>& writtenIds) {
        pugi::xml_node el = entriesEl.append_child("ENTRY");
        add(el, "eventid", trim(entry.eventId));
        add(el, "entrytime", normalizeEntryTime(entry.entryTime));
        if (present(entry.status)) {
            if (!isEntryStatus(*entry.status)) throw LenexError("Неизвестный статус заявки: " + *entry.status);
            add(el, "status", *entry.status);
        }
        if (present(group)) add(el, "agegroupid", checked(*group, "возрастной группе заявки"));
        if (present(entry.entryCourse)) add(el, "entrycourse", checkedOptional(entry.entryCourse, "бассейне заявки"));

        // Positions 1…n in order, then the reserves as the team lists them.
        std::vector<const RelayPosition*> positions;
        for (const RelayPosition& position : entry.positions) positions.push_back(&position);
        std::stable_sort(positions.begin(), positions.end(), [](const RelayPosition* a, const RelayPosition* b) {
            return a->number != -1 && (b->number == -1 || a->number < b->number);
        });
        pugi::xml_node positionsEl = el.append_child("RELAYPOSITIONS");
        for (const RelayPosition* position : positions) {
            pugi::xml_node p = positionsEl.append_child("RELAYPOSITION");
            add(p, "athleteid", writtenIds.at(position->athleteId));
            p.append_attribute("number") = position->number;
        }
    }

    // A result status read from a file on an entry of the written club: "заявки Петров Иван" or
    // "заявки эстафеты №1 клуба Дельфин" names the entry.
    [[noreturn]] static void failResultStatus(const std::string& status, const std::string& entry, const Event& event) {
        throw LenexError("Статус " + status + " " + entry + " на дистанцию " + eventTitle(event) +
                         " — это итог заплыва, а не статус заявки: выберите другой статус.");
    }

    // The club's athlete at `position`, counted from 0.
    pugi::xml_node writeAthlete(pugi::xml_node athletesEl, const Club& club, std::size_t position,
                                const std::string& id, pugi::xml_node source, bool take) {
        const Athlete& athlete = club.athletes[position];
        std::string_view firstName = trim(athlete.firstName), lastName = trim(athlete.lastName);
        if (firstName.empty() || lastName.empty())
            throw LenexError("Не заполнены фамилия или имя: спортсмен № " + std::to_string(position + 1) + " клуба " +
                             club.name + ".");
        const std::string_view gender = athlete.gender;
        if (!isAthleteGender(gender)) throw LenexError("Неизвестный пол спортсмена " + athlete.lastName + ".");

        pugi::xml_node el = elementFor(athletesEl, "ATHLETE", source, take, "ENTRIES", "ENTRY");
        Attributes attributes(el, kAthleteAttributes);
        attributes.set(kAthleteId, id);
        attributes.set(kFirstName, checked(firstName, "имени спортсмена"));
        attributes.set(kLastName, checked(lastName, "фамилии спортсмена"));
        attributes.setOrRemove(kNamePrefix,
                               checked(trimOptional(athlete.namePrefix), "приставке к фамилии спортсмена"));
        attributes.set(kGender, gender);
        attributes.set(kBirthDate,
                       checkDate(checked(athlete.birthDate, "дате рождения спортсмена"), "рождения спортсмена"));
        attributes.setOrRemove(kLicense, checked(trimOptional(athlete.license), "лицензии спортсмена"));

        // The source athlete's entries, each filed under the model event its eventid names; when
        // the athlete was taken over they are still in el.
        const std::size_t serial = ++athleteSerial_;
        std::vector<pugi::xml_node>& originals = entryScratch_;
        originals.clear();
        pugi::xml_node sourceEntries = xml::child(source, "ENTRIES");
        xml::forEachChild(sourceEntries, "ENTRY", [&](pugi::xml_node e) {
            originals.push_back(e);
            auto found = events_.find(trimmedAttribute(e, "eventid"));
            if (found == events_.end()) return;
            EventUse& use = byEvent_[found->second];
            if (use.sourceOf == serial) return;  // the first ENTRY for an event is the source entry
            use.sourceOf = serial;
            use.source = originals.size() - 1;
        });
        pugi::xml_node entriesEl = take ? sourceEntries : xml::child(el, "ENTRIES");
        if (!athlete.entries.empty() && !entriesEl) entriesEl = el.append_child("ENTRIES");

        std::vector<pugi::xml_node>& placed = placedScratch_;
        placed.clear();
        // The reader names the athlete by the names as written.
        auto readerName = [&] { return std::string(lastName) + " " + std::string(firstName); };
        std::optional<std::optional<int>> age;  // on the reckoning date, found once for all entries
        for (const Entry& entry : athlete.entries) {
            auto found = events_.find(entry.eventId);
            if (found == events_.end())
                throw LenexError("Заявка " + athlete.lastName + ": дистанция " + entry.eventId + " отсутствует.");
            EventUse& use = byEvent_[found->second];
            if (std::exchange(use.enteredBy, serial) == serial)
                throw LenexError("Дублируется заявка " + athlete.lastName + " на дистанцию " +
                                 eventTitle(meet_.events[found->second]) + ".");
            // The entry's eventid is the model event's id: where it leads in the document is
            // found once per event.
            if (use.document == kUnresolved) {
                auto inDocument = documentEvents_.find(trim(checked(entry.eventId, "дистанции заявки")));
                use.document = inDocument == documentEvents_.end() ? kNone : inDocument->second;
            }
            if (use.document == kNone) failEntryForMissingEvent(readerName(), eventTitle(meet_.events[found->second]));
            if (std::exchange(documentEntered_[use.document], serial) == serial)
                failRepeatedEntry(readerName(), meet_.events[found->second]);

            if (entry.status && isResultStatus(*entry.status))
                failResultStatus(*entry.status, "заявки " + readerName(), meet_.events[found->second]);
            if (!age) age = ageOnReckoningDate(settings(), athlete);
            Eligibility eligibility = rules_.check(found->second, *age, athlete);
            if (!eligibility.eligible)
                throw LenexError("Недопустимая заявка " + athlete.lastName + " " + athlete.firstName +
                                 " на дистанцию " + eventTitle(meet_.events[found->second]) + ": " +
                                 eligibility.reason.value_or(""));

            pugi::xml_node sourceEntry;
            if (use.sourceOf == serial) {
                sourceEntry = std::exchange(originals[use.source], pugi::xml_node());
                use.sourceOf = 0;
            }
            placed.push_back(
                writeEntry(entriesEl, entry, meet_.events[found->second], sourceEntry, take, eligibility.ageGroupId));
        }
        if (take)
            for (pugi::xml_node original : originals)
                if (original) entriesEl.remove_child(original);
        if (entriesEl) placeLast(entriesEl, placed);
        return el;
    }

    // `eligibleGroup` is the age group the eligibility test found, if any.
    static pugi::xml_node writeEntry(pugi::xml_node entriesEl, const Entry& entry, const Event& event,
                                     pugi::xml_node source, bool take,
                                     const std::optional<std::string>& eligibleGroup) {
        pugi::xml_node el = !source ? entriesEl.append_child("ENTRY") : take ? source : entriesEl.append_copy(source);
        Attributes attributes(el, kEntryAttributes);
        const bool sourceHadGroup = attributes.has(kAgeGroupId);
        attributes.set(kEventId, entry.eventId);
        const std::string_view special = entry.special ? std::string_view(*entry.special) : std::string_view{};
        const std::string_view status = entry.status ? std::string_view(*entry.status) : std::string_view{};
        if (special == "H")
            throw LenexError("Отметка H в заявке на дистанцию " + eventTitle(event) +
                             " не имеет утверждённого соответствия в LENEX 3.0. Уточните её значение "
                             "перед экспортом.");
        // As typed: with white space around it, the time check below says what is wrong.
        const std::string_view typed = entry.entryTime;
        if (typed == "X" || typed == "x" || typed == "H" || typed == "h")
            throw LenexError("Отметки X/H задаются отдельно от заявочного времени.");
        attributes.set(kEntryTime, normalizeEntryTime(entry.entryTime));

        if (special == "X" || status == "EXH") {
            attributes.set(kStatus, "EXH");
        } else if (!status.empty()) {
            if (!isEntryStatus(status)) throw LenexError("Неизвестный статус заявки: " + *entry.status);
            attributes.set(kStatus, status);
        } else {
            attributes.setOrRemove(kStatus, {});
        }
        attributes.setOrRemove(kAgeGroupId, checkedOptional(entry.ageGroupId, "возрастной группе заявки"));
        if (present(entry.entryCourse))
            attributes.set(kEntryCourse, checkedOptional(entry.entryCourse, "бассейне заявки"));

        // Age group completion: the group the athlete fits, unless the source entry named one.
        if (!present(entry.ageGroupId) && present(eligibleGroup) && !sourceHadGroup)
            attributes.set(kAgeGroupId, *eligibleGroup);
        return el;
    }

    // The reckoning of ages, found when an age is first needed. The document written reckons from
    // its first session's date where the meet's start date stood: the two must give the same ages.
    const ReckoningSettings& settings() {
        if (settings_) return *settings_;
        ReckoningSettings draft = reckoningSettings(meetNode_, meet_.startDate);
        if (!reckonsAlike(draft, reckoningSettings(meetNode_, schedule_.startDate))) {
            auto shown = [](const std::string& date) { return date.empty() ? std::string("(не указана)") : date; };
            throw LenexError("Возраст спортсменов считается от даты начала соревнований " + shown(meet_.startDate) +
                             ", а в файле заявки считался бы от даты первой сессии " + shown(schedule_.startDate) +
                             ".");
        }
        return *(settings_ = std::move(draft));
    }

    // Whether two settings give every athlete the same age: by the year alone for "YEAR".
    static bool reckonsAlike(const ReckoningSettings& a, const ReckoningSettings& b) {
        if (a.type != b.type || a.date.empty() != b.date.empty()) return false;
        if (a.date == b.date) return true;
        try {
            std::string x = checkDate(a.date, ""), y = checkDate(b.date, "");
            return a.type == "YEAR" ? x.substr(0, 4) == y.substr(0, 4) : x == y;
        } catch (const LenexError&) {
            return false;
        }
    }

    const Meet& meet_;
    pugi::xml_document doc_;
    pugi::xml_node meetNode_;
    std::optional<std::string_view> layout_;  // the parsed source text, when splicing is possible
    Edits edits_;
    // Per model event: the last athlete entered on it and the source entry of the athlete being
    // written, both by the athlete's serial number (0 for none).
    static constexpr std::size_t kUnresolved = kNone - 1;
    struct EventUse {
        std::size_t document = kUnresolved;  // index of the document event, or kNone
        std::size_t enteredBy = 0;
        std::size_t sourceOf = 0;
        std::size_t source = 0;  // index into entryScratch_
    };
    EventRules rules_;  // of the model events
    std::string eventIds_;
    IdMap<std::size_t> events_;  // model event id (in eventIds_) to index
    std::vector<EventUse> byEvent_;
    std::size_t athleteSerial_ = 0;
    Meet schedule_;  // the document's sessions and events
    IdMap<std::size_t> documentEvents_;
    std::vector<std::size_t> documentEntered_;  // per document event, the last athlete on it
    std::optional<ReckoningSettings> settings_;
    std::vector<pugi::xml_node> entryScratch_;
    std::vector<pugi::xml_node> placedScratch_;
};

bool isInnerNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

}  // namespace

std::string writeLenex(const Meet& meet) { return Export(meet).run(); }

std::string buildLxfArchive(const Meet& meet, std::string_view innerName) {
    bool valid = innerName.size() >= 4;
    for (char c : innerName) valid = valid && isInnerNameChar(c);
    if (valid) {
        valid = ascii::equalsUpper(innerName.substr(innerName.size() - 4), ".LEF");
    }
    if (!valid) throw LenexError("Внутренний файл архива должен иметь расширение .lef.");
    std::string document = writeLenex(meet);
    std::string archive;
    try {
        archive = zip::writeSingleEntry(innerName, document);
    } catch (const zip::Error&) {
        throw LenexError("Не удалось упаковать заявку в архив .lxf.");
    }
    checkLenexFile("entries.lxf", archive.size());
    return archive;
}

}  // namespace lenex
