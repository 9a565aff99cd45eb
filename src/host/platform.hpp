// The platform layer under the host: one window with a web view, the scheme that serves
// the embedded files, the page-to-host message channel, the save dialog, the main loop
// and background work. Implemented for GTK/WebKitGTK in src/gtk/.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/config.hpp"

namespace kvilta::platform {

// Where work runs: the main thread owns the window; background workers do the rest.
class Tasks {
public:
    virtual ~Tasks() = default;
    virtual void on_main(std::function<void()> work) = 0;
    virtual void in_background(std::function<void()> work) = 0;
};

struct SaveDialogOptions {
    std::string title;
    std::string suggested_name;
    std::string filter_name;
    std::string filter_extension;  // without the dot
};

// The system's save-file dialog, modal to its window. Shown without blocking the main
// loop; `done` runs on the main thread with the chosen path, or nullopt when cancelled.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    virtual void choose(const SaveDialogOptions& options,
                        std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    // Asks whether the existing file `path` may be replaced; `done` runs on the main thread
    // with the user's answer (false when the question is dismissed).
    virtual void confirm_replace(const std::filesystem::path& path, std::function<void(bool)> done) = 0;
};

class Window {
public:
    virtual ~Window() = default;
    virtual std::string_view label() const = 0;
    virtual SaveDialog& save_dialog() = 0;
    // Raises the window over the others and gives it the focus.
    virtual void present() = 0;
    // Dispatches an event named `event` at the page's window, when the page is of the host's own origin.
    virtual void notify_page(std::string_view event) = 0;
};

// An answer of the embedded file set.
struct Resource {
    int status = 200;
    std::string content_type;
    std::string body;
    std::string content_security_policy;
};

// JSON text with byte buffers carried beside it: in the text, {"$bytes": i} stands for
// buffer i.
struct Payload {
    std::string json;
    std::vector<std::vector<std::uint8_t>> bytes;
};

// A message from a page: who sent it, the command and its JSON arguments.
struct Call {
    std::string origin;  // of the page that sent it, "scheme://host[:port]"
    std::string command;
    Payload args;
};

// The script the host puts into every page before the page's own scripts run.
struct InjectedScript {
    std::string_view text;
    std::string_view hash;  // CSP source 'sha256-…'
};
InjectedScript injected_script();

struct ShellSettings {
    std::string identifier;  // the program's name; names the web view's storage folder
    std::string product_name;
    std::string scheme;  // served by `serve`
    std::string origin;  // pages of this origin get the injected script
    std::string channel;
    std::string development_policy;  // non-empty in development builds
    std::function<Resource(std::string_view path)> serve;
    // Runs on the main thread; `reply` takes the answer and may be called later.
    std::function<void(Window&, Call, std::function<void(Payload)> reply)> on_call;
};

enum class WindowEvent { Destroyed };

class Shell : public Tasks {
public:
    // Creates the window and loads `url` in it.
    virtual Window& open_window(const WindowConfig& config, const std::string& url) = 0;
    // Runs the main loop: `ready` once it runs, `on_event` for window events; returns
    // when the last window is gone.
    virtual void run(std::function<void()> ready, std::function<void(Window&, WindowEvent)> on_event) = 0;
};

// The platform's shell; nullptr with `error` set when it cannot be built.
std::unique_ptr<Shell> make_shell(ShellSettings settings, std::string& error);

}  // namespace kvilta::platform
