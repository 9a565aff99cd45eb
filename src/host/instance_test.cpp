#include "host/instance.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/testing.hpp"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvilta::instance {
namespace {

using namespace std::chrono_literals;

struct Received {
    std::mutex lock;
    std::vector<std::vector<std::string>> lines;
    bool take = true;
    std::chrono::milliseconds stall{0};  // before the first line is taken: a copy that has stopped
    std::vector<bool> senders_waiting;   // as the copy saw them when it took each line

    std::vector<std::vector<std::string>> taken() {
        std::lock_guard hold(lock);
        return lines;
    }
};

std::function<bool(HandOver)> into(Received& received) {
    return [&received](HandOver hand_over) {
        std::this_thread::sleep_for(received.stall);
        std::lock_guard hold(received.lock);
        received.stall = 0ms;
        received.lines.push_back(std::move(hand_over.arguments));
        received.senders_waiting.push_back(hand_over.sender_waiting());
        return received.take;
    };
}

// A client that speaks the socket's protocol by hand: connects, sends `message`, then waits for
// the answer; true when the copy answered that it took it.
bool send_raw(const std::filesystem::path& socket_path, std::string_view message) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.native().size());
    bool taken = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size()) &&
                 shutdown(fd, SHUT_WR) == 0;
    char answer = 0;
    taken = taken && read(fd, &answer, 1) == 1 && answer == '1';
    close(fd);
    return taken;
}

unsigned mode_of(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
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
    EXPECT_EQ(first.taken(),
              (std::vector<std::vector<std::string>>{{here + "/Кубок.lxf", "--flag"}, {}, {"/abs/b.lef"}}));
    EXPECT_EQ(first.senders_waiting, std::vector<bool>(3, true));
    EXPECT_TRUE(never.taken().empty());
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

// A copy that stops for longer than a sender waits for one answer: the sender tries again, and
// its command line is still taken once.
TEST(Instance, AStartThatTriesAgainIsTakenOnce) {
    testing::TempDir folder;
    Received first, never;
    first.stall = 2500ms;
    Claim held = claim(folder.path(), {}, into(first));
    ASSERT_TRUE(held.primary);
    Claim later = claim(folder.path(), {"/a.lxf"}, into(never), 10s);
    EXPECT_TRUE(later.handed_over) << later.error;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(first.taken(), std::vector<std::vector<std::string>>{{"/a.lxf"}});
}

// A sender that has said the copy does not answer leaves nothing behind: once the copy goes on,
// its attempts are dropped unread.
TEST(Instance, AStartThatGaveUpLeavesNothingQueued) {
    testing::TempDir folder;
    Received first, never;
    first.stall = 1500ms;
    Claim held = claim(folder.path(), {}, into(first));
    ASSERT_TRUE(held.primary);
    std::thread waiting([&] { EXPECT_TRUE(claim(folder.path(), {"/waits.lxf"}, into(never), 10s).handed_over); });
    std::this_thread::sleep_for(300ms);  // its line is the one the copy stops on
    const Claim gave_up = claim(folder.path(), {"/gave-up.lxf"}, into(never), 500ms);
    EXPECT_EQ(gave_up.error, kNotAnsweringText);
    waiting.join();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(first.taken(), std::vector<std::vector<std::string>>{{"/waits.lxf"}});
    EXPECT_EQ(first.senders_waiting, std::vector<bool>{true});
}

// A client that sends a byte now and then holds up no other start.
TEST(Instance, ASlowClientLocksNoStartOut) {
    testing::TempDir folder;
    Received first, never;
    Claim held = claim(folder.path(), {}, into(first));
    ASSERT_TRUE(held.primary);
    std::atomic<bool> done = false;
    std::thread slow([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (folder.path() / "instance.socket").string();
        std::memcpy(address.sun_path, path.c_str(), path.size());
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        while (!done && send(fd, "x", 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(300ms);
        close(fd);
    });
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    Claim later = claim(folder.path(), {"/a.lxf"}, into(never), 1500ms);
    const auto took = std::chrono::steady_clock::now() - start;
    done = true;
    slow.join();
    EXPECT_TRUE(later.handed_over) << later.error;
    EXPECT_LT(took, 1s);
    EXPECT_EQ(first.taken(), std::vector<std::vector<std::string>>{{"/a.lxf"}});
}

// A data folder whose path is too long for a socket address: the socket goes to the user's
// runtime folder, named after the data folder, and is gone with the copy.
TEST(Instance, AFolderWithALongPathGetsItsSocketInTheRuntimeFolder) {
    testing::TempDir root;
    const std::filesystem::path folder = root.path() / std::string(60, 'a') / std::string(60, 'b') / "ru.x";
    const std::filesystem::path socket = socket_path(folder);
    ASSERT_FALSE(socket.empty());
    EXPECT_LT(socket.native().size(), 108u);
    EXPECT_NE(socket, socket_path(root.path() / std::string(60, 'a') / std::string(60, 'c') / "ru.x"));

    Received first, never;
    Claim held = claim(folder, {}, into(first));
    ASSERT_TRUE(held.primary);
    EXPECT_EQ(mode_of(socket), 0600u);
    Claim later = claim(folder, {"/a.lxf"}, into(never), 2s);
    EXPECT_TRUE(later.handed_over) << later.error;
    EXPECT_EQ(first.taken(), std::vector<std::vector<std::string>>{{"/a.lxf"}});
    held.primary.reset();
    EXPECT_FALSE(std::filesystem::exists(socket));
}

// Under umask 000, in a folder another user may read: the socket and the folder become the
// user's alone.
TEST(Instance, TheSocketAndTheFolderAreTheOwnersAloneWhateverTheUmask) {
    testing::TempDir root;
    const std::filesystem::path folder = root.path() / "ru.x";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const mode_t before = umask(0);
    Received first;
    Claim held = claim(folder, {}, into(first));
    umask(before);
    ASSERT_TRUE(held.primary);
    EXPECT_EQ(mode_of(folder / "instance.socket"), 0600u);
    EXPECT_EQ(mode_of(folder / "instance.lock"), 0600u);
    EXPECT_EQ(mode_of(folder), 0700u);
}

// Root alone can make files of another user, and be one in a child process.
TEST(Instance, AnotherUsersFolderAndMessagesAreRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t other = 65534;
    testing::TempDir root;
    const std::filesystem::path theirs = root.path() / "theirs";
    ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
    Received never;
    const Claim refused = claim(theirs, {}, into(never), 300ms);
    EXPECT_FALSE(refused.primary);
    EXPECT_EQ(refused.error, "папка «" + theirs.string() + "» принадлежит другому пользователю");

    // The socket opened to everyone: the peer's credentials still keep the other user out.
    const std::filesystem::path folder = root.path() / "ru.x";
    Received first;
    Claim held = claim(folder, {}, into(first));
    ASSERT_TRUE(held.primary);
    ASSERT_EQ(chmod(root.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod((folder / "instance.socket").c_str(), 0777), 0);
    const std::string message = std::string("0123456789abcdef0123456789abcdef\0/x.lxf\0", 40);
    const pid_t child = fork();
    if (child == 0) _exit(setuid(other) == 0 && send_raw(folder / "instance.socket", message) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;  // not taken
    EXPECT_TRUE(send_raw(folder / "instance.socket", message));            // the same message from the user is taken
    EXPECT_EQ(first.taken(), std::vector<std::vector<std::string>>{{"/x.lxf"}});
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
