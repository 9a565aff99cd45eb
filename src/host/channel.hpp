// The command dispatcher: checks who is calling and routes a call to its command.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/platform.hpp"
#include "host/wire.hpp"

namespace kvilta {

// Dispatched at the page when a later start has handed over its file: `launch_file` answers with it.
inline constexpr std::string_view kLaunchEvent = "kvilta:launch";

class Channel {
public:
    // `origin`: the only origin whose pages may call; `command_line`: the arguments after
    // the program's path.
    Channel(std::string origin, std::vector<std::string> command_line, platform::Tasks& tasks);

    // Runs on the main thread; `reply` is called there once, possibly later.
    void handle(platform::Call call, platform::SaveDialog& dialog, std::function<void(Answer)> reply);

    // A later start's command line: `launch_file` answers with its file from now on. Main thread.
    void hand_over(std::vector<std::string> command_line) { command_line_ = std::move(command_line); }

private:
    std::string origin_;
    std::vector<std::string> command_line_;
    platform::Tasks& tasks_;
};

}  // namespace kvilta
