#include "gtk/shell.hpp"

#include <cerrno>
#include <cstring>
#include <vector>

namespace kvilta::gtk {
namespace {

using Work = std::function<void()>;

gboolean run_on_main(gpointer data) {
  std::unique_ptr<Work> work(static_cast<Work*>(data));
  (*work)();
  return G_SOURCE_REMOVE;
}

void run_in_pool(gpointer data, gpointer) {
  std::unique_ptr<Work> work(static_cast<Work*>(data));
  (*work)();
}

// "*.[lL][eE][fF]": the filter matches the extension in any case.
std::string any_case_glob(const std::string& extension) {
  std::string glob = "*.";
  for (char c : extension) {
    const char l = static_cast<char>(g_ascii_tolower(c)), u = static_cast<char>(g_ascii_toupper(c));
    glob += l == u ? std::string(1, c) : std::string("[") + l + u + "]";
  }
  return glob;
}

class GtkSaveDialog final : public platform::SaveDialog {
 public:
  explicit GtkSaveDialog(GtkWindow* parent) : parent_(parent) {}

  void choose(const platform::SaveDialogOptions& options,
              std::function<void(std::optional<std::filesystem::path>)> done) override {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(options.title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, options.filter_name.c_str());
    gtk_file_filter_add_pattern(filter, any_case_glob(options.filter_extension).c_str());
    gtk_file_chooser_add_filter(files, filter);
    gtk_file_chooser_set_current_name(files, options.suggested_name.c_str());
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Done(std::move(done)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

 private:
  using Done = std::function<void(std::optional<std::filesystem::path>)>;

  static void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    std::optional<std::filesystem::path> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        chosen = std::filesystem::path(name);
        g_free(name);
      }
    }
    g_object_unref(dialog);
    (*done)(std::move(chosen));
  }

  GtkWindow* parent_;
};

class Shell;

class Window final : public WebWindow {
 public:
  Window(Shell& shell, const WindowConfig& config, const std::string& url);

  std::string_view label() const override { return label_; }
  platform::SaveDialog& save_dialog() override { return dialog_; }
  WebKitWebView* web_view() const override { return view_; }
  GtkWindow* gtk_window() const override { return window_; }

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  Shell& shell_;
  std::string label_;
  GtkWindow* window_;
  WebKitWebView* view_;
  GtkSaveDialog dialog_;
};

class Shell final : public platform::Shell {
 public:
  explicit Shell(platform::ShellSettings settings) : settings_(std::move(settings)) {}

  ~Shell() override {
    if (pool_) g_thread_pool_free(pool_, FALSE, TRUE);  // lets writes in progress finish
    windows_.clear();
    if (context_) g_object_unref(context_);
  }

  bool build(std::string& error) {
    g_set_prgname(settings_.identifier.c_str());  // the window's class, matching the desktop entry
    g_set_application_name(settings_.product_name.c_str());
    if (!gtk_init_check(nullptr, nullptr)) {
      error = "не удалось подключиться к дисплею";
      return false;
    }
    gchar* data = g_build_filename(g_get_user_data_dir(), settings_.identifier.c_str(), "webview", nullptr);
    gchar* cache = g_build_filename(g_get_user_cache_dir(), settings_.identifier.c_str(), "webview", nullptr);
    const bool made = g_mkdir_with_parents(data, 0700) == 0;
    if (!made) error = std::string("не удалось создать папку «") + data + "»: " + std::strerror(errno);
    WebKitWebsiteDataManager* storage = made ? webkit_website_data_manager_new("base-data-directory", data,
                                                                               "base-cache-directory", cache, nullptr)
                                             : nullptr;
    g_free(data);
    g_free(cache);
    if (!storage) return false;
    context_ = webkit_web_context_new_with_website_data_manager(storage);
    g_object_unref(storage);

    webkit_web_context_register_uri_scheme(context_, settings_.scheme.c_str(), on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, settings_.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, settings_.scheme.c_str());

    GError* failure = nullptr;
    pool_ = g_thread_pool_new(run_in_pool, nullptr, 4, FALSE, &failure);
    if (!pool_) {
      error = failure->message;
      g_error_free(failure);
      return false;
    }
    return true;
  }

  platform::Window& open_window(const WindowConfig& config, const std::string& url) override {
    windows_.push_back(std::make_unique<Window>(*this, config, url));
    ++open_;
    return *windows_.back();
  }

  void run(std::function<void()> ready, std::function<void(platform::Window&, platform::WindowEvent)> on_event) override {
    on_event_ = std::move(on_event);
    on_main(std::move(ready));
    gtk_main();
  }

  void on_main(Work work) override {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_on_main, new Work(std::move(work)), nullptr);
  }

  void in_background(Work work) override { g_thread_pool_push(pool_, new Work(std::move(work)), nullptr); }

  void window_destroyed(Window& window) {
    if (on_event_) on_event_(window, platform::WindowEvent::Destroyed);
    if (--open_ == 0) gtk_main_quit();
  }

  const platform::ShellSettings& settings() const { return settings_; }
  WebKitWebContext* context() const { return context_; }

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    const auto& settings = static_cast<Shell*>(self)->settings_;
    const char* raw = webkit_uri_scheme_request_get_path(request);
    gchar* decoded = g_uri_unescape_string(raw, nullptr);
    auto* resource = new platform::Resource(settings.serve(decoded ? decoded : raw));
    g_free(decoded);

    GBytes* bytes = g_bytes_new_with_free_func(resource->body.data(), resource->body.size(),
                                               [](gpointer r) { delete static_cast<platform::Resource*>(r); },
                                               resource);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(resource->status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, resource->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", resource->content_type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", resource->content_security_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  platform::ShellSettings settings_;
  WebKitWebContext* context_ = nullptr;
  GThreadPool* pool_ = nullptr;
  std::vector<std::unique_ptr<Window>> windows_;
  int open_ = 0;
  std::function<void(platform::Window&, platform::WindowEvent)> on_event_;
};

// Holds a page's pending reply until the host answers.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

std::string string_property(JSCValue* object, const char* name, bool& ok) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string out;
  if (jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    out = text;
    g_free(text);
  } else {
    ok = false;
  }
  g_object_unref(value);
  return out;
}

Window::Window(Shell& shell, const WindowConfig& config, const std::string& url)
    : shell_(shell),
      label_(config.label),
      window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      view_(nullptr),
      dialog_(window_) {
  const auto& settings = shell.settings();
  gtk_window_set_title(window_, std::string(config.title).c_str());
  gtk_window_set_default_size(window_, config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window_, config.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_deletable(window_, config.closable);
  gtk_window_set_decorated(window_, config.decorated);
  gtk_window_set_keep_above(window_, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window_, config.skip_taskbar);
  gtk_window_set_focus_on_map(window_, config.focused);
  if (config.maximized) gtk_window_maximize(window_);
  if (config.fullscreen) gtk_window_fullscreen(window_);
  // GTK offers no separate switches for maximising and minimising, nor for transparency
  // without a compositor; the window keeps GTK's defaults, which match the table. File
  // drops are left to the web view, which hands them to the page.

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Patterns of the allow list name no port; the host checks the full origin of every call.
  std::string own_pages;
  if (GUri* origin = g_uri_parse(settings.origin.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    own_pages.append(g_uri_get_scheme(origin)).append("://").append(g_uri_get_host(origin)).append("/*");
    g_uri_unref(origin);
  }
  const char* allow[] = {own_pages.c_str(), nullptr};
  const std::string script(platform::injected_script().text);
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  const std::string signal = "script-message-with-reply-received::" + settings.channel;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, settings.channel.c_str(), nullptr);

  view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context(), "user-content-manager", content,
      "default-content-security-policy",
      settings.development_policy.empty() ? nullptr : settings.development_policy.c_str(), nullptr));
  g_object_unref(content);
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), kDevelopment);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  webkit_web_view_load_uri(view_, url.c_str());
  if (config.visible) {
    gtk_widget_show_all(GTK_WIDGET(window_));
    if (config.focused) gtk_window_present(window_);
  }
}

gboolean Window::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  auto* window = static_cast<Window*>(self);
  platform::Call call;
  call.origin = origin_of(webkit_web_view_get_uri(window->view_));
  if (jsc_value_is_object(value)) {
    bool ok = true;
    call.command = string_property(value, "command", ok);
    call.args = string_property(value, "args", ok);
    if (!ok) call.command.clear();
  }
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  window->shell_.settings().on_call(*window, std::move(call), [pending](std::string text) {
    JSCValue* answer = jsc_value_new_string(pending->context, text.c_str());
    webkit_script_message_reply_return_value(pending->reply, answer);
    g_object_unref(answer);
  });
  return TRUE;
}

// Keeps the view on its own origin. A link the user follows elsewhere on the web opens in
// the system browser; every other navigation away is refused.
gboolean Window::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* window = static_cast<Window*>(self);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool own = origin_of(uri) == window->shell_.settings().origin || g_str_equal(uri, "about:blank") ||
                   g_str_equal(uri, "about:srcdoc");
  if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (own) {
    webkit_web_view_load_uri(view, uri);  // there is no second window
  } else if (webkit_navigation_action_is_user_gesture(action)) {
    const char* scheme = g_uri_peek_scheme(uri);  // interned, lower case
    if (scheme && (g_str_equal(scheme, "https") || g_str_equal(scheme, "http") || g_str_equal(scheme, "mailto")))
      gtk_show_uri_on_window(window->window_, uri, GDK_CURRENT_TIME, nullptr);
  }
  return TRUE;
}

void Window::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<Window*>(self);
  window->shell_.window_destroyed(*window);
}

}  // namespace

std::string origin_of(const char* uri) {
  if (!uri) return {};
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return {};
  std::string origin;
  if (const char* host = g_uri_get_host(parsed); host && *host) {
    origin.append(g_uri_get_scheme(parsed)).append("://").append(host);
    if (g_uri_get_port(parsed) > 0) origin.append(":").append(std::to_string(g_uri_get_port(parsed)));
  }
  g_uri_unref(parsed);
  return origin;
}

}  // namespace kvilta::gtk

namespace kvilta::platform {

std::unique_ptr<Shell> make_shell(ShellSettings settings, std::string& error) {
  auto shell = std::make_unique<gtk::Shell>(std::move(settings));
  if (!shell->build(error)) return nullptr;
  return shell;
}

}  // namespace kvilta::platform
