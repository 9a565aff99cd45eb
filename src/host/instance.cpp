#include "host/instance.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "host/files.hpp"

namespace kvilta::instance {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t kMessageLimit = 1 << 20;
constexpr milliseconds kReadTimeout{2000};  // for one whole message, and for one answer
constexpr std::size_t kReadingLimit = 32;   // connections read at once
constexpr std::size_t kTokensKept = 64;

// The address of a socket at `path`; false when the path does not fit in one.
bool address_of(const std::filesystem::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.native().size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    return true;
}

bool same_user(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Whether the peer has closed its end; one that has only ended its message has not.
bool hung_up(int fd) {
    pollfd state{fd, 0, 0};
    return poll(&state, 1, 0) < 0 || (state.revents & (POLLHUP | POLLERR)) != 0;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t put = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// The folder is the user's alone: made so when missing or when it is the user's with wider
// rights; refused when it is another's. Empty, or why not.
std::string own_folder(const std::filesystem::path& folder) {
    const auto failed = [&](std::string_view what) {
        return std::string(what) + " «" + folder.string() + "»: " + files::message(errno);
    };
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return failed("не удалось создать папку");
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return failed("не удалось открыть папку");
    if (!S_ISDIR(st.st_mode)) return "«" + folder.string() + "» не папка";
    if (st.st_uid != geteuid()) return "папка «" + folder.string() + "» принадлежит другому пользователю";
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), st.st_mode & 0700) != 0)
        return failed("не удалось закрыть от других пользователей папку");
    return {};
}

// A folder for the socket when the data folder's path is too long: the user's runtime folder,
// or one of the user's own under /tmp. Each must be the user's alone.
std::vector<std::filesystem::path> runtime_folders() {
    const auto mine = [](const std::filesystem::path& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
               (st.st_mode & 077) == 0;
    };
    std::vector<std::filesystem::path> found;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && mine(runtime))
        found.emplace_back(runtime);
    const std::filesystem::path own = "/tmp/kvilta-" + std::to_string(geteuid());
    if (mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) {
        if (mine(own)) found.push_back(own);
    }
    return found;
}

std::string new_token() {
    std::random_device random;
    char token[33];
    for (int i = 0; i < 4; ++i) std::snprintf(token + 8 * i, 9, "%08x", static_cast<unsigned>(random()));
    return token;
}

// The sender's token, then each argument; each ends with a NUL.
std::string encode(const std::string& token, const std::vector<std::string>& arguments) {
    std::string message = token + '\0';
    for (const std::string& argument : arguments) {
        const bool file = !argument.empty() && argument.front() != '-';
        message += file ? std::filesystem::absolute(argument).string() : argument;
        message += '\0';
    }
    return message;
}

std::vector<std::string> decode(const std::string& message) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = message.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(message.substr(start, end - start));
    return fields;
}

struct Connection {
    const int fd;
    explicit Connection(int fd) : fd(fd) {}
    Connection(const Connection&) = delete;
    ~Connection() { close(fd); }
};

class Listening final : public Primary {
public:
    Listening(int lock, std::function<bool(HandOver)> on_hand_over)
        : lock_fd_(lock), on_hand_over_(std::move(on_hand_over)) {}

    ~Listening() override {
        if (reader_.joinable()) {
            const char stop = 0;
            (void)!write(wake_[1], &stop, 1);
            reader_.join();
            {
                std::lock_guard hold(lock_);
                stopping_ = true;
            }
            ready_.notify_all();
            taker_.join();
        }
        for (int fd : {socket_, wake_[0], wake_[1]})
            if (fd >= 0) close(fd);
        if (socket_ >= 0) unlink(path_.c_str());
        close(lock_fd_);  // last: a later copy may take the folder only once the socket is gone
    }

    // Without a socket the copy still runs; later starts then say that it does not answer.
    void listen_at(const std::filesystem::path& path) {
        sockaddr_un address;
        if (!address_of(path, address) || pipe2(wake_, O_CLOEXEC) != 0) return;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        unlink(path.c_str());  // left by a copy that ended without cleaning up; the lock is ours
        // Owner-only before anyone can connect, whatever the umask made of it.
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0) {
            close(fd);
            return;
        }
        socket_ = fd;
        path_ = path;
        reader_ = std::thread([this] { read_all(); });
        taker_ = std::thread([this] { take_all(); });
    }

private:
    struct Reading {
        std::shared_ptr<Connection> connection;
        std::string message;
        Clock::time_point deadline;
    };

    // Reads every connection at once, each until its peer ends the message or its deadline
    // passes, so a slow peer holds up no other.
    void read_all() {
        std::vector<Reading> readings;
        std::vector<pollfd> ready;
        for (;;) {
            ready.assign({{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}});
            int timeout = -1;
            const Clock::time_point now = Clock::now();
            for (const Reading& reading : readings) {
                ready.push_back({reading.connection->fd, POLLIN, 0});
                const auto left = std::chrono::ceil<milliseconds>(reading.deadline - now).count();
                timeout = timeout < 0 ? std::max<int>(0, left) : std::min<int>(timeout, std::max<int>(0, left));
            }
            if (poll(ready.data(), ready.size(), timeout) < 0 && errno != EINTR) return;
            if (ready[1].revents) return;
            const Clock::time_point polled = Clock::now();
            std::vector<Reading> going_on;
            for (std::size_t i = 0; i < readings.size(); ++i) {
                Reading& reading = readings[i];
                bool ended = false, failed = false;
                if (ready[i + 2].revents) {
                    char buffer[4096];
                    const ssize_t got = read(reading.connection->fd, buffer, sizeof buffer);
                    if (got > 0) reading.message.append(buffer, static_cast<std::size_t>(got));
                    ended = got == 0;
                    failed = (got < 0 && errno != EINTR && errno != EAGAIN) || reading.message.size() > kMessageLimit;
                }
                if (ended)
                    queue(std::move(reading));
                else if (!failed && polled < reading.deadline)
                    going_on.push_back(std::move(reading));
            }
            readings = std::move(going_on);
            if (ready[0].revents & POLLIN) {
                const int peer = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (peer < 0) continue;
                auto connection = std::make_shared<Connection>(peer);
                // Nothing is read from another user, nor past the limit of connections.
                if (same_user(peer) && readings.size() < kReadingLimit)
                    readings.push_back({std::move(connection), {}, Clock::now() + kReadTimeout});
            }
        }
    }

    void queue(Reading reading) {
        std::lock_guard hold(lock_);
        read_.push_back(std::move(reading));
        ready_.notify_one();
    }

    // Takes one message at a time, so that waiting on the copy holds up no reading.
    void take_all() {
        for (;;) {
            std::unique_lock hold(lock_);
            ready_.wait(hold, [&] { return stopping_ || !read_.empty(); });
            if (stopping_) return;
            Reading reading = std::move(read_.front());
            read_.pop_front();
            hold.unlock();
            take(std::move(reading));
        }
    }

    void take(Reading reading) {
        std::vector<std::string> fields = decode(reading.message);
        if (fields.empty() || fields.front().empty()) return;
        const std::string token = std::move(fields.front());
        fields.erase(fields.begin());
        const std::shared_ptr<Connection> connection = std::move(reading.connection);
        // A sender that tried again after a slow answer: its command line was taken already.
        bool taken = std::find(tokens_.begin(), tokens_.end(), token) != tokens_.end();
        if (!taken && !hung_up(connection->fd)) {
            taken = on_hand_over_({std::move(fields), [connection] { return !hung_up(connection->fd); }});
            if (taken) tokens_.push_back(token);
            if (tokens_.size() > kTokensKept) tokens_.pop_front();
        }
        if (taken) write_all(connection->fd, "1");
        shutdown(connection->fd, SHUT_RDWR);  // the answer is complete, whoever still holds it
    }

    int lock_fd_;
    int socket_ = -1;
    int wake_[2] = {-1, -1};
    std::filesystem::path path_;
    std::function<bool(HandOver)> on_hand_over_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Reading> read_;  // messages read and waiting to be taken
    bool stopping_ = false;
    std::deque<std::string> tokens_;  // of the senders whose command lines were taken; the taker's own
    std::thread reader_, taker_;
};

// Whether the copy answers that it took the message, within `timeout`.
bool taken_within(int fd, milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
        const int polled = poll(&ready, 1, static_cast<int>(std::max<long long>(0, left)));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        char answer = 0;
        const ssize_t got = read(fd, &answer, 1);
        if (got < 0 && errno == EINTR) continue;
        return got == 1 && answer == '1';
    }
}

// Hands `message` to the copy listening at `path`, waiting at most until `deadline` (and at
// most one answer's time); true once it has taken it.
bool hand_over(const std::filesystem::path& path, const std::string& message, Clock::time_point deadline) {
    sockaddr_un address;
    if (!address_of(path, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const milliseconds wait =
        std::clamp(std::chrono::ceil<milliseconds>(deadline - Clock::now()), milliseconds(50), kReadTimeout);
    // A copy that has stopped answering fills its queue; connecting then waits only this long.
    const timeval limit{static_cast<time_t>(wait.count() / 1000), static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // The file names go only to a copy of the same user.
    const bool taken = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && same_user(fd) &&
                       write_all(fd, message) && shutdown(fd, SHUT_WR) == 0 && taken_within(fd, wait);
    close(fd);
    return taken;
}

}  // namespace

std::filesystem::path user_folder(std::string_view identifier) {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && std::filesystem::path(data).is_absolute()) return std::filesystem::path(data) / identifier;
    const char* home = std::getenv("HOME");
    const passwd* user = home && *home ? nullptr : getpwuid(getuid());
    const std::filesystem::path root = home && *home ? home : user ? user->pw_dir : "/";
    return root / ".local" / "share" / identifier;
}

std::filesystem::path socket_path(const std::filesystem::path& folder) {
    sockaddr_un address;
    const std::filesystem::path beside = folder / "instance.socket";
    if (address_of(beside, address)) return beside;
    // Named after the folder, so that copies on other folders keep apart.
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : folder.native()) hash = (hash ^ c) * 1099511628211ull;
    char name[48];
    std::snprintf(name, sizeof name, "kvilta-%016llx.socket", static_cast<unsigned long long>(hash));
    for (const std::filesystem::path& runtime : runtime_folders())
        if (address_of(runtime / name, address)) return runtime / name;
    return {};
}

Claim claim(const std::filesystem::path& folder, const std::vector<std::string>& command_line,
            std::function<bool(HandOver)> on_hand_over, milliseconds patience) {
    Claim claim;
    if (std::string refused = own_folder(folder); !refused.empty()) {
        claim.error = std::move(refused);
        return claim;
    }
    const std::filesystem::path lock_path = folder / "instance.lock", socket = socket_path(folder);
    const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        claim.error = "не удалось открыть «" + lock_path.string() + "»: " + files::message(errno);
        return claim;
    }
    const std::string message = encode(new_token(), command_line);
    const auto deadline = Clock::now() + patience;
    for (;;) {
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            auto primary = std::make_unique<Listening>(lock, std::move(on_hand_over));
            primary->listen_at(socket);
            claim.primary = std::move(primary);
            return claim;
        }
        // The running copy may be starting (no socket yet) or ending (socket gone, lock not yet).
        if (hand_over(socket, message, deadline)) {
            close(lock);
            claim.handed_over = true;
            return claim;
        }
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(milliseconds(50));
    }
    close(lock);
    claim.error = kNotAnsweringText;
    return claim;
}

}  // namespace kvilta::instance
#endif
