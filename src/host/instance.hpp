// One running copy per user. Copies of the web view's host on one storage folder do not share
// its key-value store safely (writes of one are dropped while the other writes), so the first
// copy holds a lock in the folder and later starts hand their command line to it over a
// socket beside the lock (or, when that path is too long for a socket address, in the user's
// runtime folder). Only the same user may connect: the socket is the owner's alone and each
// peer's credentials are checked before anything is read.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvilta::instance {

inline constexpr const char* kNotAnsweringText =
    "Квилта уже запущена, но не отвечает: закройте её окно и откройте файл снова.";

// Held by the first copy while it runs: the lock, the socket and the threads that serve it.
class Primary {
public:
    virtual ~Primary() = default;
};

struct Claim {
    std::unique_ptr<Primary> primary;  // set: this is the first copy
    bool handed_over = false;          // the command line went to the running copy
    std::string error;                 // neither: why
};

// A command line handed over by a later start (file arguments as absolute paths).
struct HandOver {
    std::vector<std::string> arguments;
    // Whether the sender still waits for the answer. Asked right before the copy acts on it:
    // a sender that has given up has told its user that the copy does not answer.
    std::function<bool()> sender_waiting;
};

// The user's folder of the program's data, as GLib finds it: under $XDG_DATA_HOME, else under
// ~/.local/share.
std::filesystem::path user_folder(std::string_view identifier);

// Where the socket of the copy holding `folder` lies: beside the lock, or in the user's
// runtime folder when that path does not fit in a socket address; empty when neither does.
std::filesystem::path socket_path(const std::filesystem::path& folder);

// Takes the lock in `folder` (made when missing; it must be the user's alone) or hands
// `command_line` to the copy that holds it, trying for `patience`. `on_hand_over` runs on a
// thread of the first copy with each command line handed over later and answers whether the
// copy took it; the sender tries again when it did not (a copy that is closing takes none).
// One start's command line is taken at most once however often it tries.
Claim claim(const std::filesystem::path& folder, const std::vector<std::string>& command_line,
            std::function<bool(HandOver)> on_hand_over, std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace kvilta::instance
