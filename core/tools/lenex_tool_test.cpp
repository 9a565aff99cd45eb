// Runs the built `lenex` program and checks what it prints, its exit codes and its files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "lenex/zip.hpp"

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the tool
// inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = LENEX_FIXTURES;

// The code stays -1 when the program could not be started or was ended by a signal, so no expected
// exit code matches it.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps archive bytes intact. A file that cannot be opened yields an empty string,
// which the caller has to notice.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The temporary stream closes at the end of the statement, so the file is complete before the tool
// is run on it.
void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A fresh directory for one test, removed with it.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp writes the chosen name over the X's, so it needs a string it can change.
        std::string pattern = (fs::temp_directory_path() / "lenex-tool-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~ScratchDir() {
        // The error_code overload keeps the destructor from throwing when something cannot be
        // removed.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Runs `lenex` with `args`, its standard output and error caught in files of `dir`.
Outcome lenex(const std::vector<std::string>& args, const fs::path& dir) {
    // Both files are removed before returning, so tests that list the folder do not find them.
    // Since the names are fixed, runs sharing a folder must follow one another.
    fs::path outFile = dir / ".stdout", errFile = dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are the child's standard output and standard error.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{LENEX_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to strings inside `all`, which must not change from here until the
    // program has been started.
    for (std::string& a : all) argv.push_back(a.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, LENEX_TOOL, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // The output files are complete only once the child has ended, so the wait must come
        // before they are read.
        waitpid(pid, &status, 0);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readAll(outFile);
    run.err = readAll(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return run;
}

std::string fixture(const std::string& name) { return (kFixtures / name).string(); }

// The one document inside an .lxf archive.
std::string innerDocument(const std::string& archive) {
    auto entries = lenex::zip::extractEntries(archive, [](const lenex::zip::EntryInfo&) { return true; });
    // ASSERT cannot be used in a function that returns a value, so the test goes on and the next
    // line must cope with an empty list.
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? std::string() : entries.front().second;
}

// The document from its root element on, without the CLUBS element of its meet.
std::string withoutClubs(const std::string& document) {
    // Drops whatever precedes the root, such as the XML declaration. The text must contain a root
    // element, or substr throws.
    std::string text = document.substr(document.find("<LENEX"));
    std::size_t start = text.find("<CLUBS>");
    if (start == std::string::npos) return text;
    std::size_t end = text.find("</CLUBS>", start);
    // The 8 is the length of "</CLUBS>", so the closing tag goes too. Only the first CLUBS element
    // is removed.
    return text.erase(start, end + 8 - start);
}

// Matches the opening of the tool's usage text, so a change there must be repeated here.
const char* kUsageStart = "Использование:\n  lenex read";

// A fixture read in one mode, with the exact line `check` must print and the number of clubs
// `read` must return.
struct ReadCase {
    const char* file;
    const char* mode;
    const char* summary;
    std::size_t clubs;
};

TEST(LenexTool, ReadsAndChecksFixtures) {
    // The mode decides what is kept: example-results.lxf has 3088 results in results mode and none
    // in entries mode, with the same 150 clubs and 865 athletes. Reading the entries fixture in
    // results mode likewise drops its entries without an error.
    const ReadCase cases[] = {
        {"mytishchi-invite.lxf", "auto",
         "сессий: 1, дистанций: 33, клубов: 0, спортсменов: 0, заявок: 0, результатов: 0", 0},
        {"example-results.lxf", "results",
         "сессий: 14, дистанций: 142, клубов: 150, спортсменов: 865, заявок: 0, результатов: 3088", 150},
        {"example-results.lxf", "entries",
         "сессий: 14, дистанций: 142, клубов: 150, спортсменов: 865, заявок: 0, результатов: 0", 150},
        {"example-entries.lxf", "results",
         "сессий: 14, дистанций: 142, клубов: 150, спортсменов: 865, заявок: 0, результатов: 0", 150},
    };
    ScratchDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.mode);
        Outcome check = lenex({"check", "--mode", c.mode, fixture(c.file)}, dir.path());
        EXPECT_EQ(check.code, 0);
        EXPECT_EQ(check.out, std::string(c.summary) + "\n");
        // Empty standard error also means that nothing in the fixture had to be corrected while
        // reading.
        EXPECT_EQ(check.err, "");

        Outcome read = lenex({"read", "--mode", c.mode, fixture(c.file)}, dir.path());
        EXPECT_EQ(read.code, 0);
        EXPECT_EQ(read.err, "");
        // Checked first because parse would throw on anything that is not JSON, such as a message.
        ASSERT_TRUE(nlohmann::json::accept(read.out));
        nlohmann::json meet = nlohmann::json::parse(read.out);
        EXPECT_EQ(meet["clubs"].size(), c.clubs);
        // The source document is left out of the printed JSON, which is why `write` has its own
        // --source option.
        EXPECT_FALSE(meet.contains("sourceXml"));
    }
}

TEST(LenexTool, DefaultModeIsAuto) {
    ScratchDir dir;
    Outcome run = lenex({"check", fixture("example-results.lxf")}, dir.path());
    EXPECT_EQ(run.code, 0);
    // The same count as in explicit results mode, so auto has recognised a file of results.
    EXPECT_NE(run.out.find("результатов: 3088"), std::string::npos) << run.out;
}

TEST(LenexTool, RefusalIsOneSentenceOnStandardError) {
    struct Case {
        std::vector<std::string> args;
        const char* sentence;
    };
    ScratchDir dir;
    // The file exists, so the refusal expected for it concerns the extension and not a failed
    // read.
    writeAll(dir / "notes.txt", "text");
    const Case cases[] = {
        {{"check", fixture("example-records.lxf")}, "В LENEX отсутствует раздел MEETS/MEET."},
        {{"read", fixture("example-records.lxf")}, "В LENEX отсутствует раздел MEETS/MEET."},
        {{"read", "--mode", "entries", fixture("mytishchi-entries.lxf")},
         "Неизвестный статус заявки: DNS (Бесхлебнов Роман)."},
        {{"check", "--mode", "results", fixture("mytishchi-results.lxf")},
         "Некорректный LENEX: спортсмен Плешивдев Никита — отсутствует дата рождения."},
        {{"read", (dir / "notes.txt").string()}, "Выберите файл .lef, .xml или .lxf."},
        {{"read", (dir / "missing.lef").string()}, "Не удалось прочитать файл «missing.lef»."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome run = lenex(c.args, dir.path());
        // Code 1 marks a refused file, as opposed to 2 for wrong arguments.
        EXPECT_EQ(run.code, 1);
        // The comparison is exact, so usage text or a second message would fail the test.
        EXPECT_EQ(run.err, std::string(c.sentence) + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST(LenexTool, WrongArgumentsGiveUsage) {
    const std::string file = fixture("mytishchi-invite.lxf");
    // The bare names meet.json and out.lxf need not exist: each of these calls must be refused
    // from its arguments alone, before a file is opened.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"read"},
        {"check", "--mode"},
        {"read", "--mode", "bogus", file},
        {"read", file, file},
        {"check", "--verbose", file},
        {"write", "meet.json"},
        {"write", "-o", "out.lxf"},
        {"write", "meet.json", "-o", "out.txt"},
        {"write", "meet.json", "-o"},
    };
    ScratchDir dir;
    for (const auto& args : cases) {
        // The joined arguments identify the failing case; the first case has none and leaves an
        // empty trace.
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        Outcome run = lenex(args, dir.path());
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("lenex: ")) << run.err;
        // The explanation comes first and the usage text after it, both on standard error.
        EXPECT_NE(run.err.find(kUsageStart), std::string::npos) << run.err;
    }
}

TEST(LenexTool, HelpPrintsUsage) {
    ScratchDir dir;
    Outcome run = lenex({"--help"}, dir.path());
    EXPECT_EQ(run.code, 0);
    // Requested help is normal output, so it goes to standard output with code 0, unlike the usage
    // text after an error.
    EXPECT_TRUE(run.out.starts_with(kUsageStart)) << run.out;
    EXPECT_EQ(run.err, "");
}

// The invitation's meet with one club of two athletes, entered in events that admit their ages.
nlohmann::json invitationWithClub(const fs::path& dir) {
    // Starting from the tool's own JSON gives a complete meet in which only the clubs need
    // replacing.
    Outcome read = lenex({"read", fixture("mytishchi-invite.lxf")}, dir);
    EXPECT_EQ(read.code, 0) << read.err;
    nlohmann::json meet = nlohmann::json::parse(read.out);
    // Events 1060 (girls) and 1062 (boys) have one-year groups 8..13; the ages count to 2026-12-31.
    meet["clubs"] = nlohmann::json::parse(R"([{
        "id": "new-club", "name": "Дельфин", "city": "Москва", "nation": "RUS",
        "athletes": [
            {"id": "a1", "firstName": "Анна", "lastName": "Иванова", "birthDate": "2014-03-05",
             "gender": "F", "entries": [{"eventId": "1060", "entryTime": "00:00:40.12"}]},
            {"id": "a2", "firstName": "Пётр", "lastName": "Сидоров", "birthDate": "2016-07-01",
             "gender": "M", "entries": [{"eventId": "1062", "entryTime": "NT"}]}
        ]}])");
    // By the end of 2026 the girl born in 2014 is 12 and the boy born in 2016 is 10, so both fall
    // within the groups 8 to 13.
    return meet;
}

TEST(LenexTool, WriteRoundTripAddsClubAndKeepsTheRest) {
    ScratchDir dir;
    // The scratch folder also receives the output, so all that the test writes disappears with it.
    writeAll(dir / "meet.json", invitationWithClub(dir.path()).dump());
    const std::string out = (dir / "out.lxf").string();
    Outcome write = lenex(
        {"write", "--source", fixture("mytishchi-invite.lxf"), (dir / "meet.json").string(), "-o", out}, dir.path());
    ASSERT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(write.out, "");
    EXPECT_EQ(write.err, "");

    Outcome read = lenex({"read", out}, dir.path());
    ASSERT_EQ(read.code, 0) << read.err;
    nlohmann::json meet = nlohmann::json::parse(read.out);
    // Stops here on a wrong count, because the elements are indexed below.
    ASSERT_EQ(meet["clubs"].size(), 1u);
    const nlohmann::json& club = meet["clubs"][0];
    EXPECT_EQ(club["name"], "Дельфин");
    EXPECT_EQ(club["city"], "Москва");
    ASSERT_EQ(club["athletes"].size(), 2u);
    const nlohmann::json& anna = club["athletes"][0];
    EXPECT_EQ(anna["lastName"], "Иванова");
    EXPECT_EQ(anna["birthDate"], "2014-03-05");
    ASSERT_EQ(anna["entries"].size(), 1u);
    EXPECT_EQ(anna["entries"][0]["eventId"], "1060");
    // Written as "00:00:40.12" in the JSON; it comes back without the hours.
    EXPECT_EQ(anna["entries"][0]["entryTime"], "00:40.12");
    // The JSON named no age group, so this one was found from the athlete's age and the event.
    EXPECT_EQ(anna["entries"][0]["ageGroupId"], "1235");  // 12 years
    const nlohmann::json& petr = club["athletes"][1];
    EXPECT_EQ(petr["lastName"], "Сидоров");
    ASSERT_EQ(petr["entries"].size(), 1u);
    EXPECT_EQ(petr["entries"][0]["eventId"], "1062");
    EXPECT_EQ(petr["entries"][0]["entryTime"], "NT");
    EXPECT_EQ(petr["entries"][0]["ageGroupId"], "2648");  // 10 years

    Outcome check = lenex({"check", out}, dir.path());
    // The invitation alone has 33 events and no clubs; only the clubs, athletes and entries have
    // changed.
    EXPECT_EQ(check.out, "сессий: 1, дистанций: 33, клубов: 1, спортсменов: 2, заявок: 2, результатов: 0\n");

    std::string written = innerDocument(readAll(out));
    // Shows that the clubs really reached the document, since the comparison below removes them.
    EXPECT_NE(written.find("<CLUBS>"), std::string::npos);
    // Apart from CLUBS, the text from the root element on must match the source exactly, so even a
    // change in spacing or attribute order would fail.
    EXPECT_EQ(withoutClubs(written), withoutClubs(innerDocument(readAll(fixture("mytishchi-invite.lxf")))));
}

TEST(LenexTool, RelayTeamsWrittenAreReadBack) {
    ScratchDir dir;
    nlohmann::json meet = invitationWithClub(dir.path());
    // A reference into `meet`, so the changes below end up in the file that is written.
    nlohmann::json& club = meet["clubs"][0];
    // Two more athletes bring the club to the four a relay needs. They have no entries of their
    // own.
    for (const char* id : {"a3", "a4"})
        club["athletes"].push_back({{"id", id},
                                    {"firstName", "Имя"},
                                    {"lastName", std::string("Фамилия-") + id},
                                    {"birthDate", "2013-01-01"},
                                    {"gender", "M"},
                                    {"entries", nlohmann::json::array()}});
    // Event 4018: 4 × 50 m breaststroke, mixed.
    club["relays"] = nlohmann::json::parse(R"([{
        "number": 1, "gender": "X", "name": "Дельфин-1", "ageMin": -1, "ageMax": -1, "ageTotalMin": -1,
        "ageTotalMax": -1,
        "entries": [{"eventId": "4018", "entryTime": "2:40.5", "positions": [
            {"number": 2, "athleteId": "a2"}, {"number": 1, "athleteId": "a1"}, {"number": 3, "athleteId": "a3"},
            {"number": 4, "athleteId": "a4"}]}]}])");
    writeAll(dir / "meet.json", meet.dump());
    // The .lef extension selects a plain document, where the round trip above used an archive.
    const std::string out = (dir / "out.lef").string();
    Outcome write = lenex(
        {"write", "--source", fixture("mytishchi-invite.lxf"), (dir / "meet.json").string(), "-o", out}, dir.path());
    ASSERT_EQ(write.code, 0) << write.err;

    Outcome read = lenex({"read", out}, dir.path());
    ASSERT_EQ(read.code, 0) << read.err;
    const nlohmann::json back = nlohmann::json::parse(read.out)["clubs"][0];
    // The athletes may have other ids after the round trip, so the relay is checked against the
    // ids read back, taken in the club's order a1 to a4.
    std::vector<std::string> ids;
    for (const nlohmann::json& athlete : back["athletes"]) ids.push_back(athlete["id"]);
    ASSERT_EQ(ids.size(), 4u);
    // Starts from the relay as written and changes only what reading normalises, so the name,
    // number and age limits must return unaltered.
    nlohmann::json expected = club["relays"];
    // "2:40.5" gains its leading zero and its second decimal.
    expected[0]["entries"][0]["entryTime"] = "02:40.50";
    expected[0]["entries"][0]["positions"] = {{{"number", 1}, {"athleteId", ids[0]}},
                                              {{"number", 2}, {"athleteId", ids[1]}},
                                              {{"number", 3}, {"athleteId", ids[2]}},
                                              {{"number", 4}, {"athleteId", ids[3]}}};
    // Compares the whole array, so a missing, extra or altered field fails.
    EXPECT_EQ(back["relays"], expected);
}

TEST(LenexTool, FailedWriteLeavesNoFile) {
    // The two cases take the archive path and the plain document path of the same command.
    struct Case {
        const char* what;
        std::string out;
        const char* sentence;
    };
    ScratchDir dir;
    nlohmann::json meet = invitationWithClub(dir.path());
    // A single space makes the name blank though not empty. The JSON is still valid, so the
    // failure comes after reading.
    meet["clubs"][0]["name"] = " ";  // refused by the writer
    writeAll(dir / "meet.json", meet.dump());
    const Case cases[] = {
        {"archive", (dir / "out.lxf").string(), "У клуба не заполнено название."},
        {"document", (dir / "out.lef").string(), "У клуба не заполнено название."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome run =
            lenex({"write", "--source", fixture("mytishchi-invite.lxf"), (dir / "meet.json").string(), "-o", c.out},
                  dir.path());
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, std::string(c.sentence) + "\n");
        EXPECT_EQ(run.out, "");
    }
    // Listing the folder instead of testing for the two outputs would also reveal a leftover
    // temporary file. The captured output is already gone, so only meet.json may remain.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"meet.json"});
}

TEST(LenexTool, WriteIntoMissingFolderFails) {
    ScratchDir dir;
    writeAll(dir / "meet.json", invitationWithClub(dir.path()).dump());
    // The meet itself is valid, as the round-trip test shows, so only the missing folder can make
    // this fail.
    Outcome run = lenex({"write", "--source", fixture("mytishchi-invite.lxf"), (dir / "meet.json").string(), "-o",
                         (dir / "absent" / "out.lxf").string()},
                        dir.path());
    EXPECT_EQ(run.code, 1);
    // The sentence gives the name alone, without the folder that is missing.
    EXPECT_EQ(run.err, "Не удалось записать файл «out.lxf».\n");
    // The tool must not create folders on the way to its output.
    EXPECT_FALSE(fs::exists(dir / "absent"));
}

// MEET.json is read as the documents are: a regular file within the document limit.
TEST(LenexTool, WriteRefusesJsonThatIsNoFileOrTooLarge) {
    ScratchDir dir;
    // Nobody writes to this FIFO, so a tool that opened it in blocking mode would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    {
        // The inner block closes the stream, so the file has its full size before the tool reads
        // it.
        std::ofstream big(dir / "big.json", std::ios::binary);
        // Seeking to 50 MiB and writing one byte makes a file of 52,428,801 bytes, one above 50
        // MiB, without writing the rest.
        big.seekp(50 * 1024 * 1024);
        big << ' ';
    }
    struct Case {
        std::string file;
        std::string sentence;
    };
    // /dev/zero never ends, so it has to be refused for its kind and not for its size. A directory
    // can be opened for reading on POSIX, so it too must be caught by the check for a regular
    // file.
    const Case cases[] = {
        {"/dev/zero", "Не удалось прочитать файл «zero»."},
        {(dir / "pipe.json").string(), "Не удалось прочитать файл «pipe.json»."},
        {dir.path().string(), "Не удалось прочитать файл «" + dir.path().filename().string() + "»."},
        {(dir / "big.json").string(), "Файл «big.json» слишком большой (максимум 50 МБ)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Outcome run = lenex({"write", c.file, "-o", (dir / "out.lef").string()}, dir.path());
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err, c.sentence + "\n");
        // The input is refused before writing starts, so no output may appear.
        EXPECT_FALSE(fs::exists(dir / "out.lef"));
    }
}

TEST(LenexTool, WriteKeepsPermissionsTakesLongNamesAndClearsLeftovers) {
    ScratchDir dir;
    writeAll(dir / "meet.json", invitationWithClub(dir.path()).dump());
    const std::vector<std::string> source = {"write", "--source", fixture("mytishchi-invite.lxf"),
                                             (dir / "meet.json").string(), "-o"};
    // Copies the shared arguments for each call and appends the output path as the value of -o.
    auto write = [&](const fs::path& out) {
        std::vector<std::string> args = source;
        args.push_back(out.string());
        return lenex(args, dir.path());
    };

    // A name as long as the file system allows.
    const fs::path longName = dir / (std::string(251, 'z') + ".lef");
    Outcome run = write(longName);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(fs::exists(longName));

    // A replaced file keeps its permissions.
    const fs::path kept = dir / "kept.lxf";
    writeAll(kept, "old");
    // Owner-only access differs from the 0644 a new file gets under the common mask 022, so
    // permissions taken from the mask would show.
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    run = write(kept);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Confirms that the content was replaced, since an untouched file would pass the permission
    // check as well.
    EXPECT_NE(readAll(kept), "old");

    // What a killed write left is removed; the file of a write still running is not.
    writeAll(dir / ".lenex-Ab12Cd.tmp", "left");
    writeAll(dir / ".lenex-Ef34Gh.tmp", "running");
    // Seven characters stand where a temporary name has six, so this file is not the tool's to
    // delete.
    writeAll(dir / ".lenex-notours.tmp", "other");
    // The lock belongs to this open descriptor and lasts until it is closed, so the tool, as
    // another process, meets it as it would meet a write in progress. Reading access is enough for
    // flock.
    int running = ::open((dir / ".lenex-Ef34Gh.tmp").c_str(), O_RDONLY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    run = write(dir / "out.lef");
    ::close(running);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_FALSE(fs::exists(dir / ".lenex-Ab12Cd.tmp"));
    EXPECT_TRUE(fs::exists(dir / ".lenex-Ef34Gh.tmp"));
    EXPECT_TRUE(fs::exists(dir / ".lenex-notours.tmp"));
    // Apart from the two files meant to stay, no name with the prefix may remain, which also
    // covers the temporary files of the three writes made here.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".lenex-") &&
                     e.path().filename() != ".lenex-Ef34Gh.tmp" && e.path().filename() != ".lenex-notours.tmp")
            << e.path();
}

}  // namespace
