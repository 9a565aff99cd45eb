// The GTK/WebKitGTK shell. The window type is visible to the test driver, which looks
// into the page through its web view.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/platform.hpp"

namespace kvilta::gtk {

class WebWindow : public platform::Window {
public:
    virtual WebKitWebView* web_view() const = 0;
    virtual GtkWindow* gtk_window() const = 0;
};

// "scheme://host[:port]" of an address; empty when it has none.
std::string origin_of(const char* uri);

}  // namespace kvilta::gtk
