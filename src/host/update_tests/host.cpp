// A test build of the host: the program with the stand-in site, whose update settings
// come from its command line. The shipped program has no such way in.
//
//   kvilta_update_host --endpoint URL --ca FILE --key BASE64 --timeout-ms N
//                      [--close-when-stored | --close-after-ms N] [-- host arguments]
//
// Prints "loaded URL" when the start page has loaded. --close-when-stored destroys the
// window once an update waits in `Pending`; --close-after-ms after N milliseconds.
#include <iostream>
#include <utility>

#include "gtk/shell.hpp"
#include "host/app.hpp"
#include "host/installer.hpp"

namespace {

GtkWidget* window = nullptr;

gboolean close_window(gpointer) {
    if (window) gtk_widget_destroy(std::exchange(window, nullptr));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    kvilta::updates::Settings settings = kvilta::updates::settings_from(kvilta::kConfig.updates);
    int close_after_ms = 0;
    std::vector<std::string> host_arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--") {
            host_arguments.assign(argv + i + 1, argv + argc);
            break;
        } else if (arg == "--endpoint" && has_value) {
            settings.endpoint = argv[++i];
        } else if (arg == "--ca" && has_value) {
            settings.ca_file = argv[++i];
        } else if (arg == "--key" && has_value) {
            settings.public_key = argv[++i];
        } else if (arg == "--timeout-ms" && has_value) {
            settings.timeout = std::chrono::milliseconds(std::stoi(argv[++i]));
        } else if (arg == "--close-after-ms" && has_value) {
            close_after_ms = std::stoi(argv[++i]);
        } else if (arg == "--close-when-stored") {
            settings.on_stored = [] { g_idle_add(close_window, nullptr); };
        } else {
            std::cerr << "kvilta_update_host: unknown argument " << arg << std::endl;
            return 2;
        }
    }
    kvilta::HostOptions options;
    options.site = &kvilta::standin_site();
    options.updates = &settings;
    options.on_window = [&](kvilta::platform::Window& opened) {
        auto& web = dynamic_cast<kvilta::gtk::WebWindow&>(opened);
        window = GTK_WIDGET(web.gtk_window());
        g_signal_connect(web.web_view(), "load-changed",
                         G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer) {
                             if (event == WEBKIT_LOAD_FINISHED)
                                 std::cout << "loaded " << webkit_web_view_get_uri(view) << std::endl;
                         }),
                         nullptr);
        if (close_after_ms > 0) g_timeout_add(static_cast<guint>(close_after_ms), close_window, nullptr);
    };
    return kvilta::run_host(std::move(host_arguments), options);
}
