// Test driver: runs the host as the program does and looks into its page.
//
//   kvilta_driver [--site built|standin] [--asset BYTES] [--dialog cancel|PATH]... [--replace yes|no]...
//                 [--console]
//                 [--eval BODY | --load URL | --foreign | --shot PNG]... [-- host arguments]
//
// After the start page has loaded, runs the steps in order and prints one line each:
// --eval runs BODY as an async function in the page and prints its result as JSON;
// --load loads URL as the host would; --foreign loads a page of another origin past the
// navigation guard; --shot raises the window and writes what its page shows as a PNG. Each --dialog
// answers one save dialog in place of the system's (a path, or cancel) and prints what the
// dialog was asked to show; each --replace answers one question whether to replace a file
// and prints the file's name. Without them the real dialogs open. --asset adds to the site an
// embedded file "/bench/asset.bin" of BYTES pseudo-random bytes. Timings go to stderr. The
// update service asks only a closed port of 127.0.0.1.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include <brotli/encode.h>

#include "gtk/shell.hpp"
#include "host/app.hpp"
#include "host/wire.hpp"

namespace {

using kvilta::gtk::WebWindow;

double ms_since_start() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: start time in clock ticks
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 - started;
}

// Runs `work` on the main loop, outside the caller's stack.
void later(std::function<void()> work) {
    g_idle_add(
        [](gpointer data) {
            std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
            (*work)();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)));
}

class ScriptedDialog final : public kvilta::platform::SaveDialog {
public:
    std::deque<std::string> answers;
    std::deque<bool> replies;  // to "replace it?"; no when none is left

    void choose(const kvilta::platform::SaveDialogOptions& options,
                std::function<void(std::optional<std::filesystem::path>)> done) override {
        std::cout << kvilta::Json{{"dialog",
                                   {{"title", options.title},
                                    {"name", options.suggested_name},
                                    {"filter", options.filter_name},
                                    {"extension", options.filter_extension}}}}
                         .dump()
                  << std::endl;
        std::optional<std::filesystem::path> chosen;
        if (!answers.empty() && answers.front() != "cancel") chosen = answers.front();
        if (!answers.empty()) answers.pop_front();
        later([done = std::move(done), chosen = std::move(chosen)] { done(chosen); });
    }

    void confirm_replace(const std::filesystem::path& path, std::function<void(bool)> done) override {
        std::cout << kvilta::Json{{"replace", path.filename().string()}}.dump() << std::endl;
        const bool yes = !replies.empty() && replies.front();
        if (!replies.empty()) replies.pop_front();
        later([done = std::move(done), yes] { done(yes); });
    }
};

// `base` with one more file, "/bench/asset.bin", built in memory.
struct SiteWithAsset {
    std::string blob;
    std::vector<kvilta::EmbeddedFile> files;
    kvilta::EmbeddedSite site{};

    SiteWithAsset(const kvilta::EmbeddedSite& base, std::size_t size) : files(base.files.begin(), base.files.end()) {
        std::size_t end = 0;
        for (const auto& file : base.files) end = std::max(end, file.offset + file.compressed_size);
        blob.assign(base.blob, end);
        std::string asset(size, '\0');
        std::uint64_t x = 88172645463325252ull;
        for (char& c : asset) {  // xorshift: as incompressible as a launch file of random bytes
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            c = static_cast<char>(x);
        }
        std::size_t packed = BrotliEncoderMaxCompressedSize(size);
        std::string compressed(packed, '\0');
        BrotliEncoderCompress(1, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, size,
                              reinterpret_cast<const uint8_t*>(asset.data()), &packed,
                              reinterpret_cast<uint8_t*>(compressed.data()));
        files.push_back({"/bench/asset.bin", blob.size(), packed, size, ""});
        blob.append(compressed, 0, packed);
        site = {blob.data(), files};
    }
};

struct Step {
    enum { Eval, Load, Foreign, Shot } kind;
    std::string body;
};

constexpr auto guard_match = GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA);

struct Driver {
    WebWindow* window = nullptr;
    std::deque<Step> steps;
    bool started = false;
    bool waiting_for_load = false;
    bool guard_blocked = false;

    // Steps start outside the web view's signal handlers.
    void next_later() {
        g_idle_add(
            [](gpointer self) {
                static_cast<Driver*>(self)->next();
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void next() {
        if (steps.empty()) return gtk_widget_destroy(GTK_WIDGET(window->gtk_window()));
        Step step = std::move(steps.front());
        steps.pop_front();
        WebKitWebView* view = window->web_view();
        if (step.kind == Step::Shot) {
            // What the X server shows of the window, once it is raised over the others and painted.
            gtk_window_present(window->gtk_window());
            g_timeout_add(400, on_shot, new std::pair<Driver*, std::string>(this, step.body));
            return;
        }
        if (step.kind == Step::Load) {
            waiting_for_load = true;
            webkit_web_view_load_uri(view, step.body.c_str());
            return;
        }
        if (step.kind == Step::Foreign) {
            const guint id = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
            // The guard is the view's decide-policy handler whose data is the window.
            g_signal_handlers_block_matched(view, guard_match, id, 0, nullptr, nullptr, window);
            guard_blocked = waiting_for_load = true;
            webkit_web_view_load_html(view, "<!doctype html><title>foreign</title><p>foreign",
                                      "http://foreign.invalid/");
            return;
        }
        webkit_web_view_call_async_javascript_function(view, step.body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                       on_result, this);
    }

    static void on_result(GObject* view, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (!value) {
            std::cout << kvilta::Json{{"exception", error->message}}.dump() << std::endl;
            g_error_free(error);
        } else {
            gchar* json = jsc_value_to_json(value, 0);
            std::cout << (json ? json : "undefined") << std::endl;
            g_free(json);
            g_object_unref(value);
        }
        static_cast<Driver*>(self)->next();
    }

    // The page as the web view last drew it: a read of the X window may give an older frame.
    static gboolean on_shot(gpointer data) {
        auto* shot = static_cast<std::pair<Driver*, std::string>*>(data);
        webkit_web_view_get_snapshot(shot->first->window->web_view(), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot, shot);
        return G_SOURCE_REMOVE;
    }

    static void on_snapshot(GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::pair<Driver*, std::string>> shot(static_cast<std::pair<Driver*, std::string>*>(data));
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        const bool written =
            surface && cairo_surface_write_to_png(surface, shot->second.c_str()) == CAIRO_STATUS_SUCCESS;
        if (surface) cairo_surface_destroy(surface);
        std::cerr << "shot " << shot->second << (written ? "" : " failed") << std::endl;
        shot->first->next();
    }

    static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        auto* driver = static_cast<Driver*>(self);
        if (event != WEBKIT_LOAD_FINISHED) return;
        if (!driver->started) {
            driver->started = true;
            std::cerr << "load-finished-ms " << ms_since_start() << std::endl;
            driver->next_later();
        } else if (driver->waiting_for_load) {
            driver->waiting_for_load = false;
            if (driver->guard_blocked) {
                const guint id = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
                g_signal_handlers_unblock_matched(view, guard_match, id, 0, nullptr, nullptr, driver->window);
                driver->guard_blocked = false;
            }
            std::cout << kvilta::Json{{"loaded", webkit_web_view_get_uri(view)}}.dump() << std::endl;
            driver->next_later();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Driver driver;
    ScriptedDialog dialog;
    kvilta::HostOptions options;
    bool console = false;
    std::size_t asset = 0;
    std::vector<std::string> host_arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--") {
            host_arguments.assign(argv + i + 1, argv + argc);
            break;
        } else if (arg == "--site" && has_value) {
            const std::string site = argv[++i];
            options.site = site == "standin" ? &kvilta::standin_site() : &kvilta::built_site();
        } else if (arg == "--dialog" && has_value) {
            dialog.answers.emplace_back(argv[++i]);
            options.save_dialog = &dialog;
        } else if (arg == "--replace" && has_value) {
            dialog.replies.push_back(std::string(argv[++i]) == "yes");
            options.save_dialog = &dialog;
        } else if (arg == "--eval" && has_value) {
            driver.steps.push_back({Step::Eval, argv[++i]});
        } else if (arg == "--load" && has_value) {
            driver.steps.push_back({Step::Load, argv[++i]});
        } else if (arg == "--shot" && has_value) {
            driver.steps.push_back({Step::Shot, argv[++i]});
        } else if (arg == "--foreign") {
            driver.steps.push_back({Step::Foreign, {}});
        } else if (arg == "--asset" && has_value) {
            asset = std::stoul(argv[++i]);
        } else if (arg == "--console") {
            console = true;
        } else {
            std::cerr << "kvilta_driver: unknown argument " << arg << std::endl;
            return 2;
        }
    }
    std::optional<SiteWithAsset> with_asset;
    if (asset) {
        with_asset.emplace(options.site ? *options.site : kvilta::built_site(), asset);
        options.site = &with_asset->site;
    }
    kvilta::updates::Settings updates = kvilta::updates::settings_from(kvilta::kConfig.updates);
    updates.endpoint = "https://127.0.0.1:9/updates/latest.json";
    options.updates = &updates;
    options.on_window = [&](kvilta::platform::Window& window) {
        auto* opened = dynamic_cast<WebWindow*>(&window);
        driver.window = opened;
        WebKitWebView* view = opened->web_view();
        if (console)
            webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
        g_signal_connect(view, "load-changed", G_CALLBACK(Driver::on_load), &driver);
        g_signal_connect(opened->gtk_window(), "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) {
                             std::cerr << "window-mapped-ms " << ms_since_start() << std::endl;
                             return FALSE;
                         }),
                         nullptr);
    };
    return kvilta::run_host(std::move(host_arguments), options);
}
