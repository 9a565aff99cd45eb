// The update service in the program with its real window, under its own Xvfb: the test
// build of the host runs against the local HTTPS server, and the package it installs is
// a script that records the arguments it was started with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "host/update_tests/harness.hpp"

namespace kvilta::update_tests {
namespace {

using namespace std::chrono_literals;

// The harness and the Xvfb server are static, so all tests share one directory and one display.
// Files in that directory outlast a test, which is why SetUp() deletes the installer's record
// before each one.
class UpdateWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        harness = new Harness();
        const fs::path dir = harness->dir();
        xvfb = new Process({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1600x1000x24"},
                           dir / "xvfb.out", dir / "xvfb.err");
        std::string display;
        // With -displayfd 1 Xvfb picks a free display and writes its number to its standard
        // output, here xvfb.out. The loop polls that file for up to 500 × 10 ms, about 5 s of
        // sleeping.
        for (int i = 0; i < 500 && display.empty(); ++i) {
            std::istringstream(read_text(dir / "xvfb.out")) >> display;
            if (display.empty()) std::this_thread::sleep_for(10ms);
        }
        // ASSERT leaves the function at once, so DISPLAY is not set to a bare ":"; the message
        // carries what Xvfb wrote to its error stream.
        ASSERT_FALSE(display.empty()) << read_text(dir / "xvfb.err");
        fs::create_directories(dir / "home");
        for (const auto& [name, value] :
             std::vector<std::pair<const char*, std::string>>{{"DISPLAY", ":" + display},
                                                              {"HOME", (dir / "home").string()},
                                                              {"XDG_DATA_HOME", (dir / "home/data").string()},
                                                              {"XDG_CACHE_HOME", (dir / "home/cache").string()},
                                                              {"XDG_CONFIG_HOME", (dir / "home/config").string()},
                                                              {"TMPDIR", dir.string()},
                                                              {"NO_AT_BRIDGE", "1"},
                                                              {"GTK_USE_PORTAL", "0"},
                                                              {"GSETTINGS_BACKEND", "memory"}})
            setenv(name, value.c_str(), 1);
        // A toolkit that supports Wayland may prefer it to DISPLAY, and the window would then open
        // on the desktop of whoever runs the tests.
        unsetenv("WAYLAND_DISPLAY");
        // printf repeats its format for each argument, so the record has one argument per line.
        // The shell creates the file before printf fills it, so its existence alone does not mean
        // that it is complete.
        write_text(dir / "installer.bin",
                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + (dir / "installed.txt").string() + "\n");
    }
    // Xvfb goes first, because its output files lie in the harness's directory.
    static void TearDownTestSuite() {
        delete xvfb;
        delete harness;
    }

    static inline Harness* harness = nullptr;
    static inline Process* xvfb = nullptr;

    struct Run {
        std::optional<int> status;
        std::chrono::steady_clock::duration took;
        std::string out;
        std::vector<std::string> update_lines;  // of stderr
    };

    // The given options follow the fixed ones, so a test can end its list with "--" and the
    // program's own arguments. The output files have the same names in each run, so they are read
    // before returning.
    static Run host(std::vector<std::string> options, std::chrono::milliseconds limit) {
        const fs::path dir = harness->dir();
        std::vector<std::string> argv{
            KVILTA_UPDATE_HOST, "--ca", harness->ca_file().string(), "--key", harness->public_key(),
            "--timeout-ms",     "20000"};
        argv.insert(argv.end(), options.begin(), options.end());
        const auto start = std::chrono::steady_clock::now();
        Process process(argv, dir / "host.out", dir / "host.err");
        Run run;
        run.status = process.wait(limit);
        run.took = std::chrono::steady_clock::now() - start;
        run.out = read_text(dir / "host.out");
        std::istringstream err(read_text(dir / "host.err"));
        // Toolkit warnings also land on stderr, so only lines with the common beginning of
        // kFetchFailed and kInstallFailed are kept. If those texts change, this prefix must
        // follow, or the tests that expect no lines would pass whatever happened.
        for (std::string line; std::getline(err, line);)
            if (line.starts_with("Не удалось")) run.update_lines.push_back(line);
        return run;
    }

    // The wait is counted in sleeps, not by a clock: 5 s means up to 250 looks, 20 ms apart.
    static std::optional<std::string> installed(std::chrono::milliseconds wait) {
        const fs::path file = harness->dir() / "installed.txt";
        for (auto waited = 0ms; waited < wait; waited += 20ms) {
            if (fs::exists(file)) {
                std::this_thread::sleep_for(100ms);  // lets the script finish writing
                return read_text(file);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    void SetUp() override { fs::remove(harness->dir() / "installed.txt"); }
};

// The host must be older than 0.3.0, or check() stops after the manifest. The expected record
// shows the program's arguments placed after a second "--", with the Cyrillic file name unchanged.
TEST_F(UpdateWindow, AVerifiedPackageIsInstalledWhenTheWindowIsClosedWithTheProgramsArguments) {
    const auto manifest = harness->release("installer.bin", "0.3.0", "linux-x86_64");
    harness->serve(
        {{"/updates/latest.json", {{"body", manifest.dump()}}}, {"/installer.bin", {{"file", "installer.bin"}}}});
    const std::string file = (harness->dir() / "Кубок.lxf").string();
    const Run run = host({"--endpoint", harness->manifest_url(), "--close-when-stored", "--", file, "второй"}, 30s);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(std::vector<std::string>{}, run.update_lines);
    EXPECT_EQ("--quiet\n--update\n--\n" + file + "\nвторой\n", installed(5s).value_or("nothing installed"));
}

TEST_F(UpdateWindow, ClosingTheWindowDuringTheDownloadEndsTheProgramAndInstallsNothing) {
    const auto manifest = harness->release("installer.bin", "0.3.0", "linux-x86_64");
    harness->serve({{"/updates/latest.json", {{"body", manifest.dump()}}},
                    {"/installer.bin", {{"file", "installer.bin"}, {"stall", true}}}});
    const Run run = host({"--endpoint", harness->manifest_url(), "--close-after-ms", "3000"}, 15s);
    EXPECT_EQ(0, run.status);
    // The window closes after 3 s while the host's network timeout is 20 s, so a run that sat out
    // the stalled download could not end within 8 s.
    EXPECT_LT(run.took, 8s) << "the download was waited for";
    // One request is the manifest, the other the package; with only the first, the stall would not
    // have been reached.
    EXPECT_EQ(2u, harness->requests().size()) << "closed before the download started";
    EXPECT_EQ(std::vector<std::string>{}, run.update_lines);
    EXPECT_EQ(std::nullopt, installed(1s));
}

// Nothing is expected to listen on port 9 of the loopback address, so the connection is refused
// quickly. The 4 s before closing matter: a failure that comes after the window is destroyed is
// not reported.
TEST_F(UpdateWindow, WithoutNetworkTheWindowOpensAndOneLineIsWritten) {
    const Run run = host({"--endpoint", "https://127.0.0.1:9/updates/latest.json", "--close-after-ms", "4000"}, 30s);
    EXPECT_EQ(0, run.status);
    EXPECT_NE(std::string::npos, run.out.find("loaded kvilta://app/index.html")) << run.out;
    ASSERT_EQ(1u, run.update_lines.size());
    EXPECT_TRUE(run.update_lines[0].starts_with("Не удалось получить обновление: нет соединения с сервером"))
        << run.update_lines[0];
    EXPECT_EQ(std::nullopt, installed(0ms));
}

}  // namespace
}  // namespace kvilta::update_tests
