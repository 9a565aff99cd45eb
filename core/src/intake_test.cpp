/*
 * Tests the way from a file's name and size through unpacking and decoding to a Meet, mostly by
 * comparing the whole sentence of a refusal, with an empty string standing for success. Archives
 * are built in memory, where an entry's stated size, method and CRC can be set to contradict its
 * data. Other tests open files from disk, and the last one replays stored inputs through opening,
 * decoding and reading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "intake_testing.hpp"
#include "lenex/error.hpp"
#include "lenex/intake.hpp"
#include "zip_fixture.hpp"

namespace lenex {
namespace {

using fixture::buildZip;
using fixture::ZipEntryPlan;
using testing_intake::readBytes;
using testing_intake::replaced;
using testing_intake::testData;

// Spelled out again instead of shared with the code under test, so a sentence reworded there has
// to be changed here as well.
constexpr const char* kWrongName = "Выберите файл .lef, .xml или .lxf.";
constexpr const char* kTooBig = "LENEX-файл слишком большой.";
constexpr const char* kNotZip = "Файл .lxf повреждён: ожидался архив ZIP.";
constexpr const char* kDamaged = "Не удалось распаковать .lxf (ZIP повреждён).";
constexpr const char* kNotOne = "В .lxf должен быть ровно один файл .lef или .xml с LENEX.";

// The reference text: archives are built around it, and the sourceXml of an opened meet is
// compared with it.
std::string meetText() { return testData("intake/meet-utf8.lef"); }

// The sentence of the failure, or "" when `fn` succeeds.
template <class Fn>
std::string sentenceOf(Fn&& fn) {
    // Only LenexError becomes a sentence. Another exception passes through and fails the test,
    // which is how a leaked library error would show.
    try {
        fn();
    } catch (const LenexError& e) {
        return e.what();
    }
    return "";
}

// States the true size of the bytes, so a test about a false size has to call openLenexFile
// itself.
Meet open(std::string_view name, const std::string& bytes, ReadMode mode = ReadMode::Auto) {
    return openLenexFile(
        name, bytes.size(), [&] { return bytes; }, mode);
}

// The kind matters only for cases that pass, and defaults to Document so that just the archives
// have to name theirs.
struct NameCase {
    const char* name;
    std::uint64_t size;
    const char* sentence;  // "" when the file passes, else the refusal
    FileKind kind = FileKind::Document;
};

TEST(CheckLenexFile, NameThenSize) {
    const NameCase cases[] = {
        {"MEET.LXF", 100, "", FileKind::Archive},
        {"meet.lef", 100, ""},
        {"Results.Xml", 100, ""},
        {"meet.txt", 100, kWrongName},
        {"meet.lxf.txt", 100, kWrongName},
        {"lef", 100, kWrongName},
        {"meet.txt", kMaxDocumentBytes + 1, kWrongName},  // the name is checked first
        {"meet.lxf", kMaxArchiveBytes, "", FileKind::Archive},
        {"meet.lxf", kMaxArchiveBytes + 1, kTooBig},
        {"meet.lef", kMaxDocumentBytes, ""},
        {"meet.xml", kMaxDocumentBytes + 1, kTooBig},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        FileKind kind{};
        EXPECT_EQ(sentenceOf([&] { kind = checkLenexFile(c.name, c.size); }), c.sentence);
        // After a refusal nothing was assigned to kind, so it is compared only when the check
        // returned.
        if (*c.sentence == '\0') {
            EXPECT_EQ(kind, c.kind);
        }
    }
}

// One refusal by size and one by name; the flag would show a reader called before either of them.
TEST(OpenLenexFile, ContentIsReadOnlyAfterTheChecks) {
    bool read = false;
    auto reader = [&] {
        read = true;
        return std::string();
    };
    EXPECT_EQ(sentenceOf([&] { openLenexFile("big.lxf", kMaxArchiveBytes + 1, reader, ReadMode::Auto); }), kTooBig);
    EXPECT_EQ(sentenceOf([&] { openLenexFile("meet.doc", 10, reader, ReadMode::Auto); }), kWrongName);
    EXPECT_FALSE(read);
}

TEST(OpenLenexFile, ContentLargerThanItsStatedSizeStillFailsTheLimit) {
    // The stated 10 bytes pass the first check and the real length fails the second. Filled with
    // 'P' alone, the content would get kNotZip if its signature were looked at before its length.
    std::string bytes(kMaxArchiveBytes + 1, 'P');
    EXPECT_EQ(sentenceOf([&] {
                  openLenexFile(
                      "meet.lxf", 10, [&] { return bytes; }, ReadMode::Auto);
              }),
              kTooBig);
}

std::string lxf(std::vector<ZipEntryPlan> entries) { return buildZip(std::move(entries)); }

// The fixed seed gives the same bytes on every run, so the archive built from them does not vary.
std::string incompressible(std::size_t n) {
    std::mt19937 rng(11);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

// Deflate expands its data about 1032 times at most, so 1033 times is a size the data cannot
// reach: 1,000 compressed bytes would state 1,033,000. The product has to stay within
// kMaxDocumentBytes, or the entry would not count as a document and the sentence would be kNotOne.
std::string bomb() {
    auto compressed = static_cast<std::uint32_t>(fixture::deflateRaw(meetText()).size());
    return lxf({{.name = "meet.lef", .content = meetText(), .statedSize = 1033 * compressed}});
}

struct ArchiveCase {
    const char* label;
    std::string bytes;
    const char* sentence;  // "" when the archive opens
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArchiveCase. Without it a failure would print the raw bytes of the struct instead of the label.
void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.label; }

class Archives : public testing::TestWithParam<ArchiveCase> {};

TEST_P(Archives, OpenOrFail) {
    const ArchiveCase& c = GetParam();
    // Declared outside the lambda so that the opened meet can still be examined after sentenceOf
    // returns.
    Meet meet;
    EXPECT_EQ(sentenceOf([&] { meet = open("meet.lxf", c.bytes); }), c.sentence);
    if (*c.sentence == '\0') {
        EXPECT_EQ(meet.sourceXml, meetText());
    }
}

// The sentence shows which step refused: kNotZip the two-byte signature, kDamaged an error of the
// ZIP code, kNotOne the count of documents. An oversized document therefore ends in kNotOne, as it
// is left out of the count before inflating, and the bad CRC of notes.txt does no harm because
// only documents are extracted.
INSTANTIATE_TEST_SUITE_P(
    Cases, Archives,
    testing::Values(
        ArchiveCase{"document beside a readme", lxf({{"meet.lef", meetText()}, {"readme.txt", "hello"}}), ""},
        ArchiveCase{"folder entry and a document inside it",
                    lxf({{.name = "results/", .content = "", .method = 0}, {"results/meet.xml", meetText()}}), ""},
        ArchiveCase{"name in capitals", lxf({{"MEET.LEF", meetText()}}), ""},
        ArchiveCase{"stored document", lxf({{.name = "meet.lef", .content = meetText(), .method = 0}}), ""},
        ArchiveCase{"two documents", lxf({{"a.lef", meetText()}, {"b.xml", meetText()}}), kNotOne},
        ArchiveCase{"no document", lxf({{"readme.txt", "hello"}}), kNotOne},
        ArchiveCase{"empty archive", lxf({}), kNotOne},
        // Its data is incompressible noise that fails its CRC: inflating it would fail.
        ArchiveCase{"document stating more than 50 MiB is not inflated",
                    lxf({{.name = "big.lef",
                          .content = incompressible(60000),
                          .statedSize = static_cast<std::uint32_t>(kMaxDocumentBytes + 1),
                          .crc = 0}}),
                    kNotOne},
        ArchiveCase{"plain XML named .lxf", meetText(), kNotZip}, ArchiveCase{"one byte", "P", kNotZip},
        ArchiveCase{"PK and nothing else", "PK", kDamaged},
        ArchiveCase{"archive cut short", lxf({{"meet.lef", meetText()}}).substr(0, 200), kDamaged},
        ArchiveCase{"zip bomb stating 1033 times its data", bomb(), kDamaged},
        ArchiveCase{"document with an unknown method", lxf({{.name = "meet.lef", .content = meetText(), .method = 99}}),
                    kDamaged},
        ArchiveCase{"damaged entry that is no document is never inflated",
                    lxf({{"meet.lef", meetText()}, {.name = "notes.txt", .content = "x", .crc = 5}}), ""}));

TEST(OpenLenexFile, ArchiveLimitCountsTheArchiveNotTheDocument) {
    // 50 MiB of document compresses far below 15 MiB: the archive passes and the entry, stated
    // exactly at the limit, is unpacked.
    std::string document = meetText();
    // Pads with trailing spaces to exactly the limit: a text of 2,800 bytes would get 52,426,000
    // of them.
    document += std::string(kMaxDocumentBytes - document.size(), ' ');
    std::string archive = lxf({{"meet.lef", document}});
    // extractLenexDocument does not check the archive's own length, so this line is what shows
    // that checkLenexFile would let it pass.
    ASSERT_LT(archive.size(), kMaxArchiveBytes);
    EXPECT_EQ(extractLenexDocument(archive).size(), kMaxDocumentBytes);
}

TEST(OpenLenexFile, DecodesTheArchivedDocument) {
    // The document inside is stored in another encoding, yet the meet has to carry the same text
    // as the reference file.
    Meet meet = open("meet.lxf", lxf({{"meet.lef", testData("intake/splash-cp1251.lef")}}));
    EXPECT_EQ(meet.sourceXml, meetText());
}

TEST(OpenLenexFile, DocumentErrorsOfDecodingAndReading) {
    // The same DTD is tried bare and inside an archive, and unpacking must not change the
    // sentence.
    std::string doctype = replaced(meetText(), "<LENEX", "<!DOCTYPE LENEX [<!ENTITY x \"y\">]>\n<LENEX");
    EXPECT_EQ(sentenceOf([&] { open("meet.lef", doctype); }), "LENEX с DTD или внешними сущностями не поддерживается.");
    EXPECT_EQ(sentenceOf([&] {
                  open("meet.lxf", lxf({{"meet.lef", doctype}}));
              }),
              "LENEX с DTD или внешними сущностями не поддерживается.");
    // A size of 0 passes the name and size checks; the empty text is refused only later, with its
    // own sentence.
    EXPECT_EQ(sentenceOf([&] { open("meet.xml", ""); }), "LENEX-файл пуст.");
    EXPECT_EQ(sentenceOf([&] { open("meet.xml", testData("intake/other-cp1251.lef")); }),
              "Не удалось декодировать LENEX. Проверьте кодировку XML.");
}

TEST(OpenLenexFile, RealFilesAndTheModePassedOn) {
    std::string fixtures = LENEX_FIXTURES;
    Meet invite = openLenexFile(std::filesystem::path(fixtures + "/mytishchi-invite.lxf"), ReadMode::Auto);
    // The counts here and below belong to these fixture files, so replacing a fixture means
    // counting anew.
    EXPECT_EQ(invite.sessions.size(), 1u);
    EXPECT_EQ(invite.events.size(), 33u);
    EXPECT_TRUE(invite.clubs.empty());

    std::filesystem::path entries = fixtures + "/example-entries.lxf";
    ReadReport report;
    EXPECT_EQ(openLenexFile(entries, ReadMode::Entries, &report).clubs.size(), 150u);
    EXPECT_EQ(allowanceSentence(report), "Прочитано с поправками: 23 заявки со статусом DNS.");
    // The same file is read again in the other mode: the clubs stay 150, but the meet now counts
    // as results.
    Meet asResults = openLenexFile(entries, ReadMode::Results);
    EXPECT_EQ(asResults.clubs.size(), 150u);
    EXPECT_TRUE(isResultsMeet(asResults));
}

TEST(OpenLenexFile, FileOnDisk) {
    std::filesystem::path dir = testing::TempDir();
    // Both files are missing, but only the one with an accepted extension is reported as
    // unreadable. For the other, loadDocument checks the name with size 0 before it reports the
    // failed size query.
    EXPECT_EQ(sentenceOf([&] { openLenexFile(dir / "missing.lef", ReadMode::Auto); }),
              "Не удалось прочитать файл «missing.lef».");
    EXPECT_EQ(sentenceOf([&] { openLenexFile(dir / "missing.txt", ReadMode::Auto); }), kWrongName);
    // The expected text names windows-1251 where the reference has UTF-8, so the encoding named in
    // a loaded text need not be that of the returned string.
    EXPECT_EQ(loadLenexText(std::filesystem::path(LENEX_TESTDATA) / "intake/utf16le-bom.lef"),
              replaced(meetText(), "UTF-8", "windows-1251"));
}

// Hostile inputs and those the fuzzers once broke: each must end in a meet or a sentence. An input
// with a NAME.sentence beside it must end in exactly that sentence.
TEST(Regressions, ReplayedInputsEndInAMeetOrASentence) {
    std::filesystem::path root = std::filesystem::path(LENEX_TESTDATA) / "regressions";
    // Each name is a folder under regressions, paired with the function its files are fed to.
    const std::pair<const char*, std::function<void(const std::string&)>> targets[] = {
        {"intake", [](const std::string& bytes) { open("input.lxf", bytes); }},
        {"decode", [](const std::string& bytes) { decodeLenexBytes(bytes); }},
        {"read",  // as the fuzzer gives it: the first byte picks the mode
         [](const std::string& bytes) {
             const ReadMode modes[] = {ReadMode::Auto, ReadMode::Entries, ReadMode::Results};
             // A first byte of 4 gives 4 % 3 = 1, hence Entries, and the rest is the text. The
             // cast keeps bytes from 128 up from turning into a negative index.
             if (!bytes.empty()) readLenex(bytes.substr(1), modes[static_cast<unsigned char>(bytes[0]) % 3]);
         }},
    };
    int replayed = 0;
    for (const auto& [target, run] : targets) {
        // A missing folder is skipped without a failure; the count at the end catches the case
        // where all of them are gone.
        if (!std::filesystem::exists(root / target)) continue;
        for (const auto& file : std::filesystem::directory_iterator(root / target)) {
            // These hold the expected sentences and are not inputs themselves.
            if (file.path().extension() == ".sentence") continue;
            SCOPED_TRACE(file.path().string());
            std::filesystem::path expectedPath = file.path().string() + ".sentence";
            std::optional<std::string> expected;
            if (std::filesystem::exists(expectedPath)) {
                expected = readBytes(expectedPath.string());
                while (!expected->empty() && expected->back() == '\n') expected->pop_back();
            }
            // Counted before the run, so that inputs ending in an exception count as well.
            ++replayed;
            try {
                run(readBytes(file.path().string()));
                // Reached only when run returned. The message is evaluated only on failure, when
                // expected holds a value, so dereferencing it is valid.
                EXPECT_FALSE(expected) << "ended in a meet, not in: " << *expected;
            } catch (const LenexError& e) {
                // Without a sentence file any LenexError will do, whatever its wording.
                if (expected) {
                    EXPECT_EQ(e.what(), *expected);
                }
            }
        }
    }
    EXPECT_GT(replayed, 0) << "nothing replayed from " << root;
}

}  // namespace
}  // namespace lenex
