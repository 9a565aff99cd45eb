// Reading a results document of just under 50 MiB as `lenex check` does (decoding the bytes,
// then readLenex), against pugixml's bare parse of the same bytes: best time of several runs
// and peak memory. Every run is a fresh child process, as a real read is, so no run reuses
// memory an earlier one left mapped. Both sides read the file before their timed part.
//
//   read_bench                 generate, measure, print the ratios
//   read_bench --generate PATH only write the synthetic document
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include <pugixml.hpp>

#include "decode.hpp"
#include "lenex/limits.hpp"
#include "lenex/reader.hpp"
#include "prologue.hpp"
#include "wellformed.hpp"

namespace {

constexpr size_t kLimit = lenex::kMaxDocumentBytes;  // the reader's size limit
// Each side gets this many children in every compare call, so the two comparisons in main start 4
// x kRuns = 20 processes.
constexpr int kRuns = 5;

// A small deterministic generator (LCG), so every run measures the same document.
class Random {
public:
    // The state wraps modulo 2^64. The shift keeps the top 31 bits, because the low bits of such a
    // generator repeat after short periods and would make the `%` in below() visibly regular.
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // Gives 0 to n - 1, and n must be positive. The 31-bit input is far larger than the ranges
    // used here, so the bias of the remainder does not matter.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    std::uint64_t state_ = 20260301;
};

// These are masculine forms ending in a consonant; generate adds "а" for women, so "Иванов"
// becomes "Иванова". A surname that does not take that ending would not fit this list.
const char* const kLastNames[] = {"Иванов",   "Смирнов",  "Кузнецов", "Попов",   "Васильев", "Петров",
                                  "Соколов",  "Михайлов", "Новиков",  "Фёдоров", "Морозов",  "Волков",
                                  "Алексеев", "Лебедев",  "Семёнов",  "Егоров",  "Павлов",   "Козлов"};
const char* const kMaleNames[] = {"Александр", "Дмитрий", "Максим", "Сергей", "Андрей", "Алексей",
                                  "Артём",     "Илья",    "Кирилл", "Михаил", "Никита", "Матвей"};
const char* const kFemaleNames[] = {"Анастасия", "Мария",  "Анна",  "Виктория", "Екатерина", "Наталья",
                                    "Марина",    "Полина", "Дарья", "Алиса",    "Ксения",    "Софья"};
const char* const kPatronymics[] = {"Александрович", "Дмитриевич", "Сергеевич", "Андреевич", "Игоревич", "Олегович"};
const char* const kCities[] = {"Москва",  "Мытищи", "Королёв", "Химки", "Подольск",
                               "Коломна", "Тверь",  "Калуга",  "Тула",  "Рязань"};
const char* const kClubWords[] = {"Дельфин", "Волна",  "Олимп",     "Спартак", "Динамо",
                                  "Торпедо", "Нептун", "Акватория", "Юность",  "Буревестник"};
const char* const kLicenses[] = {"III", "II", "I", "КМС", "МС", "1ю", "2ю"};

struct Style {
    int distance;
    const char* stroke;
};
const Style kStyles[] = {{50, "FREE"}, {100, "FREE"}, {200, "FREE"}, {400, "FREE"},   {800, "FREE"},   {1500, "FREE"},
                         {50, "BACK"}, {100, "BACK"}, {200, "BACK"}, {50, "BREAST"},  {100, "BREAST"}, {200, "BREAST"},
                         {50, "FLY"},  {100, "FLY"},  {200, "FLY"},  {200, "MEDLEY"}, {400, "MEDLEY"}};

// Splits a non-negative count of hundredths into HH:MM:SS.hh. For 6543: 6543 / 6000 is 1 minute,
// 65 % 60 is 5 seconds and 43 remain, giving "00:01:05.43".
std::string swimTime(int hundredths) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", hundredths / 360000, hundredths / 6000 % 60,
                  hundredths / 100 % 60, hundredths % 100);
    return buf;
}

struct GeneratedEvent {
    int id;
    int distance;
    const char* stroke;
    char gender;
    bool relay;
};

// Writes the document to `path` club by club, stopping just under the reader's limit.
size_t generate(const std::string& path) {
    Random rnd;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    // `chunk` holds text that is not yet written, and `total` counts the bytes already flushed.
    // Keeping at most one club in memory matters, because main calls this in the process from
    // which the measured children are forked.
    std::string chunk;
    size_t total = 0;
    auto flush = [&] {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        total += chunk.size();
        chunk.clear();
    };

    chunk +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LENEX version=\"3.0\">\n"
        "  <CONSTRUCTOR name=\"Kvilta bench\" registration=\"Kvilta\" version=\"1.0\">\n"
        "    <CONTACT name=\"Kvilta\" email=\"bench@kvilta.ru\" />\n  </CONSTRUCTOR>\n"
        "  <MEETS>\n    <MEET name=\"Открытое первенство Московской области по плаванию\" "
        "city=\"Мытищи\" nation=\"RUS\" course=\"LCM\" timing=\"AUTOMATIC\" number=\"2026-03\">\n"
        "      <AGEDATE value=\"2026-12-31\" type=\"YEAR\" />\n"
        "      <POOL name=\"Бассейн «Олимп»\" lanemin=\"1\" lanemax=\"8\" />\n"
        "      <SESSIONS>\n";
    std::vector<GeneratedEvent> events;
    int eventId = 1001;
    for (int s = 1; s <= 6; ++s) {
        // Two sessions share a day: (s + 1) / 2 maps 1 and 2 to the first, 3 and 4 to the second,
        // 5 and 6 to the third. Odd sessions start in the morning, even ones in the afternoon.
        chunk += "        <SESSION number=\"" + std::to_string(s) + "\" date=\"2026-03-0" +
                 std::to_string((s + 1) / 2) + "\" daytime=\"" + (s % 2 ? "09:00" : "16:00") + "\" name=\"" +
                 std::to_string(s) + "-я сессия\">\n          <EVENTS>\n";
        for (int e = 0; e < 12; ++e, ++eventId) {
            bool relay = e == 11;
            // The two branches differ in kind, so the conditional yields a temporary Style, and
            // binding it to a const reference keeps it alive for the rest of this loop pass. A
            // relay draws nothing from the generator.
            const Style& st = relay ? Style{50, "FREE"} : rnd.pick(kStyles);
            char gender = e % 2 ? 'F' : 'M';
            // The event is stored before its text is built because events.size() then serves as
            // its number, which runs on across sessions: the first event of session 2 is number
            // 13.
            events.push_back({eventId, st.distance, st.stroke, gender, relay});
            chunk += "            <EVENT eventid=\"" + std::to_string(eventId) + "\" number=\"" +
                     std::to_string(events.size()) + "\" gender=\"" + gender + "\" round=\"TIM\" order=\"" +
                     std::to_string(e + 1) + "\">\n              <SWIMSTYLE distance=\"" + std::to_string(st.distance) +
                     "\" relaycount=\"" + (relay ? "4" : "1") + "\" stroke=\"" + st.stroke +
                     "\" />\n              <AGEGROUPS>\n";
            // An upper bound of -1 stands for an open band: it is written as is into agemax, and
            // the name becomes "15 и старше" instead of a range.
            const int bands[][2] = {{9, 10}, {11, 12}, {13, 14}, {15, -1}};
            for (int g = 0; g < 4; ++g)
                chunk += "                <AGEGROUP agegroupid=\"" + std::to_string(eventId * 10 + g) + "\" agemin=\"" +
                         std::to_string(bands[g][0]) + "\" agemax=\"" + std::to_string(bands[g][1]) + "\" name=\"" +
                         std::to_string(bands[g][0]) +
                         (bands[g][1] < 0 ? " и старше" : "–" + std::to_string(bands[g][1])) + "\" />\n";
            chunk += "              </AGEGROUPS>\n            </EVENT>\n";
        }
        chunk += "          </EVENTS>\n        </SESSION>\n";
    }
    chunk += "      </SESSIONS>\n      <CLUBS>\n";
    // The head is flushed on its own so that `total` already includes it when the first club is
    // tested against the limit.
    flush();

    const std::string closing = "      </CLUBS>\n    </MEET>\n  </MEETS>\n</LENEX>\n";
    int athleteId = 1, resultId = 1, clubNumber = 1;
    // The loop has no bound of its own; it ends only at the size test after a complete club.
    for (;; ++clubNumber) {
        const char* city = rnd.pick(kCities);
        chunk += "        <CLUB clubid=\"" + std::to_string(clubNumber) + "\" name=\"СШ «" + rnd.pick(kClubWords) +
                 "» " + city + " " + std::to_string(clubNumber) + "\" shortname=\"" + rnd.pick(kClubWords) + "-" +
                 std::to_string(clubNumber) + "\" code=\"" + std::to_string(10000 + clubNumber) +
                 "\" nation=\"RUS\" region=\"МОС\" type=\"CLUB\">\n"
                 "          <CONTACT city=\"" +
                 city + "\" email=\"club" + std::to_string(clubNumber) + "@example.ru\" />\n          <ATHLETES>\n";
        const int athletes = 15 + rnd.below(25);
        for (int a = 0; a < athletes; ++a, ++athleteId) {
            bool male = rnd.below(2) == 0;
            char gender = male ? 'M' : 'F';
            std::string last = rnd.pick(kLastNames);
            if (!male) last += "а";
            chunk += "            <ATHLETE athleteid=\"" + std::to_string(athleteId) + "\" lastname=\"" + last +
                     "\" firstname=\"" + (male ? rnd.pick(kMaleNames) : rnd.pick(kFemaleNames)) + "\" nameprefix=\"" +
                     rnd.pick(kPatronymics) + (male ? "" : "на") + "\" gender=\"" + gender + "\" birthdate=\"" +
                     std::to_string(2008 + rnd.below(9)) + "-0" + std::to_string(1 + rnd.below(9)) + "-1" +
                     std::to_string(rnd.below(10)) + "\" license=\"" + rnd.pick(kLicenses) +
                     "\" nation=\"RUS\">\n"
                     "              <RESULTS>\n";
            const int results = 3 + rnd.below(6);
            for (int r = 0; r < results; ++r, ++resultId) {
                const GeneratedEvent* ev;
                // Draws again until the event is individual and matches the athlete's gender. This
                // must end, because each session has six such events for men and five for women,
                // its last women's event being the relay.
                do ev = &events[rnd.below(static_cast<int>(events.size()))];
                while (ev->relay || ev->gender != gender);
                // A pace of 28.00 to 41.99 seconds per 50 metres, scaled to the distance: 3000
                // over 200 metres gives 3000 * 200 / 50 = 12000, or two minutes. This inner
                // `total` is a swim time and hides the byte count.
                int perFifty = 2800 + rnd.below(1400);
                int total = perFifty * ev->distance / 50;
                bool dsq = rnd.below(40) == 0;
                chunk += "                <RESULT resultid=\"" + std::to_string(resultId) + "\" eventid=\"" +
                         std::to_string(ev->id) + "\" swimtime=\"" + (dsq ? "00:00:00.00" : swimTime(total)) +
                         "\" points=\"" + std::to_string(200 + rnd.below(500)) + "\" heatid=\"" +
                         std::to_string(ev->id * 100 + rnd.below(9)) + "\" lane=\"" + std::to_string(1 + rnd.below(8)) +
                         "\" reactiontime=\"+" + std::to_string(55 + rnd.below(40)) + "\"" +
                         (dsq ? " status=\"DSQ\"" : "") + ">\n";
                if (ev->distance > 50) {
                    chunk += "                  <SPLITS>\n";
                    // Splits assume an even pace and stop before the finish, whose time is already
                    // in the RESULT. With 12000 over 200 metres they are 3000, 6000 and 9000. A 50
                    // metre swim has no SPLITS element.
                    for (int d = 50; d < ev->distance; d += 50)
                        chunk += "                    <SPLIT distance=\"" + std::to_string(d) + "\" swimtime=\"" +
                                 swimTime(total * d / ev->distance) + "\" />\n";
                    chunk += "                  </SPLITS>\n";
                }
                chunk += "                </RESULT>\n";
            }
            chunk += "              </RESULTS>\n            </ATHLETE>\n";
        }
        chunk += "          </ATHLETES>\n        </CLUB>\n";
        // The closing tags are counted in, so the finished file cannot exceed the limit. A club
        // that would not fit is dropped whole: the break skips its flush, and `chunk` is then
        // overwritten with the closing text.
        if (total + chunk.size() + closing.size() > kLimit) break;
        flush();
    }
    chunk = closing;
    flush();
    return total;
}

std::string readFile(const std::string& path) {
    // The buffer is sized once from the file's length, so the peak holds one copy of the file and
    // no leftovers of a growing string. A short read is treated as an error.
    std::string text(std::filesystem::file_size(path), '\0');
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(text.data(), 1, text.size(), f) != text.size())
        throw std::runtime_error("cannot read " + path);
    std::fclose(f);
    return text;
}

struct Measure {
    double seconds;  // the timed part only
    long peakKiB;    // the whole child
};

// Runs `work` in a fresh child process, so that neither side profits from memory that an
// earlier run left mapped; `work` returns the seconds of its timed part.
Measure inChild(const std::function<double()>& work) {
    // The pipe carries the child's timed seconds back as raw bytes of a double, which works
    // because both ends are the same program. The memory peak comes from wait4 instead.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        close(fds[0]);
        int code = 0;
        // An exception must not leave this branch: the child would unwind into the caller's code
        // and carry on there as a second copy of the parent, up to deleting the document.
        try {
            double seconds = work();
            if (write(fds[1], &seconds, sizeof seconds) != sizeof seconds) code = 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            code = 1;
        }
        // _exit skips destructors and stdio flushing, so the child neither runs the guard in main
        // that removes the document nor prints buffered text it inherited from the parent.
        _exit(code);
    }
    // The parent has to close its own write end before reading. Otherwise a child that dies
    // without writing would leave the pipe open, and the read below would wait forever instead of
    // seeing its end.
    close(fds[1]);
    double seconds = -1;
    bool got = read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // A measurement counts only if the child was reaped, exited normally with status 0 and
    // delivered its seconds; anything else stops the benchmark rather than skewing a minimum.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !got)
        throw std::runtime_error("measuring child failed");
    return {seconds, usage.ru_maxrss};
}

// Best time and highest peak of each side over `kRuns` children, the sides taking turns so
// that a busy machine slows both alike.
std::pair<Measure, Measure> compare(const std::function<double()>& a, const std::function<double()>& b) {
    // The starting values lose to any real run: the time is kept as a minimum, the peak as a
    // maximum. The two fields of a result may therefore come from different children.
    Measure bestA{1e30, 0}, bestB{1e30, 0};
    auto add = [](Measure& best, Measure m) {
        best.seconds = std::min(best.seconds, m.seconds);
        best.peakKiB = std::max(best.peakKiB, m.peakKiB);
    };
    for (int i = 0; i < kRuns; ++i) {
        add(bestA, inChild(a));
        add(bestB, inChild(b));
    }
    return {bestA, bestB};
}

template <class Fn>
double timed(Fn&& fn) {
    auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--generate") {
            size_t size = generate(argv[2]);
            std::printf("wrote %s (%zu bytes)\n", argv[2], size);
            return 0;
        }
        if (argc != 1) {
            std::fprintf(stderr, "usage: read_bench [--generate PATH]\n");
            return 2;
        }

        const std::string path =
            (std::filesystem::temp_directory_path() / ("read_bench-" + std::to_string(getpid()) + ".lef")).string();
        size_t size = generate(path);
        // The guard removes the document on any return or exception from here on. The measured
        // children bypass it, since they end in _exit.
        struct Remove {
            std::string path;
            ~Remove() { std::filesystem::remove(path); }
        } remove{path};

        // This process stays small: every child starts from its size.
        auto [read, parse] = compare(
            [&] {
                // The file is read inside the child but outside the timed part, so its buffer
                // counts towards the peak and not the time. `meet` is declared outside the timed
                // lambda too, which keeps its destruction out of the result.
                std::string bytes = readFile(path);
                lenex::Meet meet;
                double seconds = timed([&] {
                    meet =
                        lenex::readLenex(lenex::decodeOwnedLenexBytes(std::move(bytes)).text, lenex::ReadMode::Results);
                });
                if (meet.clubs.empty()) throw std::runtime_error("no clubs read");
                return seconds;
            },
            [&] {
                std::string text = readFile(path);
                // The document lives outside the timed lambda, so freeing its nodes is not timed.
                // load_buffer leaves `text` intact and parses a copy of its own, so both are part
                // of this side's peak.
                pugi::xml_document doc;
                pugi::xml_parse_result ok;
                double seconds = timed([&] { ok = doc.load_buffer(text.data(), text.size()); });
                if (!ok) throw std::runtime_error("parse failed");
                return seconds;
            });
        size_t swims = 0;
        // This full read enlarges the parent, so it has to follow the comparison whose peaks are
        // reported; the one below uses times only. Binding the loop to `.clubs` keeps the whole
        // temporary Meet alive until the loop ends.
        for (const auto& c : lenex::readLenex(readFile(path), lenex::ReadMode::Results).clubs)
            for (const auto& a : c.athletes) swims += a.swims->size();

        std::printf("document: %zu bytes, %zu swim records\n", size, swims);
        std::printf("decode + readLenex results mode: %.1f ms, peak %.1f MiB\n", read.seconds * 1e3,
                    read.peakKiB / 1024.0);
        std::printf("pugixml load_buffer:             %.1f ms, peak %.1f MiB\n", parse.seconds * 1e3,
                    parse.peakKiB / 1024.0);
        std::printf("read time ratio: %.2f (bar <= 2)\n", read.seconds / parse.seconds);
        std::printf("read peak memory ratio: %.2f (bar <= 2)\n", static_cast<double>(read.peakKiB) / parse.peakKiB);

        // Where the read's time goes: the decoding, and the well-formedness pass that runs beside
        // the parse on a second thread; the rest is the parse and the building of the model.
        auto [decode, check] = compare(
            [&] {
                std::string bytes = readFile(path);
                return timed([&] { lenex::decodeOwnedLenexBytes(std::move(bytes)); });
            },
            [&] {
                // Decoding happens before the clock starts, so this measures the check and the
                // prologue scan alone, on the same kind of decoded text that readLenex receives.
                std::string text = lenex::decodeOwnedLenexBytes(readFile(path)).text;
                return timed([&] { lenex::xml::checkWellFormed(text, lenex::prologueLength(text)); });
            });
        // The two passes overlap, so only the longer one adds to the elapsed time: 300 - 40 -
        // max(150, 120) leaves 110 ms. The terms are best times of separate runs, which makes the
        // result an estimate.
        const double rest = read.seconds - decode.seconds - std::max(parse.seconds, check.seconds);
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        // Counts the processors this process may run on, which can be fewer than the machine has,
        // and gives 0 if the query fails. With a single one the two passes cannot truly overlap,
        // so the split above reads differently.
        const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
        std::printf(
            "of the read: decode %.1f ms, well-formedness pass %.1f ms beside pugixml's parse %.1f ms "
            "(%d cores), model and the rest %.1f ms\n",
            decode.seconds * 1e3, check.seconds * 1e3, parse.seconds * 1e3, cores, rest * 1e3);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "read_bench: %s\n", e.what());
        return 1;
    }
}
