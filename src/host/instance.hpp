// One running copy per user. Copies of the web view's host on one storage folder do not share
// its key-value store safely (writes of one are dropped while the other writes), so the first
// copy holds a lock in the folder and later starts hand their command line to it over a
// socket beside the lock; it opens each in a window of its own.
#pragma once
#include <filesystem>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvilta::instance {

inline constexpr const char* kNotAnsweringText =
    "Квилта уже запущена, но не отвечает: закройте её окно и откройте файл снова.";

// Held by the first copy while it runs: the lock, the socket and the thread that listens on it.
class Primary {
public:
    virtual ~Primary() = default;
};

struct Claim {
    std::unique_ptr<Primary> primary;  // set: this is the first copy
    bool handed_over = false;          // the command line went to the running copy
    std::string error;                 // neither: why
};

// The user's folder of the program's data, as GLib finds it: under $XDG_DATA_HOME, else under
// ~/.local/share.
std::filesystem::path user_folder(std::string_view identifier);

// Takes the lock in `folder` (made when missing) or hands `command_line` to the copy that
// holds it, trying for `patience`. `on_arguments` runs on the listening thread with each
// command line handed over later (file arguments as absolute paths) and answers whether the copy
// took it; the sender tries again when it did not (a copy that is closing takes none).
Claim claim(const std::filesystem::path& folder, const std::vector<std::string>& command_line,
            std::function<bool(std::vector<std::string>)> on_arguments,
            std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace kvilta::instance
