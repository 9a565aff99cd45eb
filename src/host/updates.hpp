// The update service: on start it asks the site for the release manifest; a newer
// version's package is downloaded in the background, verified and held in memory in
// `Pending`; when the window `main` is destroyed, it is verified again and installed.
// Failures are only written to the standard error stream, one line each.
#pragma once
#include <atomic>
#include <chrono>
#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/config.hpp"
#include "host/platform.hpp"

namespace kvilta::updates {

// The settings the service runs with. The program takes them from the compiled-in
// configuration; only a test build of the host gives others.
struct Settings {
    std::string endpoint;
    std::string public_key;  // Base64 of a Minisign public-key file
    bool require_signed_version = true;
    std::string install_mode;
    std::chrono::milliseconds timeout{};  // for the manifest and for the package, each
    std::string ca_file;                  // empty: the system's certificate store
    std::size_t max_manifest = std::size_t(1) << 20;
    std::size_t max_package = std::size_t(256) << 20;
    std::vector<std::string> platforms;  // this program's manifest keys, preferred first
    std::function<void()> on_stored;     // tests: after `Pending` was filled
};
Settings settings_from(const UpdateSettings& config);

// A version: dot-separated numbers, then optionally "-" and a pre-release, then
// optionally "+" and build metadata. The numbers compare part by part (a missing part
// is 0); a pre-release is older than its release and pre-releases compare by their
// dot-separated identifiers (numbers numerically and below words, words by their
// characters, a shorter list first when the rest is equal); build metadata is ignored.
struct Version {
    std::vector<unsigned long long> release;
    std::vector<std::string> pre_release;
    static std::optional<Version> parse(std::string_view text);
    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const { return (*this <=> other) == 0; }
};

// What the manifest announces for this platform.
struct Announcement {
    std::string version;
    std::string url;
    std::string signature;  // Base64 of a Minisign signature file
};

// The manifest's entry for the first of `platforms` it has, or its top-level `url` and
// `signature` when it has no `platforms`; a Russian description when it has neither or
// is not a manifest.
std::variant<Announcement, std::string> read_manifest(std::string_view json, const std::vector<std::string>& platforms);

// Checks the package against the signature, the key and, when required, the signed
// version; nullopt when it holds.
std::optional<std::string> check_package(const Settings& settings, const Announcement& update,
                                         std::string_view package);

// A downloaded and verified update.
struct Update {
    std::string version;
    std::string url;
    std::string signature;
    std::string package;
};

// `Pending`: shared between the check task and the window-event hook.
class Pending {
public:
    void put(Update update);
    std::optional<Update> take();

private:
    std::mutex lock_;
    std::optional<Update> update_;
};

// Where the service's effects go; the program uses the defaults.
struct Effects {
    // Starts the installer and ends the program; returns a failure's description (empty:
    // installed, for a stand-in that does not end the program).
    std::function<std::string(std::string_view package, const std::vector<std::string>& arguments)> install;
    std::function<void(const std::string& line)> report;  // one line to the standard error stream
};
Effects platform_effects();

class Service {
public:
    Service(Settings settings, std::string_view running_version, std::vector<std::string> arguments,
            Effects effects = platform_effects());
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    ~Service();

    // Start-up hook: registers the empty slot, starts the check task; returns at once.
    void start(platform::Tasks& tasks);

    // Window-event hook: when the window `main` is destroyed, installs what the slot holds.
    void on_window_event(std::string_view label, platform::WindowEvent event);

    Pending* pending();

private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the check task, which may outlive the service
    std::vector<std::string> arguments_;
    bool started_ = false;
};

}  // namespace kvilta::updates
