// Intake of a 15 MiB-class .lxf: the entry's extraction against zlib's bare inflate of the
// same data, and the peak memory of openLenexFile against archive + 2 x document.
//
//   intake_bench                 generate, measure, print the ratios
//   intake_bench --generate F    (child) write the archive to F
//   intake_bench --open F        (child) open F in results mode
//   intake_bench --load F        (child) only decode F's document
//
// The children are separate processes started while this one is still small, so that each
// one's peak resident size is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <zlib.h>

#include "timing.hpp"
#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "lenex/zip.hpp"
#include "zip_fixture.hpp"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// Both targets sit a little below the limits that main checks later (kMaxDocumentBytes and
// kMaxArchiveBytes), so that small overshoots in generation still pass. Together they ask for a
// compression ratio of 14.5 / 49, about 0.296.
constexpr std::size_t kTargetDocument = 49 * 1024 * 1024;
constexpr std::size_t kTargetArchive = 14 * 1024 * 1024 + 512 * 1024;

// A results document: clubs of athletes, each with RESULT elements carrying SPLITS. Every
// RESULT also carries a `comment` of `noise` random characters, which sets how well the
// document compresses: real results compress 10-15 times, and a 15 MiB archive would then
// hold far more than the 50 MiB a document may have.
std::string generateDocument(std::size_t targetBytes, int noise) {
    // The seed is fixed, so the samples that chooseNoise tries and the final document come from
    // the same random sequence, and repeated runs of one build measure the same data.
    std::mt19937 rng(20240601);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* const kFirst[] = {"Иван", "Пётр", "Анна", "Мария", "Олег", "Дарья", "Никита", "Ксения"};
    static const char* const kLast[] = {"Иванов", "Петров", "Смирнова", "Кузнецова", "Попов", "Соколова"};
    static const char* const kStrokes[] = {"FREE", "BACK", "BREAST", "FLY", "MEDLEY"};
    // There are 64 characters, so each random one carries 6 bits and deflate cannot bring it much
    // below 6/8 of a byte. None of them needs escaping inside an XML attribute.
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr int kEvents = 40;

    std::string doc;
    // The spare 1 MiB covers the overshoot: the size is tested only before a club or an athlete
    // starts, so the last athlete and the closing tags may run past targetBytes without the string
    // being reallocated.
    doc.reserve(targetBytes + (1 << 20));
    doc +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LENEX version=\"3.0\">\n"
        "  <CONSTRUCTOR name=\"Kvilta bench\" version=\"1.0\"/>\n  <MEETS>\n"
        "    <MEET name=\"Кубок скорости\" city=\"Москва\" course=\"LCM\" nation=\"RUS\">\n"
        "      <SESSIONS>\n        <SESSION number=\"1\" date=\"2025-04-12\">\n          <EVENTS>\n";
    for (int e = 1; e <= kEvents; ++e) {
        int distance = (e % 4 + 1) * 50;
        doc += "            <EVENT eventid=\"" + std::to_string(e) + "\" number=\"" + std::to_string(e) +
               "\" gender=\"" + (e % 2 ? "M" : "F") + "\"><SWIMSTYLE distance=\"" + std::to_string(distance) +
               "\" stroke=\"" + kStrokes[e % 5] + "\" relaycount=\"1\"/></EVENT>\n";
    }
    doc += "          </EVENTS>\n        </SESSION>\n      </SESSIONS>\n      <CLUBS>\n";
    const std::string tail = "      </CLUBS>\n    </MEET>\n  </MEETS>\n</LENEX>\n";
    char buf[160];
    int athlete = 0;
    for (int club = 1; doc.size() + tail.size() < targetBytes; ++club) {
        doc += "        <CLUB clubid=\"" + std::to_string(club) + "\" name=\"Клуб " + std::to_string(club) +
               "\" nation=\"RUS\" region=\"МОС\"><ATHLETES>\n";
        // The size test is repeated here so that a club can stop part way. The loop just ends, and
        // the club's closing tags below are still written, which keeps the document well formed at
        // any target size.
        for (int a = 0; a < 40 && doc.size() + tail.size() < targetBytes; ++a) {
            ++athlete;
            // Days stop at 28, so each date exists in every month. `buf` is shared with the swim
            // times below, so its text has to be appended to `doc` before the results loop
            // overwrites it.
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 2005 + pick(12), 1 + pick(12), 1 + pick(28));
            doc += "          <ATHLETE athleteid=\"" + std::to_string(athlete) + "\" firstname=\"" + kFirst[pick(8)] +
                   "\" lastname=\"" + kLast[pick(6)] + "\" gender=\"" + (pick(2) ? "M" : "F") + "\" birthdate=\"" +
                   buf + "\"><RESULTS>\n";
            for (int r = 0; r < 8; ++r) {
                int minutes = pick(3), seconds = 20 + pick(39), hundredths = pick(100);
                std::snprintf(buf, sizeof buf, "00:%02d:%02d.%02d", minutes, seconds, hundredths);
                // With r below 8, athlete * 10 + r never collides between athletes: athlete 12
                // gets 120 to 127 and athlete 13 starts at 130.
                doc += "            <RESULT resultid=\"" + std::to_string(athlete * 10 + r) + "\" eventid=\"" +
                       std::to_string(1 + pick(kEvents)) + "\" swimtime=\"" + buf + "\" place=\"" +
                       std::to_string(1 + pick(60)) + "\" points=\"" + std::to_string(200 + pick(600)) +
                       "\" comment=\"";
                for (int k = 0; k < noise; ++k) doc += kAlphabet[pick(64)];
                doc += "\"><SPLITS>";
                for (int s = 1; s <= 3; ++s) {
                    std::snprintf(buf, sizeof buf, "<SPLIT distance=\"%d\" swimtime=\"00:%02d:%02d.%02d\"/>", s * 50,
                                  minutes, pick(60), pick(100));
                    doc += buf;
                }
                doc += "</SPLITS></RESULT>\n";
            }
            doc += "          </RESULTS></ATHLETE>\n";
        }
        doc += "        </ATHLETES></CLUB>\n";
    }
    doc += tail;
    return doc;
}

// The noise that brings a document of the target size to an archive of the target size,
// judged on a 4 MiB sample.
int chooseNoise() {
    const double wanted = static_cast<double>(kTargetArchive) / kTargetDocument;
    // More noise compresses worse, so the search climbs in steps of 4 and takes the first value
    // whose sample reaches the wanted ratio. If none below 400 does, 400 is used.
    for (int noise = 0; noise < 400; noise += 4) {
        std::string sample = generateDocument(4 << 20, noise);
        double ratio = static_cast<double>(lenex::fixture::deflateRaw(sample).size()) / sample.size();
        if (ratio >= wanted) return noise;
    }
    return 400;
}

// `size` must be the exact length of the inflated data: the output is allocated once and never
// grown, and the stream has to end within it to count as complete.
std::string rawInflate(std::string_view data, std::size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or trailer, which is how a ZIP
    // entry stores its data. With plain MAX_WBITS, inflate would look for a header and reject the
    // stream.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Input and output are both present in full, so one call with Z_FINISH does the whole job,
    // without the chunk loop a streaming reader would need.
    int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END) std::fprintf(stderr, "raw inflate failed: %d\n", rc);
    return out;
}

// Peak resident memory (KiB) of this program run again with `args`.
long childPeakKiB(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        // execv wants mutable, null-terminated pointers. They point into `self` and the caller's
        // strings, which stay alive until the new program image replaces this one.
        std::vector<char*> argv;
        std::string self = "/proc/self/exe";
        argv.push_back(self.data());
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(self.c_str(), argv.data());
        // This is reached only when execv fails. _exit leaves without flushing the stdio buffers
        // inherited from the parent, and the status 127 makes the parent return -1.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the resource usage of this one child, whereas getrusage(RUSAGE_CHILDREN) would
    // give the largest peak among all children so far. On Linux ru_maxrss is in KiB.
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child %s failed\n", args[0].c_str());
        return -1;
    }
    return usage.ru_maxrss;
}

int generateInChild(const char* path) {
    // The noise search and the full document are built inside the child, so their tens of
    // megabytes never count towards the size of the measuring process.
    std::string document = generateDocument(kTargetDocument, chooseNoise());
    std::string archive = lenex::fixture::buildZip({{"results.lef", document}});
    std::ofstream out(path, std::ios::binary);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    return out ? 0 : 1;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::filesystem::file_size(path), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// With `read` false the work stops at the decoded text, otherwise it goes on to the full model. An
// empty result counts as failure, so a peak is never reported for a run that produced nothing.
int openInChild(const char* path, bool read) {
    try {
        if (!read) return lenex::loadLenexText(std::filesystem::path(path)).empty() ? 1 : 0;
        lenex::Meet meet = lenex::openLenexFile(std::filesystem::path(path), lenex::ReadMode::Results);
        return meet.clubs.empty() ? 1 : 0;
    } catch (const lenex::LenexError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) return generateInChild(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) return openInChild(argv[2], true);
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) return openInChild(argv[2], false);
    // This mode exits at once, so its peak is the cost of merely loading the program. It is
    // printed beside the peak of --open for comparison.
    if (argc == 2 && std::strcmp(argv[1], "--idle") == 0) return 0;

    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kvilta-intake-bench-" + std::to_string(getpid()) + ".lxf");
    // All four children must run before readFile below brings the archive into this process. A
    // failed generation ends the run, since the other steps need the file.
    if (childPeakKiB({"--generate", path.string()}) < 0) return 1;
    long idle = childPeakKiB({"--idle"});
    long peak = childPeakKiB({"--open", path.string()});
    long loadPeak = childPeakKiB({"--load", path.string()});

    std::string archive = readFile(path);
    std::filesystem::remove(path);
    lenex::zip::EntryInfo entry = lenex::zip::listEntries(archive).at(0);
    std::printf("document %.1f MiB, archive %.1f MiB\n", entry.uncompressedSize / kMiB, archive.size() / kMiB);
    if (archive.size() > lenex::kMaxArchiveBytes || entry.uncompressedSize > lenex::kMaxDocumentBytes) {
        std::fprintf(stderr, "generated files exceed the intake limits\n");
        return 1;
    }

    // A ZIP local header has 30 fixed bytes followed by the name. This relies on the entry being
    // first in the archive and having no extra field: with "results.lef", 11 characters, the data
    // starts at 41.
    std::string_view data = std::string_view(archive).substr(30 + entry.name.size(), entry.compressedSize);
    const int runs = 7;
    double raw = bestSeconds(runs, [&] { rawInflate(data, entry.uncompressedSize); });
    double intake = bestSeconds(runs, [&] {
        if (lenex::extractLenexDocument(archive).size() != entry.uncompressedSize)
            std::fprintf(stderr, "size differs\n");
    });
    std::printf("zlib raw inflate: %.1f ms, extractLenexDocument: %.1f ms (best of %d)\n", raw * 1e3, intake * 1e3,
                runs);
    std::printf("intake inflate ratio: %.2f (bar <= 1.3)\n", intake / raw);

    if (peak < 0) return 1;
    // The budget is in KiB to match ru_maxrss. For 14.5 MiB and 49 MiB it is 14.5 + 98 = 112.5
    // MiB, or 115200 KiB.
    double budget = (archive.size() + 2.0 * entry.uncompressedSize) / 1024.0;
    std::printf("openLenexFile peak memory: %.1f MiB (idle process %.1f MiB), archive + 2 x document %.1f MiB\n",
                peak / 1024.0, idle / 1024.0, budget / 1024.0);
    std::printf("intake peak memory ratio: %.2f (against archive + 2 x document)\n", peak / budget);
    // The --load peak is divided by the same budget as the --open peak, so the two ratios compare
    // directly and show whether decoding or the later reading sets the maximum.
    std::printf("  of which up to the decoded text (loadLenexText, before readLenex): %.1f MiB, ratio %.2f\n",
                loadPeak / 1024.0, loadPeak / budget);
    return 0;
}
