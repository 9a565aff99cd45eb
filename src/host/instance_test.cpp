#include "host/instance.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "host/testing.hpp"

#ifndef _WIN32
namespace kvilta::instance {
namespace {

using namespace std::chrono_literals;

struct Received {
    std::mutex lock;
    std::vector<std::vector<std::string>> lines;
    bool take = true;
};

std::function<bool(std::vector<std::string>)> into(Received& received) {
    return [&received](std::vector<std::string> arguments) {
        std::lock_guard hold(received.lock);
        received.lines.push_back(std::move(arguments));
        return received.take;
    };
}

TEST(Instance, TheFirstCopyHoldsTheFolderAndLaterStartsHandTheirFilesToIt) {
    testing::TempDir folder;
    Received first, never;
    Claim held = claim(folder.path() / "kvilta", {"ignored.lxf"}, into(first));
    ASSERT_TRUE(held.primary) << held.error;
    EXPECT_FALSE(held.handed_over);

    for (const std::vector<std::string>& line : {std::vector<std::string>{"Кубок.lxf", "--flag"}, {}, {"/abs/b.lef"}}) {
        Claim later = claim(folder.path() / "kvilta", line, into(never), 2s);
        EXPECT_TRUE(later.handed_over) << later.error;
        EXPECT_FALSE(later.primary);
    }
    const std::string here = std::filesystem::current_path().string();
    std::lock_guard hold(first.lock);
    EXPECT_EQ(first.lines,
              (std::vector<std::vector<std::string>>{{here + "/Кубок.lxf", "--flag"}, {}, {"/abs/b.lef"}}));
    EXPECT_TRUE(never.lines.empty());
}

TEST(Instance, ACopyThatTakesNothingIsNamedAndOneThatHasEndedFreesTheFolder) {
    testing::TempDir folder;
    Received first, second;
    first.take = false;
    Claim held = claim(folder.path(), {}, into(first));
    ASSERT_TRUE(held.primary);
    const auto start = std::chrono::steady_clock::now();
    Claim refused = claim(folder.path(), {"a.lxf"}, into(second), 300ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_FALSE(refused.primary);
    EXPECT_FALSE(refused.handed_over);
    EXPECT_EQ(refused.error, kNotAnsweringText);

    held.primary.reset();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "instance.socket"));
    Claim next = claim(folder.path(), {}, into(second), 300ms);
    EXPECT_TRUE(next.primary) << next.error;
}

TEST(Instance, TheUsersFolderFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string kept = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(user_folder("ru.x"), std::filesystem::path("/data/home/ru.x"));
    setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as GLib does
    EXPECT_EQ(user_folder("ru.x"), std::filesystem::path(std::getenv("HOME")) / ".local/share/ru.x");
    if (saved)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kvilta::instance
#endif
