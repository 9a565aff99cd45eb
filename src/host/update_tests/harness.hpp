// What the update tests run against, made at test time in a scratch folder: a test CA
// and a certificate for 127.0.0.1 (openssl), Minisign keys and signatures (minisign),
// releases signed with scripts/sign-release, and the HTTPS server of server.mjs.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/update_tests/base64.hpp"

namespace kvilta::update_tests {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path);
void write_text(const fs::path& path, std::string_view text);

// A child process with its output in files.
class Process {
public:
    Process(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err);
    Process(Process&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    ~Process();
    // The exit status, or nullopt when it is still running after `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit);
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Runs a command to its end; throws when it fails.
void run(const std::vector<std::string>& argv);

class Harness {
public:
    Harness();
    ~Harness();

    const fs::path& dir() const { return dir_; }
    std::string url(const std::string& path) const;  // https://127.0.0.1:PORT + path
    std::string manifest_url() const { return url("/updates/latest.json"); }
    fs::path ca_file() const { return dir_ / "ca.pem"; }
    // Base64 of the public-key file of the trusted key, or of another key.
    std::string public_key(bool other = false) const;

    // Signs `file` (in dir()) with minisign; the signature file's Base64.
    std::string sign(const std::string& file, const std::string& trusted_comment, bool other_key = false,
                     bool prehashed = true) const;
    // Signs `file` with scripts/sign-release for `version`; the manifest it writes.
    nlohmann::json release(const std::string& file, const std::string& version, const std::string& platform) const;

    // What the server answers: path -> route (see server.mjs). Clears the request log.
    void serve(const nlohmann::json& routes) const;
    std::vector<std::string> requests() const;  // "path accept" lines

private:
    fs::path dir_;
    int port_ = 0;
    std::optional<Process> server_;
};

}  // namespace kvilta::update_tests
