/*
 * Exercises the dispatcher with a hand-driven task queue and a dialog that answers from a script.
 * A call queues its work, run_all carries it out, and the test then looks at the answer and the
 * dialogs shown. Because nothing runs before run_all, a test can change a file or the command line
 * between a call and its read.
 */
#include "host/channel.hpp"

#include <gtest/gtest.h>

#include "host/testing.hpp"

namespace kvilta {
namespace {

// The launch file exists and every save can succeed, so a failure in the table comes from the
// routing and not from the command behind it. The foreign calls use valid commands and arguments
// for the same reason.
TEST(Channel, RoutesCallsOfItsOwnOriginOnly) {
    testing::TempDir dir;
    testing::write_file(dir / "cup.lxf", "PK");
    const std::string own = "kvilta://app";
    const std::string save_args = R"({"text":"x","filename":"a.lef"})";
    const struct {
        std::string origin, command, args;
        std::string failure;  // empty: the call succeeds
        bool dialog;
    } cases[] = {
        {own, "launch_file", "{}", "", false},
        {own, "save_lenex", save_args, "", true},
        {own, "save_lenex_archive", R"({"bytes":[1],"filename":"a.lxf"})", "", true},
        {own, "save_team_copy", R"({"bytes":[31,139],"filename":"team.json.gz"})", "", true},
        {own, "open_file", "{}", "Неизвестная команда: open_file.", false},
        {own, "", "", "Неверный вызов команды.", false},
        {"http://foreign.invalid", "save_lenex", save_args, "Команды Квилты доступны только её собственным страницам.",
         false},
        {"http://foreign.invalid", "launch_file", "{}", "Команды Квилты доступны только её собственным страницам.",
         false},
        {"", "launch_file", "{}", "Команды Квилты доступны только её собственным страницам.", false},
        {"kvilta://other", "launch_file", "{}", "Команды Квилты доступны только её собственным страницам.", false},
    };
    for (const auto& c : cases) {
        testing::QueuedTasks tasks;
        testing::ScriptedDialog dialog(tasks);
        // The dialog's answer has no extension, so the three saves write to three different names
        // and none meets a file left by an earlier one.
        dialog.answer = dir / "out";
        Channel channel(own, {testing::text(dir / "cup.lxf")}, tasks);
        std::optional<Answer> answer;
        channel.handle({c.origin, c.command, {c.args, {}}}, dialog, [&](Answer a) { answer = std::move(a); });
        tasks.run_all();
        ASSERT_TRUE(answer) << c.command;
        // get_if gives null for a null pointer, so a successful answer is compared as an empty
        // text.
        const auto* failure = std::get_if<Failure>(answer->index() == 1 ? &*answer : nullptr);
        EXPECT_EQ(failure ? failure->text : "", c.failure) << c.origin << " " << c.command;
        EXPECT_EQ(dialog.shown.size(), c.dialog ? 1u : 0u) << c.origin << " " << c.command;
    }
}

// The file is read in the background, so that the window never waits on it.
TEST(Channel, ReadsTheLaunchFileInTheBackgroundAndAnswersOnTheMainThread) {
    testing::TempDir dir;
    testing::write_file(dir / "cup.lxf", "PK");
    testing::QueuedTasks tasks;
    testing::ScriptedDialog dialog(tasks);
    Channel channel("kvilta://app", {testing::text(dir / "cup.lxf"), "ignored"}, tasks);
    for (int call = 0; call < 2; ++call) {  // the same file every time
        std::optional<Answer> answer;
        // Starts as None, so a reply that was not run inside a task would not pass for one on the
        // main thread.
        auto answered_on = testing::QueuedTasks::None;
        channel.handle({"kvilta://app", "launch_file", {"{}", {}}}, dialog, [&](Answer a) {
            answer = std::move(a);
            answered_on = tasks.now;
        });
        EXPECT_FALSE(answer) << "not read on the main thread";
        // The second round adds a byte after the call was made. The answer holds three bytes,
        // which shows that the read waits for the task and that no earlier result is kept.
        testing::write_file(dir / "cup.lxf", call == 0 ? "PK" : "PK\x03");  // read when the task runs
        tasks.run_all();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answered_on, testing::QueuedTasks::Main);
        EXPECT_EQ(std::get<Json>(*answer),
                  Json::array({"cup.lxf", call == 0 ? Json::binary({80, 75}) : Json::binary({80, 75, 3})}));
    }
}

// A later start's file: calls from then on answer with it; a call made before, whose read had
// not run yet, still answers with the file it asked for.
TEST(Channel, AnswersWithTheFileALaterStartHandedOver) {
    testing::TempDir dir;
    testing::write_file(dir / "first.lxf", "PK");
    testing::write_file(dir / "second.lxf", "PK\x03");
    testing::QueuedTasks tasks;
    testing::ScriptedDialog dialog(tasks);
    Channel channel("kvilta://app", {testing::text(dir / "first.lxf")}, tasks);
    std::vector<Json> answers;
    const auto call = [&] {
        channel.handle({"kvilta://app", "launch_file", {"{}", {}}}, dialog,
                       [&](Answer a) { answers.push_back(std::get<Json>(a)); });
    };
    // Both calls are queued before either read runs, with the hand-over between them, so each must
    // have taken its own copy of the command line.
    call();
    channel.hand_over({testing::text(dir / "second.lxf")});
    call();
    tasks.run_all();
    EXPECT_EQ(answers, (std::vector<Json>{Json::array({"first.lxf", Json::binary({80, 75})}),
                                          Json::array({"second.lxf", Json::binary({80, 75, 3})})}));
}

}  // namespace
}  // namespace kvilta
