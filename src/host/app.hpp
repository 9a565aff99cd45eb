// Start-up and shut-down of the host.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/platform.hpp"
#include "host/site.hpp"
#include "host/updates.hpp"

namespace kvilta {

// What a test driver may change; the program itself uses the defaults.
struct HostOptions {
    const EmbeddedSite* site = nullptr;                // default: built_site()
    platform::SaveDialog* save_dialog = nullptr;       // default: the window's own
    std::function<void(platform::Window&)> on_window;  // after the main window is opened
    const updates::Settings* updates = nullptr;        // default: the compiled-in settings
};

// Runs the host with the arguments after the program's path; the exit status.
int run_host(std::vector<std::string> command_line, const HostOptions& options = {});

}  // namespace kvilta
