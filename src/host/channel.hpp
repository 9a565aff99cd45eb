// The command dispatcher: checks who is calling and routes a call to its command.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/platform.hpp"
#include "host/wire.hpp"

namespace kvilta {

class Channel {
public:
    // `origin`: the only origin whose pages may call; `command_line`: the arguments after
    // the program's path.
    Channel(std::string origin, std::vector<std::string> command_line, platform::Tasks& tasks);

    // Runs on the main thread; `reply` is called there once, possibly later.
    void handle(platform::Call call, platform::SaveDialog& dialog, std::function<void(Answer)> reply);

private:
    std::string origin_;
    std::vector<std::string> command_line_;
    platform::Tasks& tasks_;
};

}  // namespace kvilta
