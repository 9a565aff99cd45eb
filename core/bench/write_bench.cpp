// writeLenex for a meet read from a large entries document, against pugixml parsing and
// serialising the same document in the same run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include <pugixml.hpp>

#include "timing.hpp"
#include "lenex/reader.hpp"
#include "lenex/writer.hpp"

namespace {

// These sizes give 24 x 40 = 960 events, 800 x 30 = 24000 athletes and at most 96000 entries. The
// entries dominate the document, so the last three constants set its size.
constexpr int kSessions = 24;
constexpr int kEventsPerSession = 40;
constexpr int kClubs = 800;
constexpr int kAthletesPerClub = 30;
constexpr int kEntriesPerAthlete = 4;
constexpr int kRuns = 7;

struct Random {
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    // Returns 0 to bound - 1, and bound must not be zero. The state starts from a constant and
    // wraps modulo 2^64; dropping the low 33 bits avoids their short cycles.
    unsigned next(unsigned bound) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<unsigned>((state >> 33) % bound);
    }
};

const char* const kGenders[] = {"M", "F", "A"};
const char* const kStrokes[] = {"FREE", "BACK", "BREAST", "FLY", "MEDLEY"};

// An invitation with the entries of many clubs, shaped like the entries files meet programs
// write: CRLF and indentation, every entry with the MEETINFO of the swim that qualified it.
std::string generateDocument() {
    Random random;
    std::string out;
    out.reserve(40u << 20);
    char line[512];
    // Takes the return value of snprintf as the number of bytes to append. That value is the full
    // length even when the text was cut, so each formatted piece has to stay under the 512 bytes
    // of `line`.
    auto add = [&](int n) { out.append(line, static_cast<std::size_t>(n)); };

    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<LENEX version=\"3.0\">\r\n";
    out +=
        "  <CONSTRUCTOR name=\"Meet Organiser\" version=\"11.2\">\r\n"
        "    <CONTACT email=\"org@example.org\" />\r\n  </CONSTRUCTOR>\r\n  <MEETS>\r\n";
    out +=
        "    <MEET name=\"Первенство области\" city=\"Мытищи\" course=\"LCM\" nation=\"RUS\" "
        "organizer=\"Федерация &quot;Плавание&quot;\">\r\n"
        "      <AGEDATE value=\"2026-12-31\" type=\"YEAR\" />\r\n"
        "      <POOL name=\"Бассейн &apos;Волна&apos;\" lanemin=\"1\" lanemax=\"8\" />\r\n"
        "      <SESSIONS>\r\n";
    int eventId = 1000;
    for (int s = 1; s <= kSessions; ++s) {
        add(std::snprintf(line, sizeof line,
                          "        <SESSION number=\"%d\" date=\"2026-03-%02d\" daytime=\"%02d:00\">\r\n"
                          "          <EVENTS>\r\n",
                          s, 1 + s / 2, s % 2 ? 9 : 16));
        // eventId continues across sessions, so event number n always has id 999 + n. The entries
        // below rely on this and on the gender rule number % 3, computing both again instead of
        // keeping a list of events.
        for (int e = 0; e < kEventsPerSession; ++e, ++eventId) {
            int number = (s - 1) * kEventsPerSession + e + 1;
            // The shift turns e % 3 into distances of 50, 100 and 200. The gender cycles with the
            // number: 1 is F, 2 is A, 3 is M.
            add(std::snprintf(line, sizeof line,
                              "            <EVENT eventid=\"%d\" number=\"%d\" gender=\"%s\" round=\"TIM\">\r\n"
                              "              <SWIMSTYLE distance=\"%d\" relaycount=\"1\" stroke=\"%s\" />\r\n"
                              "              <AGEGROUPS>\r\n",
                              eventId, number, kGenders[number % 3], 50 << (e % 3), kStrokes[e % 5]));
            // A bound of -1 leaves that side open, so the first group has no lower age and the
            // last no upper one. The ids append one digit to the event's: 1000 gives 10000 to
            // 10003.
            const int bounds[][2] = {{-1, 10}, {11, 12}, {13, 14}, {15, -1}};
            for (int g = 0; g < 4; ++g)
                add(std::snprintf(line, sizeof line,
                                  "                <AGEGROUP agegroupid=\"%d\" agemin=\"%d\" agemax=\"%d\" />\r\n",
                                  eventId * 10 + g, bounds[g][0], bounds[g][1]));
            out += "              </AGEGROUPS>\r\n            </EVENT>\r\n";
        }
        out += "          </EVENTS>\r\n        </SESSION>\r\n";
    }
    out += "      </SESSIONS>\r\n      <CLUBS>\r\n";

    const int events = kSessions * kEventsPerSession;
    int athleteId = 1;
    for (int c = 0; c < kClubs; ++c) {
        add(std::snprintf(line, sizeof line,
                          "        <CLUB name=\"Спортивная школа №%d\" code=\"SS%d\" nation=\"RUS\" region=\"МОС\" "
                          "clubid=\"%d\" type=\"CLUB\">\r\n"
                          "          <CONTACT city=\"Город %d\" email=\"club%d@example.org\" />\r\n"
                          "          <ATHLETES>\r\n",
                          c + 1, c + 1, 5000 + c, c % 50, c));
        for (int a = 0; a < kAthletesPerClub; ++a, ++athleteId) {
            bool male = random.next(2) == 0;
            add(std::snprintf(line, sizeof line,
                              "            <ATHLETE athleteid=\"%d\" firstname=\"Имя%u\" lastname=\"Фамилия%d\" "
                              "gender=\"%s\" birthdate=\"%d-%02u-%02u\" nation=\"RUS\" license=\"%u\" "
                              "swrid=\"%u\">\r\n"
                              "              <ENTRIES>\r\n",
                              athleteId, random.next(500), athleteId, male ? "M" : "F",
                              2008 + static_cast<int>(random.next(9)), 1 + random.next(12), 1 + random.next(28),
                              random.next(1000000), 4000000 + random.next(1000000)));
            // Events open to this athlete: its own gender or open to all, one in three skipped.
            int first = static_cast<int>(random.next(static_cast<unsigned>(events)));
            int written = 0;
            for (int k = 0; written < kEntriesPerAthlete && k < events; ++k) {
                // The index wraps past the last event: with first = 958 and k = 3, 961 % 960 is 1,
                // which is event number 2 with id 1001.
                int index = (first + k) % events;
                int number = index + 1;
                const char* gender = kGenders[number % 3];
                // Events of the other gender are passed over before the random skip, so they use
                // up no random number and the one-in-three rate applies only to events the athlete
                // could enter.
                if (gender[0] != 'A' && gender[0] != (male ? 'M' : 'F')) continue;
                if (random.next(3) == 0) continue;
                // The time is drawn once and written twice, so the entry time equals the
                // qualification time in its MEETINFO.
                unsigned minutes = random.next(5), seconds = random.next(60), hundredths = random.next(100);
                add(std::snprintf(line, sizeof line,
                                  "                <ENTRY eventid=\"%d\" entrytime=\"00:%02u:%02u.%02u\" "
                                  "entrycourse=\"LCM\">\r\n"
                                  "                  <MEETINFO city=\"Москва\" course=\"LCM\" date=\"2025-11-%02u\" "
                                  "name=\"Кубок федерации плавания, этап %u\" nation=\"RUS\" "
                                  "qualificationtime=\"00:%02u:%02u.%02u\" />\r\n"
                                  "                </ENTRY>\r\n",
                                  1000 + index, minutes, seconds, hundredths, 1 + random.next(28), 1 + random.next(9),
                                  minutes, seconds, hundredths));
                ++written;
            }
            out += "              </ENTRIES>\r\n            </ATHLETE>\r\n";
        }
        out += "          </ATHLETES>\r\n        </CLUB>\r\n";
    }
    out += "      </CLUBS>\r\n    </MEET>\r\n  </MEETS>\r\n</LENEX>\r\n";
    return out;
}

// One athlete entered in every one of `events` events: the cost per entry must not grow with them.
std::string oneAthleteDocument(int events) {
    std::string out =
        "<LENEX version=\"3.0\"><MEETS><MEET name=\"Марафон\"><AGEDATE value=\"2026-12-31\" "
        "type=\"YEAR\"/><SESSIONS><SESSION number=\"1\" date=\"2026-03-01\"><EVENTS>";
    // The attributes are kept to a minimum so that the entries dominate. The event count is the
    // only thing that varies between two such documents, which lets main attribute a change in
    // cost per entry to it.
    for (int e = 1; e <= events; ++e)
        out += "<EVENT eventid=\"" + std::to_string(e) + "\" number=\"" + std::to_string(e) +
               "\"><SWIMSTYLE distance=\"50\" stroke=\"FREE\"/></EVENT>";
    out +=
        "</EVENTS></SESSION></SESSIONS><CLUBS><CLUB name=\"Клуб\" clubid=\"1\"><ATHLETES><ATHLETE athleteid=\"1\" "
        "firstname=\"Иван\" lastname=\"Петров\" gender=\"M\" birthdate=\"2010-01-01\"><ENTRIES>";
    for (int e = 1; e <= events; ++e) out += "<ENTRY eventid=\"" + std::to_string(e) + "\" entrytime=\"00:00:35.10\"/>";
    out += "</ENTRIES></ATHLETE></ATHLETES></CLUB></CLUBS></MEET></MEETS></LENEX>";
    return out;
}

// pugixml hands the serialised text over in pieces. Collecting them in a string makes the
// reference side build its whole output in memory, as writeLenex does.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

int main() {
    const std::string text = generateDocument();
    // Parsing into the model happens once and outside the clock, so the writer's time does not
    // include it, while the pugixml side pays for its parse in every run.
    const lenex::Meet meet = lenex::readLenex(text, lenex::ReadMode::Entries);
    std::size_t athletes = 0, entries = 0;
    for (const auto& club : meet.clubs)
        for (const auto& athlete : club.athletes) {
            ++athletes;
            entries += athlete.entries.size();
        }

    // Runs taken in turn, so that both sides see the same load on the machine.
    std::size_t written = 0, serialised = 0;
    // Skips the XML declaration: 2 characters of "?>" and the 2 of the CRLF that generateDocument
    // puts after it. The view points into `text`, which must outlive the runs.
    std::string_view body = std::string_view(text).substr(text.find("?>") + 4);
    double write = 1e9, reference = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        // Storing the length keeps the result in use and supplies the output size printed below.
        // The returned string is also freed within the timed call.
        write = std::min(write, bestSeconds(1, [&] { written = lenex::writeLenex(meet).size(); }));
        reference = std::min(
            reference, bestSeconds(1, [&] {
                pugi::xml_document doc;
                // parse_full keeps comments, processing instructions and the declaration, here
                // without the document type. The encoding is given outright, so pugixml does not
                // have to detect it.
                doc.load_buffer(body.data(), body.size(), pugi::parse_full & ~pugi::parse_doctype, pugi::encoding_utf8);
                StringWriter writer;
                // Raw format writes no indentation or line breaks of its own, so the reference
                // does the least formatting work. Document and output are both released inside the
                // timed part.
                doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
                serialised = writer.out.size();
            }));
    }

    std::printf("document: %.1f MB, %zu clubs, %zu athletes, %zu entries, %zu events\n", text.size() / 1048576.0,
                meet.clubs.size(), athletes, entries, meet.events.size());
    std::printf("writeLenex: %.3f s (%.1f MB out); pugixml parse + serialise: %.3f s (%.1f MB out), best of %d\n",
                write, written / 1048576.0, reference, serialised / 1048576.0, kRuns);
    std::printf("write time ratio: %.2f (bar <= 2)\n", write / reference);

    // The two sizes in turn as well, so that a burst of load on the machine weighs on both.
    const lenex::Meet smallMeet = lenex::readLenex(oneAthleteDocument(10000), lenex::ReadMode::Entries);
    const lenex::Meet largeMeet = lenex::readLenex(oneAthleteDocument(80000), lenex::ReadMode::Entries);
    double small = 1e9, large = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        small = std::min(small, bestSeconds(1, [&] { lenex::writeLenex(smallMeet); }));
        large = std::min(large, bestSeconds(1, [&] { lenex::writeLenex(largeMeet); }));
    }
    std::printf("one athlete in 10000 events: %.3f s; in 80000 events: %.3f s\n", small, large);
    // Dividing by the entry counts makes a linear writer come out near 1: 0.088 s against 0.010 s
    // gives 1.10. A writer that searched all events for each entry would approach 8.
    std::printf("time per entry, 80000 against 10000: %.2f (bar <= 1.5)\n", (large / 80000) / (small / 10000));
    return 0;
}
