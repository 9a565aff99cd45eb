// The update service against a local HTTPS server, without a window: the check task's
// outcomes, each seen by its error line and by what was or was not installed. Versions,
// the manifest and signatures on their own: src/host/updates_test.cpp.
#include <gtest/gtest.h>

#include <thread>

#include "host/minisign.hpp"
#include "host/update_tests/harness.hpp"
#include "host/updates.hpp"

namespace kvilta::update_tests {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The service run against the server: the check task runs on the calling thread.
struct SyncTasks final : platform::Tasks {
    // With both calls running the work inline, start() returns after the check has finished, and
    // the tests can look at the results without waiting.
    void on_main(std::function<void()> work) override { work(); }
    void in_background(std::function<void()> work) override { work(); }
};

// One Harness serves the whole suite, because building it makes certificates and keys and starts a
// server. The tests share its folder and routes, so each calls serve() to set its own routes and
// empty the request log. `lines` and `installed` start empty in each test, as gtest builds a new
// fixture object for it.
class UpdateCheck : public testing::Test {
protected:
    static void SetUpTestSuite() { harness = new Harness(); }
    static void TearDownTestSuite() { delete harness; }

    static inline Harness* harness = nullptr;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::vector<std::string>>> installed;
    // The effects may be called from the thread that ThreadTasks starts, so they append under this
    // lock. The tests read the vectors without it, after the work has run inline or the thread has
    // been joined.
    std::mutex mutex;

    // The settings under which a well-formed release is accepted; a test changes just the field it
    // is about.
    updates::Settings settings() const {
        updates::Settings s;
        s.endpoint = harness->manifest_url();
        s.public_key = harness->public_key();
        // The table below expects a signature without a version to be refused, and this setting
        // asks for that.
        s.require_signed_version = true;
        s.install_mode = "quiet";
        s.timeout = 10s;
        // The server's certificate is signed by the test CA. The unknown-CA case clears this field
        // and expects the connection to fail.
        s.ca_file = harness->ca_file().string();
        s.platforms = {"linux-x86_64"};
        return s;
    }

    std::unique_ptr<updates::Service> service(updates::Settings s) {
        // Both effects record instead of acting, so no installer is run. The empty string from
        // `install` stands for success: tests with an installed package expect `lines` to stay
        // empty.
        updates::Effects effects{
            .install =
                [this](std::string_view package, const std::vector<std::string>& arguments) {
                    std::lock_guard guard(mutex);
                    installed.emplace_back(package, arguments);
                    return std::string();
                },
            .report =
                [this](const std::string& line) {
                    std::lock_guard guard(mutex);
                    lines.push_back(line);
                },
        };
        // "0.2.1" is the running version that announced ones are compared with: 0.3.0 is newer,
        // 0.2.1 and 0.2.1-rc.2 are not. The file argument must come back in the arguments of
        // `install`.
        return std::make_unique<updates::Service>(std::move(s), "0.2.1", std::vector<std::string>{"/tmp/Кубок.lxf"},
                                                  std::move(effects));
    }

    // Starts the service, then closes the window `main`.
    void check_and_close(updates::Settings s) {
        auto running = service(std::move(s));
        SyncTasks tasks;
        running->start(tasks);
        // This event hands a stored package to `install`; after a check that stored nothing,
        // `installed` stays empty.
        running->on_window_event("main", platform::WindowEvent::Destroyed);
    }

    // File and signature are independent arguments, so a test can announce a package with a
    // signature that does not belong to it.
    static json manifest(const std::string& version, const std::string& file, const std::string& signature) {
        return {{"version", version},
                {"platforms", {{"linux-x86_64", {{"url", harness->url("/" + file)}, {"signature", signature}}}}}};
    }
};

const std::string kPackage = "#!/bin/sh\necho installer\n";
// The start of the line for a failed check. A failure at installation starts differently, as the
// last test shows.
constexpr const char* kFetch = "Не удалось получить обновление: ";

TEST_F(UpdateCheck, InstallsAVerifiedNewerPackageOnlyWhenTheMainWindowIsDestroyed) {
    write_text(harness->dir() / "good.bin", kPackage);
    // The first route names latest.json, which release() writes below, before the service asks for
    // it.
    harness->serve({{"/updates/latest.json", {{"file", "latest.json"}}}, {"/good.bin", {{"file", "good.bin"}}}});
    harness->release("good.bin", "0.3.0", "linux-x86_64");

    auto running = service(settings());
    SyncTasks tasks;
    // The slot for a stored update does not exist before start().
    EXPECT_EQ(nullptr, running->pending());
    running->start(tasks);
    // The log shows the manifest fetched first, then the package, each with its own Accept value.
    // Both are done when start() returns, yet nothing may be installed until the window goes.
    EXPECT_EQ(std::vector<std::string>({"/updates/latest.json application/json", "/good.bin application/octet-stream"}),
              harness->requests());
    // The end of another window must leave the stored package in its slot, as the next event still
    // has to install it.
    running->on_window_event("other", platform::WindowEvent::Destroyed);
    EXPECT_TRUE(installed.empty());
    running->on_window_event("main", platform::WindowEvent::Destroyed);
    ASSERT_EQ(1u, installed.size());
    EXPECT_EQ(kPackage, installed[0].first);
    EXPECT_EQ(std::vector<std::string>{"/tmp/Кубок.lxf"}, installed[0].second);
    EXPECT_EQ(std::vector<std::string>{}, lines);
    running->on_window_event("main", platform::WindowEvent::Destroyed);
    EXPECT_EQ(1u, installed.size()) << "the slot is empty once taken";
}

// Each row runs a complete check and window close with its own manifest answer, then compares the
// error line and the number of installations.
TEST_F(UpdateCheck, EachOutcomeOfTheCheck) {
    write_text(harness->dir() / "pkg.bin", kPackage);
    // 3000 bytes exceed the limit of 2048 that two cases set, and their expected line names it as
    // 2 KiB.
    write_text(harness->dir() / "big.bin", std::string(3000, 'x'));
    // The trusted comment carries the version as a field, here the 0.3.0 that most manifests below
    // announce. The signatures after it vary the format, the key or that field.
    const std::string good = harness->sign("pkg.bin", "timestamp:1\tfile:pkg.bin\tversion:0.3.0");
    const std::string legacy = harness->sign("pkg.bin", "version:0.3.0", false, false);
    const std::string by_other = harness->sign("pkg.bin", "timestamp:1\tversion:0.3.0", true);
    const std::string no_version = harness->sign("pkg.bin", "timestamp:1\tfile:pkg.bin");
    const std::string other_version = harness->sign("pkg.bin", "timestamp:1\tversion:0.3.1");
    // The version moved into the trusted comment after signing.
    std::string forged = *minisign::decode_base64(harness->sign("pkg.bin", "timestamp:1\tversion:0.2.9"));
    // Both texts have 13 characters. The signature over the package still holds, but the second
    // one, which covers the trusted comment, no longer does, so the expected line names the
    // comment and not the package.
    forged.replace(forged.find("version:0.2.9"), 13, "version:0.3.0");
    const std::string big = harness->sign("big.bin", "version:0.3.0");
    // One added space is enough: the file no longer matches what `good` signs.
    write_text(harness->dir() / "changed.bin", kPackage + " ");
    const auto manifest_route = [](const json& m) { return json{{"body", m.dump()}}; };
    // "/big.bin" and "/chunked.bin" send the same file with and without an announced length, so
    // the limit must also hold while bytes are being counted. "/missing.bin" has no route, which
    // gives the 404 case.
    const json package_routes = {{"/pkg.bin", {{"file", "pkg.bin"}}},
                                 {"/changed.bin", {{"file", "changed.bin"}}},
                                 {"/stall.bin", {{"file", "big.bin"}, {"stall", true}}},
                                 {"/big.bin", {{"file", "big.bin"}}},
                                 {"/chunked.bin", {{"file", "big.bin"}, {"chunked", true}}}};

    struct Case {
        std::string name;
        json manifest_route;
        std::string line;  // the error line's start, or "" for none
        bool installs = false;
        std::function<void(updates::Settings&)> adjust = nullptr;
    };
    // The refused connection relies on nothing listening at port 9 of the machine. The two cases
    // that replace the endpoint do not reach the test server, so their 204 route plays no part.
    const std::vector<Case> cases{
        {"204 means no update", {{"status", 204}}, ""},
        {"the running version announced", manifest_route(manifest("0.2.1", "pkg.bin", good)), ""},
        {"an older version announced", manifest_route(manifest("0.2.1-rc.2", "pkg.bin", good)), ""},
        {"a valid package", manifest_route(manifest("0.3.0", "pkg.bin", good)), "", true},
        {"a plain (not pre-hashed) signature", manifest_route(manifest("0.3.0", "pkg.bin", legacy)), "", true},
        {"the manifest answer is 500",
         {{"status", 500}, {"body", "{}"}},
         std::string(kFetch) + "сервер ответил кодом 500 на запрос описания выпуска"},
        {"the manifest is not JSON", {{"body", "<html></html>"}}, std::string(kFetch) + "ответ сервера — не JSON"},
        {"no entry for this platform",
         manifest_route(
             {{"version", "0.3.0"},
              {"platforms", {{"windows-x86_64", {{"url", harness->url("/pkg.bin")}, {"signature", good}}}}}}),
         std::string(kFetch) + "в описании выпуска нет пакета для linux-x86_64"},
        {"the package is 404", manifest_route(manifest("0.3.0", "missing.bin", good)),
         std::string(kFetch) + "сервер ответил кодом 404 на запрос пакета"},
        {"signed with another key", manifest_route(manifest("0.3.0", "pkg.bin", by_other)),
         std::string(kFetch) + "пакет подписан другим ключом"},
        {"a signature without a version", manifest_route(manifest("0.3.0", "pkg.bin", no_version)),
         std::string(kFetch) + "в подписи пакета не указана версия"},
        {"a signature for another version", manifest_route(manifest("0.3.0", "pkg.bin", other_version)),
         std::string(kFetch) + "пакет подписан для версии 0.3.1, а объявлена 0.3.0"},
        {"a trusted comment changed after signing", manifest_route(manifest("0.3.0", "pkg.bin", base64(forged))),
         std::string(kFetch) + "подпись доверенного комментария не сходится"},
        {"a package changed after signing", manifest_route(manifest("0.3.0", "changed.bin", good)),
         std::string(kFetch) + "подпись пакета не сходится с его содержимым"},
        {"a signature that is not Minisign", manifest_route(manifest("0.3.0", "pkg.bin", base64("подпись"))),
         std::string(kFetch) + "подпись пакета не в формате Minisign"},
        {"a package over the limit, with its length", manifest_route(manifest("0.3.0", "big.bin", big)),
         std::string(kFetch) + "пакет не загружен: ответ больше 2 КиБ", false,
         [](updates::Settings& s) { s.max_package = 2048; }},
        {"a package over the limit, chunked", manifest_route(manifest("0.3.0", "chunked.bin", big)),
         std::string(kFetch) + "пакет не загружен: ответ больше 2 КиБ", false,
         [](updates::Settings& s) { s.max_package = 2048; }},
        {"the certificate of an unknown CA", manifest_route(manifest("0.3.0", "pkg.bin", good)),
         std::string(kFetch) + "не удалось установить защищённое соединение", false,
         [](updates::Settings& s) { s.ca_file.clear(); }},
        {"no network: the connection is refused",
         {{"status", 204}},
         std::string(kFetch) + "нет соединения с сервером",
         false,
         [](updates::Settings& s) { s.endpoint = "https://127.0.0.1:9/updates/latest.json"; }},
        {"a plain HTTP endpoint",
         {{"status", 204}},
         std::string(kFetch) + "адрес не HTTPS",
         false,
         [](updates::Settings& s) { s.endpoint = "http://127.0.0.1:9/updates/latest.json"; }},
        {"a broken built-in key",
         {{"status", 204}},
         std::string(kFetch) + "встроенный открытый ключ не в формате Minisign",
         false,
         [](updates::Settings& s) { s.public_key = base64("key"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json routes = package_routes;
        routes["/updates/latest.json"] = c.manifest_route;
        harness->serve(routes);
        // The fixture lives through all rows, so results of the previous one would otherwise be
        // counted again.
        lines.clear();
        installed.clear();
        updates::Settings s = settings();
        // `adjust` works on a fresh copy of the settings, so a lowered limit or cleared CA does
        // not carry over to the next row.
        if (c.adjust) c.adjust(s);
        check_and_close(std::move(s));
        if (c.line.empty()) {
            EXPECT_EQ(std::vector<std::string>{}, lines);
        } else {
            ASSERT_EQ(1u, lines.size());
            // Compares just the start, since a line may go on with details; the full line is
            // printed on a mismatch.
            EXPECT_EQ(c.line, lines[0].substr(0, c.line.size())) << lines[0];
        }
        // True for exactly one installation, so an installing case fails both with none and with
        // two.
        EXPECT_EQ(c.installs, installed.size() == 1);
    }
}

TEST_F(UpdateCheck, TheNotNewerVersionIsNotDownloaded) {
    write_text(harness->dir() / "pkg.bin", kPackage);
    // Build metadata after "+" does not count in version order, so this equals the running 0.2.1.
    // The signature is far too short to be a real one and "/pkg.bin" has no route; that no error
    // is reported shows that neither was used.
    harness->serve({{"/updates/latest.json", {{"body", manifest("0.2.1+build.9", "pkg.bin", "eA==").dump()}}}});
    check_and_close(settings());
    EXPECT_EQ(std::vector<std::string>{"/updates/latest.json application/json"}, harness->requests());
    EXPECT_TRUE(lines.empty() && installed.empty());
}

TEST_F(UpdateCheck, TheTimeBoundCoversTheWholeRequest) {
    write_text(harness->dir() / "pkg.bin", std::string(4000, 'x'));
    const std::string signature = harness->sign("pkg.bin", "version:0.3.0");
    // The first row stalls before any answer, the second in the middle of the package body. A
    // bound on connecting or on the first byte alone would miss the second.
    for (const auto& [name, routes, expected] : std::vector<std::tuple<std::string, json, std::string>>{
             {"a server that never answers",
              {{"/updates/latest.json", {{"hang", true}}}},
              "Не удалось получить обновление: сервер не ответил за 1500 мс"},
             {"a package body that stops halfway",
              {{"/updates/latest.json", {{"body", manifest("0.3.0", "pkg.bin", signature).dump()}}},
               {"/pkg.bin", {{"file", "pkg.bin"}, {"stall", true}}}},
              "Не удалось получить обновление: пакет не загружен: сервер не ответил за 1500 мс"}}) {
        SCOPED_TRACE(name);
        harness->serve(routes);
        lines.clear();
        updates::Settings s = settings();
        s.timeout = 1500ms;
        const auto start = std::chrono::steady_clock::now();
        check_and_close(std::move(s));
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(expected, lines[0].substr(0, expected.size())) << lines[0];
        // The lower bound shows that the error came from the time limit and not from an earlier
        // failure; 100 ms are left for timer differences.
        EXPECT_GE(took, 1400ms);
        // Two requests of at most 1.5 s make 3 s, which leaves another 1.5 s for a slow machine.
        EXPECT_LT(took, 4500ms);  // each request has its own 1.5 s
        EXPECT_TRUE(installed.empty());
    }
}

// Abandoning is silent: neither an installation nor an error line may follow.
TEST_F(UpdateCheck, ClosingTheWindowDuringTheDownloadAbandonsIt) {
    write_text(harness->dir() / "pkg.bin", std::string(4000, 'x'));
    const std::string signature = harness->sign("pkg.bin", "version:0.3.0");
    harness->serve({{"/updates/latest.json", {{"body", manifest("0.3.0", "pkg.bin", signature).dump()}}},
                    {"/pkg.bin", {{"file", "pkg.bin"}, {"stall", true}}}});
    auto running = service(settings());
    // The download needs its own thread here, because the test must send the window event while it
    // is under way. There is room for one thread: assigning to a std::thread that is still
    // joinable ends the program, so background work may be asked for once before the join.
    struct ThreadTasks final : platform::Tasks {
        std::thread thread;
        void on_main(std::function<void()> work) override { work(); }
        void in_background(std::function<void()> work) override { thread = std::thread(std::move(work)); }
    } tasks;
    running->start(tasks);
    // Waits up to 5 s for the second log line, which shows that the package request has reached
    // the server.
    for (int i = 0; i < 500 && harness->requests().size() < 2; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(2u, harness->requests().size());
    // Gives the first part of the body time to arrive, so that the window closes in the middle of
    // the transfer.
    std::this_thread::sleep_for(200ms);
    const auto closed = std::chrono::steady_clock::now();
    running->on_window_event("main", platform::WindowEvent::Destroyed);
    tasks.thread.join();
    // The time limit in settings() is 10 s, so a join within 2 s means that the transfer was
    // broken off and did not run into that limit.
    EXPECT_LT(std::chrono::steady_clock::now() - closed, 2s);
    EXPECT_TRUE(installed.empty());
    EXPECT_EQ(std::vector<std::string>{}, lines);
}

// The download passes its check and the package is altered while it waits, so the signature must
// be checked again before `install` is called.
TEST_F(UpdateCheck, APackageThatFailsTheSecondCheckIsNotInstalled) {
    write_text(harness->dir() / "pkg.bin", kPackage);
    const std::string signature = harness->sign("pkg.bin", "version:0.3.0");
    harness->serve({{"/updates/latest.json", {{"body", manifest("0.3.0", "pkg.bin", signature).dump()}}},
                    {"/pkg.bin", {{"file", "pkg.bin"}}}});
    auto running = service(settings());
    SyncTasks tasks;
    running->start(tasks);
    // Taking the update empties the slot, so it has to be put back below for the window event to
    // find it.
    auto update = running->pending()->take();
    ASSERT_TRUE(update);
    // The signature stored with the update stays as it was and no longer fits the longer package.
    update->package += "changed in memory";
    running->pending()->put(std::move(*update));
    running->on_window_event("main", platform::WindowEvent::Destroyed);
    EXPECT_TRUE(installed.empty());
    EXPECT_EQ(std::vector<std::string>{"Не удалось установить обновление: подпись пакета не сходится с его содержимым"},
              lines);
}

}  // namespace
}  // namespace kvilta::update_tests
