/*
 * Tests the commands against real files in temporary folders, from the smallest name rules up to
 * whole saves. Most name and argument rules are tables of inputs with the expected result, while
 * the file tests compare what is left on disk afterwards. Whole saves run on a queue that the test
 * empties itself, with a scripted dialog in place of a real one, and this shows on which thread an
 * answer came and what the user was asked. Some tests depend on the platform, since the system's
 * messages, links and special files differ.
 */
#include "host/commands.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/testing.hpp"

namespace kvilta {
namespace {

using testing::TempDir;

// Turns an answer into text to compare. A success becomes a text that shows its value, so a test
// that expected a failure prints what it got.
std::string failure_of(const Answer& answer) {
    const auto* failure = std::get_if<Failure>(&answer);
    return failure ? failure->text : "(no failure: " + std::get<Json>(answer).dump() + ")";
}

using testing::write_file;

// A file of `size` bytes that takes no disk space.
void sparse_file(const std::filesystem::path& path, std::uintmax_t size) {
    // The file must exist before it can be resized, and growing it leaves a hole that reads as
    // zeros.
    write_file(path, "");
    std::filesystem::resize_file(path, size);
}

// Most of the named files exist, so null must come from the name and not from a read that found
// nothing. A Failure would not do either: the page has to tell "nothing to open" from "could not
// open".
TEST(LaunchFile, AnswersNullUnlessTheFirstArgumentNamesLxfOrLef) {
    TempDir dir;
    write_file(dir / ".lxf", "x");
    write_file(dir / "entries.xml", "x");
    write_file(dir / "entries.zip", "x");
    write_file(dir / "entries", "x");
    std::filesystem::create_directory(dir / "box.lxf");
    write_file(dir / "box.lxf" / "inner", "x");
#ifndef _WIN32  // a name that is not UTF-8 exists only here
    // The literal is split after \xff because a hex escape takes in every hex digit that follows,
    // and "f" is one.
    write_file(dir /
                   "bad.l\xff"
                   "f",
               "x");
#endif
    // The last case names a .lef file that does not exist. Had the second argument been read, the
    // answer would be a failure and not null.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {testing::text(dir / ".lxf")},
        {".."},
        {testing::text(dir / "..")},
        {"--help"},
        {testing::text(dir / "entries.xml")},
        {testing::text(dir / "entries.zip")},
        {testing::text(dir / "entries")},
        {testing::text(dir / "box.lxf" / "inner")},  // the folder's extension does not count
#ifndef _WIN32
        {testing::text(dir / "bad.l\xff"
                             "f")},  // an extension that is not text
#endif
        {"--help", testing::text(dir / "entries.lef")},  // only the first argument is read
    };
    for (const auto& arguments : cases) {
        const Answer answer = launch_file(arguments);
        // Checked first, since getting the Json out of a Failure would throw.
        ASSERT_TRUE(std::holds_alternative<Json>(answer)) << failure_of(answer);
        EXPECT_TRUE(std::get<Json>(answer).is_null()) << (arguments.empty() ? "(none)" : arguments[0]);
    }
}

// The names all pass the extension check, so the refusals come from the read. Both limits are
// passed by a single byte, and "big.LEF" shows that the limit is chosen without regard to case.
TEST(LaunchFile, RefusesFoldersMissingFilesAndFilesOverTheLimit) {
    TempDir dir;
    std::filesystem::create_directory(dir / "x.lef");
    sparse_file(dir / "big.lxf", kLaunchArchiveLimit + 1);
    sparse_file(dir / "big.LEF", kLaunchDocumentLimit + 1);
    // "x.lef/" still counts as "x.lef", because trailing separators are dropped before the name is
    // taken. Even the missing file gets the fixed text and not a system message.
    for (const std::string name : {"x.lef", "x.lef/", "missing.lxf", "big.lxf", "big.LEF"})
        EXPECT_EQ(failure_of(launch_file(std::vector{testing::text(dir.path() / name)})), kCheckFileText) << name;
}

// The counterpart of the refusals one byte higher: a file of exactly the limit is accepted, and so
// is an empty one.
TEST(LaunchFile, HandsOverFilesOfExactlyTheLimit) {
    TempDir dir;
    const struct {
        std::string name;
        std::uint64_t size;
    } cases[] = {{"Кубок.LXF", kLaunchArchiveLimit}, {"entries.Lef", kLaunchDocumentLimit}, {"tiny.lxf", 0}};
    for (const auto& c : cases) {
        sparse_file(dir / c.name, c.size);
        const Answer answer = launch_file(std::vector{testing::text(dir / c.name)});
        ASSERT_TRUE(std::holds_alternative<Json>(answer)) << failure_of(answer);
        const Json& pair = std::get<Json>(answer);
        ASSERT_EQ(pair.size(), 2u);
        // The name keeps its case, although the extension was lowered for the comparison.
        EXPECT_EQ(pair[0], c.name);
        ASSERT_TRUE(pair[1].is_binary());
        EXPECT_EQ(pair[1].get_binary().size(), c.size);
    }
}

#ifndef _WIN32
TEST(LaunchFile, GivesTheBytesAndANameWithReplacementCharacters) {
    TempDir dir;
    // The length is given because the text holds a NUL, at which a plain literal would end. The CR
    // and LF at the end would show any translation of line ends.
    const std::string bytes("PK\x03\x04\x00\xff\r\n", 8);
    write_file(dir / "Кубок\xff\xfe.lxf", bytes);
    const Answer answer = launch_file(std::vector{testing::text(dir / "Кубок\xff\xfe.lxf")});
    ASSERT_TRUE(std::holds_alternative<Json>(answer)) << failure_of(answer);
    const Json& pair = std::get<Json>(answer);
    // Each of the two stray bytes becomes one U+FFFD in the name, while the file is still opened
    // by its original bytes.
    EXPECT_EQ(pair[0], "Кубок\uFFFD\uFFFD.lxf");
    EXPECT_EQ(std::string(pair[1].get_binary().begin(), pair[1].get_binary().end()), bytes);
}

TEST(LaunchFile, ReportsAReadFailureWithTheSystemsMessage) {
    TempDir dir;
    // A regular file whose reading fails: this process's memory at address 0.
    std::filesystem::create_symlink("/proc/self/mem", dir / "memory.lxf");
    // The link supplies the .lxf name and passes as a regular file, so the failure comes from the
    // read itself and is reported with its code.
    EXPECT_EQ(failure_of(launch_file(std::vector{testing::text(dir / "memory.lxf")})),
              "Ошибка ввода/вывода (os error 5)");
}

// Files under /proc say they are empty; what they hold is read, never past the limit.
TEST(LaunchFile, ReadsAtMostTheLimitWhateverTheRecordedSize) {
    TempDir dir;
    // The recorded size gives no warning here, so the limit has to be kept while the bytes come
    // in.
    std::filesystem::create_symlink("/proc/self/pagemap", dir / "pagemap.lxf");  // gigabytes
    EXPECT_EQ(failure_of(launch_file(std::vector{testing::text(dir / "pagemap.lxf")})), kCheckFileText);
    std::filesystem::create_symlink("/proc/self/cmdline", dir / "cmdline.lef");
    const Answer answer = launch_file(std::vector{testing::text(dir / "cmdline.lef")});
    ASSERT_TRUE(std::holds_alternative<Json>(answer)) << failure_of(answer);
    // Its recorded size is zero as well, yet the whole content must come back. A read that trusted
    // the size would return nothing.
    EXPECT_EQ(std::get<Json>(answer)[1].get_binary().size(), testing::read_file("/proc/self/cmdline").size());
}

TEST(LaunchFile, RefusesSpecialFilesWithoutWaitingOnThem) {
    TempDir dir;
    // Nothing writes to this pipe, so a plain open for reading would block and the test would hang
    // instead of failing.
    ASSERT_EQ(::mkfifo((dir / "pipe.lef").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "pipe.lef", dir / "link.lxf");
    std::filesystem::create_symlink("/dev/zero", dir / "zero.lef");
    // /dev/zero has no end. Like the pipe, and the link that leads to the pipe, it is refused for
    // its type whatever its extension says.
    for (const std::string name : {"pipe.lef", "link.lxf", "zero.lef"})
        EXPECT_EQ(failure_of(launch_file(std::vector{testing::text(dir / name)})), kCheckFileText) << name;
}

#endif

// The texts are compared whole, with the number at the end. The same number can mean different
// things on the two systems: 112 is a full disk in the Windows table and EHOSTDOWN in the other.
TEST(OsErrorText, GivesTheSystemsMessageInRussianWithTheCode) {
#ifdef _WIN32
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {112, "Недостаточно места на диске. (os error 112)"},
        {5, "Отказано в доступе. (os error 5)"},
        {32, "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом. (os error 32)"},
        {3, "Системе не удается найти указанный путь. (os error 3)"},
    };
    for (const auto& c : cases) EXPECT_EQ(os_error_text(c.code), c.text);
#else
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {ENOSPC, "На устройстве не осталось свободного места (os error 28)"},
        {EACCES, "Отказано в доступе (os error 13)"},
        {EROFS, "Файловая система доступна только для чтения (os error 30)"},
        {ENOENT, "Нет такого файла или каталога (os error 2)"},
        {EDQUOT, "Превышена дисковая квота (os error 122)"},
    };
    for (const auto& c : cases) EXPECT_EQ(os_error_text(c.code), c.text);
    // For this code the expected message is the one the system category gives.
    EXPECT_EQ(os_error_text(EHOSTDOWN), std::system_category().message(EHOSTDOWN) + " (os error 112)");
#endif
}

#ifdef _WIN32
TEST(LaunchFile, SplitsPathsOnBothSeparators) {
    TempDir dir;
    write_file(dir / "Кубок.LXF", "PK");
    write_file(dir / ".lxf", "PK");
    std::string forward = testing::text(dir / "Кубок.LXF");
    // The same path with its separators turned round must lead to the same name.
    std::replace(forward.begin(), forward.end(), '\\', '/');
    for (const std::string& path : {testing::text(dir / "Кубок.LXF"), forward}) {
        const Answer answer = launch_file(std::vector{path});
        ASSERT_TRUE(std::holds_alternative<Json>(answer)) << failure_of(answer);
        EXPECT_EQ(std::get<Json>(answer)[0], "Кубок.LXF") << path;
    }
    // After the split the name is ".lxf", whose only dot comes first, so it has no extension.
    EXPECT_TRUE(std::get<Json>(launch_file(std::vector{testing::text(dir / ".lxf")})).is_null());
}
#endif

// The number of replacements depends on how far a sequence was well formed. "\xE2\x82" is the
// proper start of a three-byte character and gives one U+FFFD. In "\xED\xA0\x80" the second byte
// may not follow the first, so each of the three bytes is replaced alone.
TEST(TextLossy, ReplacesEachIllFormedPartOnce) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"Кубок.lxf", "Кубок.lxf"},
        {"\xF0\x9F\x8F\x8A", "\xF0\x9F\x8F\x8A"},
        {"a\xffz", "a\uFFFDz"},
        {"\x80\x80", "\uFFFD\uFFFD"},
        {"\xE2\x82", "\uFFFD"},  // cut short at the end
        {"\xE2\x82z", "\uFFFDz"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xD0", "\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_text_lossy(c.bytes), c.text) << c.text;
}

// Paths in either style are cut, whichever system the test runs on. The default depends on the
// kind, and it steps in when nothing usable is left: after a trailing separator, for a bare drive,
// and for "..".
TEST(SuggestedName, KeepsTheLastComponentOrFallsBackToTheDefault) {
    const struct {
        SaveKind kind;
        std::string filename, name;
    } cases[] = {
        {SaveKind::Archive, "Дельфин_заявка.lxf", "Дельфин_заявка.lxf"},
        {SaveKind::Archive, "C:\\Users\\Тренер\\Документы\\Дельфин_заявка.lxf", "Дельфин_заявка.lxf"},
        {SaveKind::Document, "/home/coach/entries/club.lef", "club.lef"},
        {SaveKind::Document, "mixed/path\\name.lef", "name.lef"},
        {SaveKind::Archive, "C:name.lxf", "name.lxf"},
        {SaveKind::Archive, "", "entries.lxf"},
        {SaveKind::Document, "", "entries.lef"},
        {SaveKind::Document, "folder/..", "entries.lef"},
        {SaveKind::Archive, "..", "entries.lxf"},
        {SaveKind::Archive, "C:", "entries.lxf"},
        {SaveKind::Archive, "C:\\", "entries.lxf"},
        {SaveKind::Document, "/", "entries.lef"},
        {SaveKind::Document, "folder/", "entries.lef"},
        {SaveKind::TeamCopy, "Команда_копия_2026-12-18.json.gz", "Команда_копия_2026-12-18.json.gz"},
        {SaveKind::TeamCopy, "", "team.json.gz"},
    };
    for (const auto& c : cases) EXPECT_EQ(suggested_name(c.kind, c.filename), c.name) << c.filename;
}

// The names are only computed and no file is touched. A dot in a folder's name must not be taken
// for an extension, which the "my.folder" rows check, and an extension that already fits keeps its
// letters' case.
TEST(FixExtension, FollowsTheRuleOfEachCommand) {
    const struct {
        SaveKind kind;
        std::string chosen, written;
    } cases[] = {
        {SaveKind::Document, "/t/entries", "/t/entries.lef"},
        {SaveKind::Document, "/t/entries.lef", "/t/entries.lef"},
        {SaveKind::Document, "/t/entries.xml", "/t/entries.xml"},
        {SaveKind::Document, "/t/entries.TXT", "/t/entries.TXT"},
        {SaveKind::Document, "/t/.entries", "/t/.entries.lef"},
        {SaveKind::Document, "/t/my.folder/entries", "/t/my.folder/entries.lef"},
        {SaveKind::Archive, "/t/entries", "/t/entries.lxf"},
        {SaveKind::Archive, "/t/entries.zip", "/t/entries.lxf"},
        {SaveKind::Archive, "/t/entries.xml", "/t/entries.lxf"},
        {SaveKind::Archive, "/t/entries.LXF", "/t/entries.LXF"},
        {SaveKind::Archive, "/t/entries.lXf", "/t/entries.lXf"},
        {SaveKind::Archive, "/t/cup.2024.zip", "/t/cup.2024.lxf"},
        {SaveKind::Archive, "/t/my.folder/entries", "/t/my.folder/entries.lxf"},
        {SaveKind::Archive, "/t/Кубок_заявка", "/t/Кубок_заявка.lxf"},
        {SaveKind::TeamCopy, "/t/team.json.gz", "/t/team.json.gz"},
        {SaveKind::TeamCopy, "/t/team.GZ", "/t/team.GZ"},
        {SaveKind::TeamCopy, "/t/team.json", "/t/team.json.gz"},
        {SaveKind::TeamCopy, "/t/team", "/t/team.json.gz"},
        {SaveKind::TeamCopy, "/t/team.lxf", "/t/team.lxf.json.gz"},
    };
    // The path goes through the UTF-8 conversion in both directions, so the row with Cyrillic
    // letters checks that too.
    for (const auto& c : cases)
        EXPECT_EQ(testing::text(fix_extension(c.kind, files::from_utf8(c.chosen))), c.written) << c.chosen;
}

TEST(WriteSave, WritesTheContentUnchangedAndReplacesAnExistingFile) {
    TempDir dir;
    const std::string text = "<?xml version=\"1.0\"?>\r\n<LENEX>Кубок</LENEX>\n";
    // Longer than the new content, so leftover bytes would show if the old file were written over
    // without being cut. The new text mixes CRLF and LF to show that line ends are kept.
    write_file(dir / "old.lef", std::string(4096, 'x'));
    EXPECT_EQ(write_save(dir / "old.lef", text), Answer(Json(true)));
    EXPECT_EQ(testing::read_file(dir / "old.lef"), text);
}

TEST(WriteSave, FailsWithTheSystemsMessage) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    const struct {
        std::filesystem::path target;
        std::string failure;
    } cases[] = {
#ifdef _WIN32
        {dir / "gone" / "entries.lef", "Системе не удается найти указанный путь. (os error 3)"},
        {dir / "folder", "Отказано в доступе. (os error 5)"},
#else
        // Permission bits do not stop root, so the targets fail in other ways.
        {dir / "gone" / "entries.lef", "Нет такого файла или каталога (os error 2)"},
        {dir / "folder", "Это каталог (os error 21)"},
        {dir / "pipe.lef", "Недопустимый аргумент (os error 22)"},  // not replaced, nor waited on
#endif
    };
#ifndef _WIN32
    // The table above holds only paths, so the pipe can be made after it. It must exist before the
    // loop starts.
    ASSERT_EQ(::mkfifo((dir / "pipe.lef").c_str(), 0600), 0);
#endif
    // These calls may replace, and such a call always gives an answer, so taking the value out of
    // the optional is allowed.
    for (const auto& c : cases)
        EXPECT_EQ(failure_of(*write_save(c.target, "x")), "Не удалось сохранить заявку: " + c.failure) << c.target;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(testing::text(entry.path().filename()));
    // The order in which a folder is listed is not specified, so the names are sorted to be
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
// A full disk, as the file-size limit makes it: writes fail after 64 KiB.
TEST(WriteSave, AFailedWriteLeavesThePreviousFileAndNoTemporaryOne) {
    TempDir dir;
    write_file(dir / "entries.lef", "<LENEX>earlier entries</LENEX>");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Without this, passing the limit would end the test process by a signal. Ignored, it lets the
    // write fail with an error that the code can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 65536;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 200000 bytes against a limit of 65536, so the write fails partway. The limit and the handler
    // are put back before the checks, so that they run under normal conditions.
    const Answer answer = *write_save(dir / "entries.lef", std::string(200000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(failure_of(answer), "Не удалось сохранить заявку: Файл слишком велик (os error 27)");
    EXPECT_EQ(testing::read_file(dir / "entries.lef"), "<LENEX>earlier entries</LENEX>");
    // The single name shows that the partly written file beside the target was removed.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"entries.lef"});
}

TEST(WriteSave, KeepsPermissionsAndWritesThroughALink) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    write_file(dir / "real" / "entries.lef", "old");
    std::filesystem::permissions(dir / "real" / "entries.lef", std::filesystem::perms(0640));
    // Both links are relative, so they must be resolved from the folder they stand in and not from
    // the process's current one.
    std::filesystem::create_symlink("real/entries.lef", dir / "link.lef");
    std::filesystem::create_symlink("real/new.lef", dir / "dangling.lef");

    EXPECT_EQ(write_save(dir / "link.lef", "new"), Answer(Json(true)));
    // The link is still a link: the new content went into the file it names, and the link was not
    // renamed over.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.lef"));
    EXPECT_EQ(testing::read_file(dir / "real" / "entries.lef"), "new");
    // The file was replaced by a new one, so the mode has to be carried over from the old.
    EXPECT_EQ(std::filesystem::status(dir / "real" / "entries.lef").permissions(), std::filesystem::perms(0640));

    // The file the link names does not exist yet, so it is created in "real" and the link starts
    // to work.
    EXPECT_EQ(write_save(dir / "dangling.lef", "made"), Answer(Json(true)));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.lef"));
    EXPECT_EQ(testing::read_file(dir / "real" / "new.lef"), "made");
    // No temporary file is left in the folder where the writing really took place.
    EXPECT_EQ(names_in(dir / "real"), (std::vector<std::string>{"entries.lef", "new.lef"}));
}

// Without leave to replace, a file found at the path is left as it is, whenever it came.
TEST(WriteSave, CreatesOnlyWhereNoFileIsUnlessAllowedToReplace) {
    TempDir dir;
    write_file(dir / "theirs.lef", "theirs");
    // Names a file that does not exist yet, so that a save without leave to replace can still
    // create it.
    std::filesystem::create_symlink("made.lef", dir / "dangling.lef");
    // nullopt, neither true nor a failure: it tells the caller to ask the user.
    EXPECT_EQ(write_save(dir / "theirs.lef", "new", false), std::nullopt);
    EXPECT_EQ(testing::read_file(dir / "theirs.lef"), "theirs");
    EXPECT_EQ(write_save(dir / "new.lef", "new", false), Answer(Json(true)));
    // The link itself does not count as a file in the way, because what matters is the name it
    // leads to, and nothing stands there.
    EXPECT_EQ(write_save(dir / "dangling.lef", "new", false), Answer(Json(true)));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dangling.lef", "made.lef", "new.lef", "theirs.lef"}));
    EXPECT_EQ(testing::read_file(dir / "made.lef"), "new");
}

#endif

// One row for each way the arguments can be wrong: absent, of the wrong type, not an object, not
// JSON at all. In the last row the bytes are an object that refers to a buffer, but the call
// brings none.
TEST(SaveArguments, AreCheckedBeforeAnyDialog) {
    const struct {
        SaveKind kind;
        std::string args, failure;
    } cases[] = {
        {SaveKind::Document, R"({"filename":"a.lef"})", "Не передан аргумент text."},
        {SaveKind::Document, R"({"text":5,"filename":"a.lef"})", "Неверный аргумент text."},
        {SaveKind::Document, R"({"text":[1,2],"filename":"a.lef"})", "Неверный аргумент text."},
        {SaveKind::Document, R"({"text":"x"})", "Не передан аргумент filename."},
        {SaveKind::Document, R"({"text":"x","filename":null})", "Неверный аргумент filename."},
        {SaveKind::Archive, R"({"filename":"a.lxf"})", "Не передан аргумент bytes."},
        {SaveKind::Archive, R"({"bytes":[80,75,256],"filename":"a.lxf"})", "Неверный аргумент bytes."},
        {SaveKind::Archive, R"({"bytes":[80,-1],"filename":"a.lxf"})", "Неверный аргумент bytes."},
        {SaveKind::Archive, R"({"bytes":[80,1.5],"filename":"a.lxf"})", "Неверный аргумент bytes."},
        {SaveKind::Archive, R"({"bytes":[80,"75"],"filename":"a.lxf"})", "Неверный аргумент bytes."},
        {SaveKind::Archive, R"({"bytes":"PK","filename":"a.lxf"})", "Неверный аргумент bytes."},
        {SaveKind::Archive, R"({"bytes":[80,75],"filename":7})", "Неверный аргумент filename."},
        {SaveKind::Archive, R"([80,75])", "Неверные аргументы команды."},
        {SaveKind::Archive, R"({"bytes":[80,75],)", "Неверные аргументы команды."},
        {SaveKind::Document, R"({"text":"x","filename":"a\u0000b.lef"})", "Неверный аргумент filename."},
        {SaveKind::Archive, R"({"bytes":{"$bytes":0},"filename":"a.lxf"})", "Неверный аргумент bytes."},  // no buffer
    };
    for (const auto& c : cases) {
        testing::QueuedTasks tasks;
        testing::ScriptedDialog dialog(tasks);
        std::optional<Answer> answer;
        save(c.kind, {c.args, {}}, dialog, tasks, [&](Answer a) { answer = std::move(a); });
        tasks.run_all();
        // Every refusal must still be answered, since a call without a reply would leave the page
        // waiting.
        ASSERT_TRUE(answer) << c.args;
        EXPECT_EQ(failure_of(*answer), c.failure) << c.args;
        // Bad arguments are found before the user is bothered.
        EXPECT_TRUE(dialog.shown.empty()) << c.args;
    }
}

// What one save left behind, copied out so that it outlives the queue and the dialog.
struct SaveRun {
    std::vector<platform::SaveDialogOptions> shown;
    std::optional<Answer> answer;
    testing::QueuedTasks::Where answered_on = testing::QueuedTasks::None;
};

// Runs a whole save to its end. Without a chosen path the dialog counts as cancelled; `replace` is
// the scripted answer to a question about replacing, and `asked` receives the paths that were
// asked about.
SaveRun run_save(SaveKind kind, platform::Payload args, std::optional<std::filesystem::path> chosen,
                 bool replace = false, std::vector<std::filesystem::path>* asked = nullptr) {
    testing::QueuedTasks tasks;
    testing::ScriptedDialog dialog(tasks);
    dialog.answer = std::move(chosen);
    dialog.replace = replace;
    SaveRun run;
    // The callback refers to a local variable, which is sound because run_all finishes the save
    // before this function returns.
    save(kind, std::move(args), dialog, tasks, [&](Answer a) {
        run.answer = std::move(a);
        run.answered_on = tasks.now;
    });
    tasks.run_all();
    run.shown = dialog.shown;
    if (asked) *asked = dialog.asked;
    return run;
}

// For calls that bring no buffers beside their JSON.
SaveRun run_save(SaveKind kind, const std::string& args, std::optional<std::filesystem::path> chosen) {
    return run_save(kind, platform::Payload{args, {}}, std::move(chosen));
}

// The scripted paths differ from what is written: "typed" becomes "typed.lef" and "typed.zip"
// becomes "typed.lxf". None of these exists beforehand, so no question about replacing comes in.
TEST(Save, ShowsTheDialogWritesTheFixedUpPathAndAnswersTrue) {
    TempDir dir;
    const SaveRun document =
        run_save(SaveKind::Document, R"({"text":"<LENEX/>\r\n","filename":"C:\\x\\Кубок.lef"})", dir / "typed");
    ASSERT_EQ(document.shown.size(), 1u);
    EXPECT_EQ(document.shown[0].title, "Квилта — сохранить заявку");
    // The page sent a Windows path, and the dialog gets its last component on every system.
    EXPECT_EQ(document.shown[0].suggested_name, "Кубок.lef");
    EXPECT_EQ(document.shown[0].filter_name, "Lenex");
    EXPECT_EQ(document.shown[0].filter_extension, "lef");
    EXPECT_EQ(document.answer, Answer(Json(true)));
    EXPECT_EQ(document.answered_on, testing::QueuedTasks::Main);
    // The escapes in the JSON became a real CR and LF, and they reach the file unchanged.
    EXPECT_EQ(testing::read_file(dir / "typed.lef"), "<LENEX/>\r\n");

    const SaveRun archive =
        run_save(SaveKind::Archive, R"({"bytes":[80,75,3,4,0,255],"filename":""})", dir / "typed.zip");
    ASSERT_EQ(archive.shown.size(), 1u);
    // An empty name from the page falls back to the archive's default.
    EXPECT_EQ(archive.shown[0].suggested_name, "entries.lxf");
    EXPECT_EQ(archive.shown[0].filter_name, "Lenex LXF");
    EXPECT_EQ(archive.shown[0].filter_extension, "lxf");
    EXPECT_EQ(archive.answer, Answer(Json(true)));
    EXPECT_EQ(testing::read_file(dir / "typed.lxf"), std::string("PK\x03\x04\x00\xff", 6));
    // The typed name is given up entirely, with no second file under it.
    EXPECT_FALSE(std::filesystem::exists(dir / "typed.zip"));
}

// The page's reply handle may only be released on the main thread.
TEST(Save, ReleasesTheReplyOnTheMainThread) {
    TempDir dir;
    const struct {
        std::string args;
        std::optional<std::filesystem::path> chosen;
    } cases[] = {
        {R"({"text":5})", dir / "a"},                          // refused arguments
        {R"({"text":"x","filename":"a.lef"})", std::nullopt},  // cancelled
        {R"({"text":"x","filename":"a.lef"})", dir / "a"},     // written
    };
    for (const auto& c : cases) {
        testing::QueuedTasks tasks;
        testing::ScriptedDialog dialog(tasks);
        dialog.answer = c.chosen;
        // Shared with the handle, because it is read after the handle is gone.
        auto released = std::make_shared<testing::QueuedTasks::Where>(testing::QueuedTasks::None);
        struct Handle {
            testing::QueuedTasks& tasks;
            std::shared_ptr<testing::QueuedTasks::Where> released;
            // Runs when the last copy of the reply is gone and notes which thread the queue was
            // acting as at that moment.
            ~Handle() { *released = tasks.now; }
        };
        // The temporary that is copied here also writes the flag when it ends, before any task has
        // run. The write that counts is the later one, by the shared handle.
        auto handle = std::make_shared<Handle>(Handle{tasks, released});
        save(SaveKind::Document, {c.args, {}}, dialog, tasks, [handle](Answer) {});
        // Gives up the test's own hold, so that the reply alone keeps the handle alive from here
        // on.
        handle.reset();
        tasks.run_all();
        EXPECT_EQ(*released, testing::QueuedTasks::Main) << c.args;
    }
}

// The file bears the suggested name, so it would be the first to suffer if a cancelled save wrote
// anything.
TEST(Save, CancelAnswersFalseAndLeavesTheFileAlone) {
    TempDir dir;
    write_file(dir / "entries.lxf", "old");
    const SaveRun run = run_save(SaveKind::Archive, R"({"bytes":[1],"filename":"entries.lxf"})", std::nullopt);
    EXPECT_EQ(run.answer, Answer(Json(false)));
    EXPECT_EQ(testing::read_file(dir / "entries.lxf"), "old");
}

TEST(Save, AWriteFailureIsTheAnswer) {
    TempDir dir;
    // The folder "gone" does not exist, so the dialog succeeds and the write is the step that
    // fails.
    const SaveRun run = run_save(SaveKind::Document, R"({"text":"x","filename":"a.lef"})", dir / "gone" / "a.lef");
#ifdef _WIN32
    EXPECT_EQ(failure_of(*run.answer),
              "Не удалось сохранить заявку: Системе не удается найти указанный путь. (os error 3)");
#else
    EXPECT_EQ(failure_of(*run.answer), "Не удалось сохранить заявку: Нет такого файла или каталога (os error 2)");
#endif
    // The write fails in the background, but its answer takes the same way back as a success.
    EXPECT_EQ(run.answered_on, testing::QueuedTasks::Main);
}

TEST(Save, TakesTheArchiveFromABufferBesideTheText) {
    TempDir dir;
    // The JSON holds a reference in place of the bytes: 0 stands for the first buffer that came
    // with the call. The content includes a NUL and 0xFF, neither of which may be lost.
    const SaveRun run = run_save(SaveKind::Archive,
                                 {R"({"bytes":{"$bytes":0},"filename":"x.lxf"})", {{80, 75, 0, 255}}}, dir / "x.lxf");
    EXPECT_EQ(run.answer, Answer(Json(true)));
    EXPECT_EQ(testing::read_file(dir / "x.lxf"), std::string("PK\x00\xff", 4));
}

// As the web edition's download does: a lone surrogate becomes U+FFFD.
TEST(Save, WritesALoneSurrogateAsTheReplacementCharacter) {
    TempDir dir;
    const SaveRun run =
        run_save(SaveKind::Document, R"({"text":"<a>\ud800</a>","filename":"\udc00.lef"})", dir / "x.lef");
    EXPECT_EQ(run.answer, Answer(Json(true)));
    ASSERT_EQ(run.shown.size(), 1u);
    EXPECT_EQ(run.shown[0].suggested_name, "\uFFFD.lef");
    EXPECT_EQ(testing::read_file(dir / "x.lef"), "<a>\uFFFD</a>");
}

// The dialog asked about the name the user typed; when the fix-up names another file that
// exists, the user is asked about that one.
TEST(Save, AsksBeforeReplacingTheFileTheFixUpNames) {
    const struct {
        SaveKind kind;
        std::string typed;  // in the dialog
        std::string existing;
        bool replace;
        std::string asked;  // empty: no question
        bool answer;
        std::string written;  // the file that holds "new" afterwards, if any
    } cases[] = {
        {SaveKind::Archive, "typed.zip", "typed.lxf", false, "typed.lxf", false, ""},
        {SaveKind::Archive, "typed.zip", "typed.lxf", true, "typed.lxf", true, "typed.lxf"},
        {SaveKind::Document, "plain", "plain.lef", false, "plain.lef", false, ""},
        {SaveKind::Document, "plain", "plain.lef", true, "plain.lef", true, "plain.lef"},
        {SaveKind::Archive, "typed.zip", "other.lxf", false, "", true, "typed.lxf"},
        {SaveKind::Archive, "typed.lxf", "typed.lxf", false, "", true, "typed.lxf"},  // the dialog asked
        {SaveKind::Document, "plain.xml", "plain.xml", false, "", true, "plain.xml"},
    };
    // When the typed name is already the final one, the question belongs to the dialog. `replace`
    // is false in those rows, so an extra question would be answered with no and the save would
    // not succeed.
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir / c.existing, "old");
        // The bytes 110, 101, 119 spell "new", so both kinds write the same content.
        const std::string args = c.kind == SaveKind::Archive ? R"({"bytes":[110,101,119],"filename":"a"})"
                                                             : R"({"text":"new","filename":"a"})";
        std::vector<std::filesystem::path> asked;
        const SaveRun run = run_save(c.kind, {args, {}}, dir / c.typed, c.replace, &asked);
        const std::string label = c.typed + " over " + c.existing + (c.replace ? ", yes" : ", no");
        EXPECT_EQ(run.answer, Answer(Json(c.answer))) << label;
        // The question names the fixed-up file, not the one the user typed.
        EXPECT_EQ(asked, c.asked.empty() ? std::vector<std::filesystem::path>{} : std::vector{dir / c.asked}) << label;
        // In the "other.lxf" row the file beside the target must keep its old content.
        EXPECT_EQ(testing::read_file(dir / c.existing), c.written == c.existing ? "new" : "old") << label;
        if (!c.written.empty()) {
            EXPECT_EQ(testing::read_file(dir / c.written), "new") << label;
        } else {
            // After a no, the folder is as it was: no new file and no temporary one.
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{c.existing}) << label;
        }
    }
}

// Another program makes the file the user chose after the dialog closed and before it is
// written: the user is asked about it, and it is replaced only on a yes.
TEST(Save, AsksAboutAFileThatAppearedAfterTheDialogClosed) {
    // Wraps the scripted dialog and adds the other program's write to its choice.
    class Raced final : public platform::SaveDialog {
    public:
        Raced(testing::ScriptedDialog& dialog, testing::QueuedTasks& tasks) : dialog_(dialog), tasks_(tasks) {}
        void choose(const platform::SaveDialogOptions& options,
                    std::function<void(std::optional<std::filesystem::path>)> done) override {
            dialog_.choose(options, std::move(done));
            // The moment matters. A file made earlier would be found when the dialog's answer is
            // handled, and would then count as one the dialog had asked about. Made now, it is met
            // first by a write that may only create.
            tasks_.on_main([path = *dialog_.answer] { write_file(path, "theirs"); });  // once the dialog has closed
        }
        // The question is passed on unchanged, so the scripted dialog records it and gives the
        // prepared answer.
        void confirm_replace(const std::filesystem::path& path, std::function<void(bool)> done) override {
            dialog_.confirm_replace(path, std::move(done));
        }

    private:
        testing::ScriptedDialog& dialog_;
        testing::QueuedTasks& tasks_;
    };
    for (const bool replace : {false, true}) {
        TempDir dir;
        testing::QueuedTasks tasks;
        testing::ScriptedDialog scripted(tasks);
        scripted.answer = dir / "entries.lxf";
        scripted.replace = replace;
        Raced dialog(scripted, tasks);
        std::optional<Answer> answer;
        save(SaveKind::Archive, {R"({"bytes":[110,101,119],"filename":"a"})", {}}, dialog, tasks,
             [&](Answer a) { answer = std::move(a); });
        tasks.run_all();
        // The answer follows the user's choice: false after a no, true after a yes.
        EXPECT_EQ(answer, Answer(Json(replace)));
        // Asked once in both rounds. After a yes the second write may replace, so the file is not
        // asked about again.
        EXPECT_EQ(scripted.asked, std::vector{dir / "entries.lxf"});
        // After a no the other program's content stays, although the user had picked this very
        // name in the dialog.
        EXPECT_EQ(testing::read_file(dir / "entries.lxf"), replace ? "new" : "theirs");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"entries.lxf"});
    }
}

}  // namespace
}  // namespace kvilta
