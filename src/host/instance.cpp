#include "host/instance.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kvilta::instance {
namespace {

constexpr std::size_t kMessageLimit = 1 << 20;
constexpr int kReadTimeoutMs = 2000;

// The address of the socket beside the lock; false when the path does not fit in one.
bool address_of(const std::filesystem::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    return true;
}

// Reads until the peer ends its side, at most `limit` bytes, waiting at most `timeout_ms` each time.
bool read_all(int fd, std::string& out, std::size_t limit, int timeout_ms) {
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, timeout_ms) <= 0) return false;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(got));
        if (out.size() > limit) return false;
    }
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

// Each argument ends with a NUL.
std::string encode(const std::vector<std::string>& arguments) {
    std::string message;
    for (const std::string& argument : arguments) {
        const bool file = !argument.empty() && argument.front() != '-';
        message += file ? std::filesystem::absolute(argument).string() : argument;
        message += '\0';
    }
    return message;
}

std::vector<std::string> decode(const std::string& message) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t end; (end = message.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(message.substr(start, end - start));
    return arguments;
}

class Listening final : public Primary {
public:
    Listening(int lock, std::function<bool(std::vector<std::string>)> on_arguments)
        : lock_(lock), on_arguments_(std::move(on_arguments)) {}

    ~Listening() override {
        if (thread_.joinable()) {
            const char stop = 0;
            (void)!write(wake_[1], &stop, 1);
            thread_.join();
        }
        for (int fd : {socket_, wake_[0], wake_[1]})
            if (fd >= 0) close(fd);
        if (socket_ >= 0) unlink(path_.c_str());
        close(lock_);  // last: a later copy may take the folder only once the socket is gone
    }

    // Without a socket the copy still runs; later starts then say that it does not answer.
    void listen_at(const std::filesystem::path& path) {
        sockaddr_un address;
        if (!address_of(path, address) || pipe2(wake_, O_CLOEXEC) != 0) return;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        unlink(path.c_str());  // left by a copy that ended without cleaning up; the lock is ours
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
            close(fd);
            return;
        }
        socket_ = fd;
        path_ = path;
        thread_ = std::thread([this] { serve(); });
    }

private:
    void serve() {
        for (;;) {
            pollfd ready[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(ready, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (ready[1].revents) return;
            const int peer = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            std::string message;
            if (read_all(peer, message, kMessageLimit, kReadTimeoutMs) && on_arguments_(decode(message)))
                write_all(peer, "1");
            close(peer);
        }
    }

    int lock_;
    int socket_ = -1;
    int wake_[2] = {-1, -1};
    std::filesystem::path path_;
    std::function<bool(std::vector<std::string>)> on_arguments_;
    std::thread thread_;
};

// Hands `message` to the copy listening at `path`; true once it has taken it.
bool hand_over(const std::filesystem::path& path, const std::string& message) {
    sockaddr_un address;
    if (!address_of(path, address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A copy that has stopped answering fills its queue; connecting then waits only this long.
    const timeval limit{kReadTimeoutMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::string answer;
    const bool taken = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       write_all(fd, message) && shutdown(fd, SHUT_WR) == 0 &&
                       read_all(fd, answer, 1, kReadTimeoutMs) && answer == "1";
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

Claim claim(const std::filesystem::path& folder, const std::vector<std::string>& command_line,
            std::function<bool(std::vector<std::string>)> on_arguments, std::chrono::milliseconds patience) {
    Claim claim;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const std::filesystem::path lock_path = folder / "instance.lock", socket_path = folder / "instance.socket";
    const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        claim.error = "не удалось открыть «" + lock_path.string() + "»: " + std::strerror(errno);
        return claim;
    }
    const std::string message = encode(command_line);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            auto primary = std::make_unique<Listening>(lock, std::move(on_arguments));
            primary->listen_at(socket_path);
            claim.primary = std::move(primary);
            return claim;
        }
        // The running copy may be starting (no socket yet) or ending (socket gone, lock not yet).
        if (hand_over(socket_path, message)) {
            close(lock);
            claim.handed_over = true;
            return claim;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    close(lock);
    claim.error = kNotAnsweringText;
    return claim;
}

}  // namespace kvilta::instance
#endif
