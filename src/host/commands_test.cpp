#include "host/commands.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/testing.hpp"

namespace kvilta {
namespace {

using testing::TempDir;

std::string failure_of(const Answer& answer) {
  const auto* failure = std::get_if<Failure>(&answer);
  return failure ? failure->text : "(no failure: " + std::get<Json>(answer).dump() + ")";
}

using testing::write_file;

// A file of `size` bytes that takes no disk space.
void sparse_file(const std::filesystem::path& path, std::uintmax_t size) {
  write_file(path, "");
  std::filesystem::resize_file(path, size);
}

TEST(LaunchFile, AnswersNullUnlessTheFirstArgumentNamesLxfOrLef) {
  TempDir dir;
  write_file(dir / ".lxf", "x");
  write_file(dir / "entries.xml", "x");
  write_file(dir / "entries.zip", "x");
  write_file(dir / "entries", "x");
  std::filesystem::create_directory(dir / "box.lxf");
  write_file(dir / "box.lxf" / "inner", "x");
  write_file(dir / "bad.l\xff" "f", "x");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {(dir / ".lxf").string()},
      {".."},
      {(dir / "..").string()},
      {"--help"},
      {(dir / "entries.xml").string()},
      {(dir / "entries.zip").string()},
      {(dir / "entries").string()},
      {(dir / "box.lxf" / "inner").string()},  // the folder's extension does not count
      {(dir / "bad.l\xff" "f").string()},        // an extension that is not text
      {"--help", (dir / "entries.lef").string()},  // only the first argument is read
  };
  for (const auto& arguments : cases) {
    const Answer answer = launch_file(arguments);
    ASSERT_TRUE(std::holds_alternative<Json>(answer)) << failure_of(answer);
    EXPECT_TRUE(std::get<Json>(answer).is_null()) << (arguments.empty() ? "(none)" : arguments[0]);
  }
}

TEST(LaunchFile, RefusesFoldersMissingFilesAndFilesOverTheLimit) {
  TempDir dir;
  std::filesystem::create_directory(dir / "x.lef");
  sparse_file(dir / "big.lxf", kLaunchArchiveLimit + 1);
  sparse_file(dir / "big.LEF", kLaunchDocumentLimit + 1);
  for (const std::string name : {"x.lef", "x.lef/", "missing.lxf", "big.lxf", "big.LEF"})
    EXPECT_EQ(failure_of(launch_file(std::vector{(dir.path() / name).string()})), kCheckFileText) << name;
}

TEST(LaunchFile, HandsOverFilesOfExactlyTheLimit) {
  TempDir dir;
  const struct {
    std::string name;
    std::uint64_t size;
  } cases[] = {{"Кубок.LXF", kLaunchArchiveLimit}, {"entries.Lef", kLaunchDocumentLimit}, {"tiny.lxf", 0}};
  for (const auto& c : cases) {
    sparse_file(dir / c.name, c.size);
    const Answer answer = launch_file(std::vector{(dir / c.name).string()});
    ASSERT_TRUE(std::holds_alternative<Json>(answer)) << failure_of(answer);
    const Json& pair = std::get<Json>(answer);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0], c.name);
    ASSERT_TRUE(pair[1].is_binary());
    EXPECT_EQ(pair[1].get_binary().size(), c.size);
  }
}

TEST(LaunchFile, GivesTheBytesAndANameWithReplacementCharacters) {
  TempDir dir;
  const std::string bytes("PK\x03\x04\x00\xff\r\n", 8);
  write_file(dir / "Кубок\xff\xfe.lxf", bytes);
  const Answer answer = launch_file(std::vector{(dir / "Кубок\xff\xfe.lxf").string()});
  ASSERT_TRUE(std::holds_alternative<Json>(answer)) << failure_of(answer);
  const Json& pair = std::get<Json>(answer);
  EXPECT_EQ(pair[0], "Кубок\uFFFD\uFFFD.lxf");
  EXPECT_EQ(std::string(pair[1].get_binary().begin(), pair[1].get_binary().end()), bytes);
}

TEST(LaunchFile, ReportsAReadFailureWithTheSystemsMessage) {
  TempDir dir;
  // A regular file whose reading fails: this process's memory at address 0.
  std::filesystem::create_symlink("/proc/self/mem", dir / "memory.lxf");
  EXPECT_EQ(failure_of(launch_file(std::vector{(dir / "memory.lxf").string()})),
            std::string(std::strerror(EIO)) + " (os error 5)");
}

TEST(TextLossy, ReplacesEachIllFormedPartOnce) {
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"Кубок.lxf", "Кубок.lxf"},
      {"\xF0\x9F\x8F\x8A", "\xF0\x9F\x8F\x8A"},
      {"a\xffz", "a\uFFFDz"},
      {"\x80\x80", "\uFFFD\uFFFD"},
      {"\xE2\x82", "\uFFFD"},                  // cut short at the end
      {"\xE2\x82z", "\uFFFDz"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xD0", "\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_text_lossy(c.bytes), c.text) << c.text;
}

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
  };
  for (const auto& c : cases) EXPECT_EQ(suggested_name(c.kind, c.filename), c.name) << c.filename;
}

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
  };
  for (const auto& c : cases) EXPECT_EQ(fix_extension(c.kind, c.chosen).string(), c.written) << c.chosen;
}

TEST(WriteSave, WritesTheContentUnchangedAndReplacesAnExistingFile) {
  TempDir dir;
  const std::string text = "<?xml version=\"1.0\"?>\r\n<LENEX>Кубок</LENEX>\n";
  write_file(dir / "old.lef", std::string(4096, 'x'));
  EXPECT_EQ(write_save(dir / "old.lef", text), Answer(Json(true)));
  EXPECT_EQ(testing::read_file(dir / "old.lef"), text);
}

TEST(WriteSave, FailsWithTheSystemsMessage) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  // Permission bits do not stop root, so the targets fail in other ways.
  const struct {
    std::filesystem::path target;
    int code;
  } cases[] = {
      {dir / "gone" / "entries.lef", ENOENT},
      {dir / "folder", EISDIR},
      {"/dev/full", ENOSPC},  // the write itself fails: the disk is full
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_of(write_save(c.target, "x")), std::string("Не удалось сохранить заявку: ") +
                                                         std::strerror(c.code) + " (os error " +
                                                         std::to_string(c.code) + ")")
        << c.target;
  }
}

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
  };
  for (const auto& c : cases) {
    testing::QueuedTasks tasks;
    testing::ScriptedDialog dialog(tasks);
    std::optional<Answer> answer;
    save(c.kind, c.args, dialog, tasks, [&](Answer a) { answer = std::move(a); });
    tasks.run_all();
    ASSERT_TRUE(answer) << c.args;
    EXPECT_EQ(failure_of(*answer), c.failure) << c.args;
    EXPECT_TRUE(dialog.shown.empty()) << c.args;
  }
}

struct SaveRun {
  std::vector<platform::SaveDialogOptions> shown;
  std::optional<Answer> answer;
  testing::QueuedTasks::Where answered_on = testing::QueuedTasks::None;
};

SaveRun run_save(SaveKind kind, const std::string& args, std::optional<std::filesystem::path> chosen) {
  testing::QueuedTasks tasks;
  testing::ScriptedDialog dialog(tasks);
  dialog.answer = std::move(chosen);
  SaveRun run;
  save(kind, args, dialog, tasks, [&](Answer a) {
    run.answer = std::move(a);
    run.answered_on = tasks.now;
  });
  tasks.run_all();
  run.shown = dialog.shown;
  return run;
}

TEST(Save, ShowsTheDialogWritesTheFixedUpPathAndAnswersTrue) {
  TempDir dir;
  const SaveRun document = run_save(SaveKind::Document, R"({"text":"<LENEX/>\r\n","filename":"C:\\x\\Кубок.lef"})",
                                    dir / "typed");
  ASSERT_EQ(document.shown.size(), 1u);
  EXPECT_EQ(document.shown[0].title, "Квилта — сохранить заявку");
  EXPECT_EQ(document.shown[0].suggested_name, "Кубок.lef");
  EXPECT_EQ(document.shown[0].filter_name, "Lenex");
  EXPECT_EQ(document.shown[0].filter_extension, "lef");
  EXPECT_EQ(document.answer, Answer(Json(true)));
  EXPECT_EQ(document.answered_on, testing::QueuedTasks::Main);
  EXPECT_EQ(testing::read_file(dir / "typed.lef"), "<LENEX/>\r\n");

  const SaveRun archive =
      run_save(SaveKind::Archive, R"({"bytes":[80,75,3,4,0,255],"filename":""})", dir / "typed.zip");
  ASSERT_EQ(archive.shown.size(), 1u);
  EXPECT_EQ(archive.shown[0].suggested_name, "entries.lxf");
  EXPECT_EQ(archive.shown[0].filter_name, "Lenex LXF");
  EXPECT_EQ(archive.shown[0].filter_extension, "lxf");
  EXPECT_EQ(archive.answer, Answer(Json(true)));
  EXPECT_EQ(testing::read_file(dir / "typed.lxf"), std::string("PK\x03\x04\x00\xff", 6));
  EXPECT_FALSE(std::filesystem::exists(dir / "typed.zip"));
}

// The page's reply handle may only be released on the main thread.
TEST(Save, ReleasesTheReplyOnTheMainThread) {
  TempDir dir;
  const struct {
    std::string args;
    std::optional<std::filesystem::path> chosen;
  } cases[] = {
      {R"({"text":5})", dir / "a"},                        // refused arguments
      {R"({"text":"x","filename":"a.lef"})", std::nullopt},  // cancelled
      {R"({"text":"x","filename":"a.lef"})", dir / "a"},     // written
  };
  for (const auto& c : cases) {
    testing::QueuedTasks tasks;
    testing::ScriptedDialog dialog(tasks);
    dialog.answer = c.chosen;
    auto released = std::make_shared<testing::QueuedTasks::Where>(testing::QueuedTasks::None);
    struct Handle {
      testing::QueuedTasks& tasks;
      std::shared_ptr<testing::QueuedTasks::Where> released;
      ~Handle() { *released = tasks.now; }
    };
    auto handle = std::make_shared<Handle>(Handle{tasks, released});
    save(SaveKind::Document, c.args, dialog, tasks, [handle](Answer) {});
    handle.reset();
    tasks.run_all();
    EXPECT_EQ(*released, testing::QueuedTasks::Main) << c.args;
  }
}

TEST(Save, CancelAnswersFalseAndLeavesTheFileAlone) {
  TempDir dir;
  write_file(dir / "entries.lxf", "old");
  const SaveRun run = run_save(SaveKind::Archive, R"({"bytes":[1],"filename":"entries.lxf"})", std::nullopt);
  EXPECT_EQ(run.answer, Answer(Json(false)));
  EXPECT_EQ(testing::read_file(dir / "entries.lxf"), "old");
}

TEST(Save, AWriteFailureIsTheAnswer) {
  TempDir dir;
  const SaveRun run = run_save(SaveKind::Document, R"({"text":"x","filename":"a.lef"})", dir / "gone" / "a.lef");
  EXPECT_EQ(failure_of(*run.answer), "Не удалось сохранить заявку: " + std::string(std::strerror(ENOENT)) +
                                         " (os error 2)");
  EXPECT_EQ(run.answered_on, testing::QueuedTasks::Main);
}

}  // namespace
}  // namespace kvilta
