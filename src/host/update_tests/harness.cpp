/*
 * Runs the external programs the update tests need and keeps their files in one scratch folder.
 * Process starts and reaps a child, run() wraps it for commands that must succeed, and Harness
 * uses run() for certificates, keys and signatures and a long-lived Process for the server.
 * Harness and server communicate through that folder: the port arrives in server.out, serve()
 * replaces routes.json, and requests() reads requests.log.
 */
#include "host/update_tests/harness.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kvilta::update_tests {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

Process::Process(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err) {
    std::vector<char*> words;
    // The spawn call wants char* words; they point into `argv`, which outlives the call.
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A command that reads its standard input gets end of file instead of waiting for a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Searches PATH, so "openssl" needs no folder, and returns the error number itself instead of
    // setting errno.
    const int failed = posix_spawnp(&pid_, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Process::~Process() {
    // A zero limit polls once and reaps a child that has already ended. One that still runs is
    // killed and then waited for, so that no zombie stays behind.
    if (pid_ > 0 && !wait(std::chrono::milliseconds(0))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> Process::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // After reaping, the system may give the number to another process. With -1 the
            // destructor does not signal it, and a further wait() returns nullopt.
            pid_ = -1;
            // Death by a signal is reported as shells do: SIGKILL, number 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void run(const std::vector<std::string>& argv) {
    // The process id keeps test programs that run side by side apart. Calls within one process
    // share the name and must not overlap.
    const fs::path log = fs::temp_directory_path() / ("kvilta-update-run-" + std::to_string(getpid()));
    Process process(argv, log, log.string() + ".err");
    const auto status = process.wait(std::chrono::seconds(30));
    const std::string errors = read_text(log.string() + ".err");
    fs::remove(log);
    fs::remove(log.string() + ".err");
    // After a timeout `status` is empty, which also compares unequal to 0, so it throws like a
    // failed command.
    if (status != 0) throw std::runtime_error(argv[0] + " failed: " + errors);
}

Harness::Harness() {
    std::string pattern = (fs::temp_directory_path() / "kvilta-updates.XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
    dir_ = pattern;
    const std::string d = dir_.string();

    // A test CA and a certificate for 127.0.0.1 signed by it.
    run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "1",
         "-subj", "/CN=Kvilta update test CA", "-keyout", d + "/ca.key", "-out", d + "/ca.pem"});
    run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=127.0.0.1",
         "-keyout", d + "/server.key", "-out", d + "/server.csr"});
    // The tests connect by address, and TLS clients match an address against this entry.
    write_text(dir_ / "server.ext", "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    run({"openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
         "-CAcreateserial", "-days", "1", "-extfile", d + "/server.ext", "-out", d + "/server.pem"});

    // The trusted key and another one, without passwords.
    for (const char* name : {"trusted", "other"})
        run({"minisign", "-G", "-W", "-p", d + "/" + name + ".pub", "-s", d + "/" + name + ".key"});

    // Creates routes.json and requests.log before the server process starts.
    serve(nlohmann::json::object());
    server_.emplace(std::vector<std::string>{"node", KVILTA_UPDATE_TESTS_DIR "/server.mjs", d}, dir_ / "server.out",
                    dir_ / "server.err");
    // Waits up to 500 x 10 ms, or 5 s, for the server to print its port; while the file is empty
    // port_ stays 0.
    for (int i = 0; i < 500 && port_ == 0; ++i) {
        std::istringstream(read_text(dir_ / "server.out")) >> port_;
        if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (port_ == 0) throw std::runtime_error("the test server did not start: " + read_text(dir_ / "server.err"));
}

Harness::~Harness() {
    // Ends the server before its folder is deleted.
    server_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string Harness::url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

std::string Harness::public_key(bool other) const {
    return base64(read_text(dir_ / (other ? "other.pub" : "trusted.pub")));
}

std::string Harness::sign(const std::string& file, const std::string& trusted_comment, bool other_key,
                          bool prehashed) const {
    const std::string d = dir_.string();
    std::vector<std::string> argv{"minisign", "-S",           "-s", d + (other_key ? "/other.key" : "/trusted.key"),
                                  "-m",       d + "/" + file, "-x", d + "/" + file + ".minisig",
                                  "-t",       trusted_comment};
    // Selects the older signature format, made over the file itself instead of its hash.
    if (!prehashed) argv.push_back("-l");
    run(argv);
    // Signing the same file again reuses this name, so the content is returned and not the path.
    return base64(read_text(dir_ / (file + ".minisig")));
}

nlohmann::json Harness::release(const std::string& file, const std::string& version,
                                const std::string& platform) const {
    run({KVILTA_SOURCE_DIR "/scripts/sign-release", "--key", (dir_ / "trusted.key").string(), "--version", version,
         "--url", url("/" + file), "--platform", platform, "--notes", "Тест", (dir_ / file).string()});
    return nlohmann::json::parse(read_text(dir_ / "latest.json"));
}

void Harness::serve(const nlohmann::json& routes) const {
    write_text(dir_ / "routes.json.new", routes.dump());
    // The rename replaces the old file in one step, so a reader sees either the old routes or the
    // new ones, not half a file.
    fs::rename(dir_ / "routes.json.new", dir_ / "routes.json");
    write_text(dir_ / "requests.log", "");
}

std::vector<std::string> Harness::requests() const {
    std::vector<std::string> lines;
    std::istringstream in(read_text(dir_ / "requests.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace kvilta::update_tests
