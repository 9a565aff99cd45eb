/*
 * Runs the GTK and WebKit side of the application: native windows, each with one web view, a
 * private URI scheme that serves the pages, and the channel by which pages call the host. A page's
 * message becomes a call to the host's handler, whose answer goes back through a reply kept alive
 * until then. Large byte blocks travel beside that channel as parcels, stored once under a token
 * and claimed once. Widgets, replies and parcels belong to the main thread; other threads reach it
 * by queueing work. The shell must be built before windows are opened, and its loop ends with the
 * last window.
 */
#include "gtk/shell.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace kvilta::gtk {
namespace {

using Work = std::function<void()>;

// Where a page's bytes are exchanged with the host, under its own origin.
constexpr const char* kParcelPath = "/.kvilta/bytes/";
// The largest upload taken: the largest file the host reads.
constexpr std::size_t kParcelLimit = 52428800;

// Takes ownership of the queued Work, so it is freed after its single run. G_SOURCE_REMOVE drops
// the idle source; keeping it would run the callback again with a freed pointer.
gboolean run_on_main(gpointer data) {
    std::unique_ptr<Work> work(static_cast<Work*>(data));
    (*work)();
    return G_SOURCE_REMOVE;
}

// Pool counterpart of run_on_main: it owns the Work in the same way but runs on a pool thread, so
// the work must not touch widgets or parcels directly.
void run_in_pool(gpointer data, gpointer) {
    std::unique_ptr<Work> work(static_cast<Work*>(data));
    (*work)();
}

// "*.[lL][eE][fF]": the filter matches the extension in any case.
std::string any_case_glob(const std::string& extension) {
    // For "mp3" the result is "*.[mM][pP]3": a character whose two cases are equal, such as a
    // digit, goes in as it is, and a letter becomes a two-character set.
    std::string glob = "*.";
    for (char c : extension) {
        const char l = static_cast<char>(g_ascii_tolower(c)), u = static_cast<char>(g_ascii_toupper(c));
        glob += l == u ? std::string(1, c) : std::string("[") + l + u + "]";
    }
    return glob;
}

// Both dialogs return at once and report later through a callback. The callback is moved to the
// heap, travels as the signal's user data and is taken back by the response handler, which frees
// it after the call.
class GtkSaveDialog final : public platform::SaveDialog {
public:
    explicit GtkSaveDialog(GtkWindow* parent) : parent_(parent) {}

    void choose(const platform::SaveDialogOptions& options,
                std::function<void(std::optional<std::filesystem::path>)> done) override {
        // This reference is owned here and outlives the function, because the dialog is still open
        // when choose returns. on_response releases it.
        GtkFileChooserNative* chooser =
            gtk_file_chooser_native_new(options.title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        // GTK itself asks before a name that already exists is accepted, so a path from choose has
        // had that question answered.
        gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, options.filter_name.c_str());
        gtk_file_filter_add_pattern(filter, any_case_glob(options.filter_extension).c_str());
        gtk_file_chooser_add_filter(files, filter);
        gtk_file_chooser_set_current_name(files, options.suggested_name.c_str());
        // Connected before the dialog is shown, so no response can arrive without a handler to
        // free the callback.
        g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Done(std::move(done)));
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    }

    // Asks about a path that did not come through the chooser's own overwrite question. The
    // display names are converted to UTF-8 for showing only; the path itself is not changed.
    void confirm_replace(const std::filesystem::path& path, std::function<void(bool)> done) override {
        gchar* name = g_filename_display_basename(path.c_str());
        gchar* folder_path = g_path_get_dirname(path.c_str());
        gchar* folder = g_filename_display_basename(folder_path);
        GtkWidget* question = gtk_message_dialog_new(
            parent_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
            GTK_BUTTONS_NONE, "Файл «%s» уже существует. Заменить его?", name);
        gtk_message_dialog_format_secondary_text(
            GTK_MESSAGE_DIALOG(question), "Он уже есть в папке «%s». Замена перезапишет его содержимое.", folder);
        // The message texts were formatted into the dialog's own copies, so the three strings can
        // go now.
        g_free(name);
        g_free(folder_path);
        g_free(folder);
        gtk_window_set_title(GTK_WINDOW(question), "Квилта — заменить файл");
        gtk_dialog_add_buttons(GTK_DIALOG(question), "_Отмена", GTK_RESPONSE_CANCEL, "_Заменить", GTK_RESPONSE_ACCEPT,
                               nullptr);
        // Pressing Enter without choosing a button therefore keeps the existing file.
        gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
        g_signal_connect(
            question, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                std::unique_ptr<std::function<void(bool)>> done(static_cast<std::function<void(bool)>*>(data));
                // The dialog goes first, so it is off the screen if the callback opens another
                // one. Any response but ACCEPT, closing the dialog included, counts as a refusal.
                gtk_widget_destroy(GTK_WIDGET(dialog));
                (*done)(response == GTK_RESPONSE_ACCEPT);
            }),
            new std::function<void(bool)>(std::move(done)));
        gtk_widget_show(question);
    }

private:
    using Done = std::function<void(std::optional<std::filesystem::path>)>;

    static void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        // Stays empty on cancel, and also when the chooser has no local file name to give, so the
        // caller sees both as "nothing chosen".
        std::optional<std::filesystem::path> chosen;
        if (response == GTK_RESPONSE_ACCEPT) {
            if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                chosen = std::filesystem::path(name);
                g_free(name);
            }
        }
        // Balances the reference made in choose. The chosen path has been copied out by now, so
        // the callback does not depend on the dialog.
        g_object_unref(dialog);
        (*done)(std::move(chosen));
    }

    GtkWindow* parent_;
};

class Shell;

// One top-level GTK window holding one web view. Signal handlers receive its raw address as user
// data, so the object must neither move nor be deleted while the widgets can still emit signals;
// Shell keeps it behind a unique_ptr for that reason.
class Window final : public WebWindow {
public:
    Window(Shell& shell, const WindowConfig& config, const std::string& url);

    std::string_view label() const override { return label_; }
    platform::SaveDialog& save_dialog() override { return dialog_; }
    WebKitWebView* web_view() const override { return view_; }
    GtkWindow* gtk_window() const override { return window_; }
    void present() override { gtk_window_present(window_); }
    void notify_page(std::string_view event) override;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    Shell& shell_;
    std::string label_;
    // Must stay declared before dialog_, which is constructed from it: members are initialised in
    // declaration order, whatever the order of the initialiser list.
    GtkWindow* window_;
    WebKitWebView* view_;
    GtkSaveDialog dialog_;
};

// Owns the web context, the thread pool, the windows and the waiting parcels. Call build first and
// use the shell only if it returned true; open_window needs the context and in_background needs
// the pool.
class Shell final : public platform::Shell {
public:
    explicit Shell(platform::ShellSettings settings) : settings_(std::move(settings)) {}

    ~Shell() override {
        // The tests for null matter because build can fail before either object exists. Queued
        // work is run as well as work in progress, and the wait comes before any member is
        // destroyed.
        if (pool_) g_thread_pool_free(pool_, FALSE, TRUE);  // lets writes in progress finish
        windows_.clear();
        if (context_) g_object_unref(context_);
    }

    // Sets up in dependency order: names, display, storage folder, web context, scheme, pool. On
    // failure it returns false with error filled in, and the destructor releases whatever had been
    // made.
    bool build(std::string& error) {
        g_set_prgname(settings_.identifier.c_str());  // the window's class, matching the desktop entry
        g_set_application_name(settings_.product_name.c_str());
        if (!gtk_init_check(nullptr, nullptr)) {
            error = "не удалось подключиться к дисплею";
            return false;
        }
        gchar* data = g_build_filename(g_get_user_data_dir(), settings_.identifier.c_str(), "webview", nullptr);
        gchar* cache = g_build_filename(g_get_user_cache_dir(), settings_.identifier.c_str(), "webview", nullptr);
        // Mode 0700 lets only the user into the folder. One that already exists counts as made, so
        // later starts take the same path.
        const bool made = g_mkdir_with_parents(data, 0700) == 0;
        if (!made) error = std::string("не удалось создать папку «") + data + "»: " + std::strerror(errno);
        // A null storage stands for a failed folder, whose error text is already written. The
        // return waits until both paths are freed.
        WebKitWebsiteDataManager* storage =
            made ? webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr)
                 : nullptr;
        g_free(data);
        g_free(cache);
        if (!storage) return false;
        context_ = webkit_web_context_new_with_website_data_manager(storage);
        // The context holds its own reference to the data manager.
        g_object_unref(storage);

        // The scheme handler keeps this raw pointer, so the shell must stay at one address for as
        // long as the context can serve requests.
        webkit_web_context_register_uri_scheme(context_, settings_.scheme.c_str(), on_scheme_request, this, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
        // Pages under the scheme are treated as a secure origin, and cross-origin rules apply to
        // requests for it as they do for http.
        webkit_security_manager_register_uri_scheme_as_secure(security, settings_.scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, settings_.scheme.c_str());

        GError* failure = nullptr;
        // At most four pieces of work run at once; a fifth waits in the pool's queue until a
        // thread is free.
        pool_ = g_thread_pool_new(run_in_pool, nullptr, 4, FALSE, &failure);
        if (!pool_) {
            error = failure->message;
            g_error_free(failure);
            return false;
        }
        return true;
    }

    // The returned reference stays valid as more windows open: growing the vector moves the
    // pointers, not the windows.
    platform::Window& open_window(const WindowConfig& config, const std::string& url) override {
        windows_.push_back(std::make_unique<Window>(*this, config, url));
        ++open_;
        return *windows_.back();
    }

    void run(std::function<void()> ready,
             std::function<void(platform::Window&, platform::WindowEvent)> on_event) override {
        on_event_ = std::move(on_event);
        // Queued rather than called, so ready runs inside the loop, with on_event_ already set.
        // gtk_main then blocks until window_destroyed counts the last window out.
        on_main(std::move(ready));
        gtk_main();
    }

    void on_main(Work work) override {
        // May be called from any thread; this is how pool work gets back to the widgets. Default
        // priority puts it ahead of ordinary idle work, and pieces queued one after another run in
        // that order.
        g_idle_add_full(G_PRIORITY_DEFAULT, run_on_main, new Work(std::move(work)), nullptr);
    }

    void in_background(Work work) override { g_thread_pool_push(pool_, new Work(std::move(work)), nullptr); }

    // With two windows open, closing one leaves open_ at 1 and the loop running; closing the other
    // brings it to 0 and ends it. The event goes out before the count drops, so a window opened by
    // the handler keeps the loop alive. The Window object stays in windows_ until the shell goes,
    // so the reference passed on remains valid.
    void window_destroyed(Window& window) {
        if (on_event_) on_event_(window, platform::WindowEvent::Destroyed);
        if (--open_ == 0) gtk_main_quit();
    }

    const platform::ShellSettings& settings() const { return settings_; }
    WebKitWebContext* context() const { return context_; }

private:
    // Answers every request under the scheme. The parcel prefix is tested on the path as received:
    // "/.kvilta/bytes/abc" goes to serve_parcel with the token "abc", and other paths are
    // unescaped and handed to the host's serve function.
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
        auto* shell = static_cast<Shell*>(self);
        const char* raw = webkit_uri_scheme_request_get_path(request);
        if (g_str_has_prefix(raw, kParcelPath)) return shell->serve_parcel(request, raw + std::strlen(kParcelPath));
        // Null when an escape is malformed or stands for a NUL; the path is then passed on as it
        // came.
        gchar* decoded = g_uri_unescape_string(raw, nullptr);
        auto* resource = new platform::Resource(shell->settings_.serve(decoded ? decoded : raw));
        g_free(decoded);
        // The body is lent to WebKit without a copy. The resource is deleted with the last
        // reference to these bytes, which may be after this function has returned.
        GBytes* bytes = g_bytes_new_with_free_func(
            resource->body.data(), resource->body.size(),
            [](gpointer r) { delete static_cast<platform::Resource*>(r); }, resource);
        respond(request, resource->status, resource->content_type.c_str(), bytes,
                resource->content_security_policy.c_str());
    }

    // Takes over the caller's reference to bytes. A null policy sends no Content-Security-Policy
    // header.
    static void respond(WebKitURISchemeRequest* request, int status, const char* content_type, GBytes* bytes,
                        const char* policy) {
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
        webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
        webkit_uri_scheme_response_set_content_type(response, content_type);
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Type", content_type);
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        if (policy) soup_message_headers_append(headers, "Content-Security-Policy", policy);
        // The response takes ownership of the headers, so they are not released here.
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        // Released last, because content_type and policy may point into the resource that these
        // bytes keep alive.
        g_bytes_unref(bytes);
    }

    static void respond_text(WebKitURISchemeRequest* request, int status, const std::string& text) {
        // g_bytes_new copies the text, so a temporary string may be passed.
        respond(request, status, "text/plain; charset=utf-8", g_bytes_new(text.data(), text.size()), nullptr);
    }

    // Bytes of a call or an answer, carried apart from the message channel: a page of the own
    // origin uploads them (POST) before its call, or fetches an answer's (GET) once.
    void serve_parcel(WebKitURISchemeRequest* request, std::string_view token) {
        // The check uses the address the view shows at this moment, so a view that has left the
        // application's origin can neither store nor claim parcels.
        WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
        if (!view || origin_of(webkit_web_view_get_uri(view)) != settings_.origin)
            return respond_text(request, 403, "");
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        if (method && g_str_equal(method, "POST") && token.empty()) {
            // The body stream comes with a reference of its own, which on_read releases at the
            // end. A POST without a body still gets a token, for an empty parcel.
            GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
            if (!body) return respond_text(request, 200, parcels_.put({}));
            // The extra reference keeps the request alive until the last chunk is read and
            // answered. The upload deletes itself in on_read.
            auto* upload = new Upload{this, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), body, {}};
            return upload->next();
        }
        // A request without a token matches nothing and gets 404, as does a second request for a
        // token already claimed.
        std::optional<std::vector<std::uint8_t>> bytes = parcels_.take(std::string(token));
        if (!bytes) return respond_text(request, 404, "");
        // Moved to the heap so that WebKit can read the bytes in place; they are deleted with the
        // last reference to the GBytes.
        auto* owned = new std::vector<std::uint8_t>(std::move(*bytes));
        respond(request, 200, "application/octet-stream",
                g_bytes_new_with_free_func(
                    owned->data(), owned->size(), [](gpointer b) { delete static_cast<std::vector<std::uint8_t>*>(b); },
                    owned),
                nullptr);
    }

    // An upload's body, read chunk by chunk without holding the main loop.
    struct Upload {
        Shell* shell;
        WebKitURISchemeRequest* request;
        GInputStream* body;
        std::vector<std::uint8_t> data;

        // Asks for up to 1 MiB. on_read calls this again after each chunk that fits, so one read
        // at most is pending and the main loop runs in between.
        void next() { g_input_stream_read_bytes_async(body, 1 << 20, G_PRIORITY_DEFAULT, nullptr, on_read, this); }

        static void on_read(GObject* stream, GAsyncResult* result, gpointer self) {
            auto* upload = static_cast<Upload*>(self);
            GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, nullptr);
            // A null chunk means the read failed, and an empty one means the end of the stream;
            // the branches below rest on that difference.
            const gsize size = chunk ? g_bytes_get_size(chunk) : 0;
            // The limit is 50 chunks of 1 MiB. An upload of exactly that size passes, since 49 MiB
            // plus 1 MiB equals the limit; one more byte fails the test and is answered with 413.
            if (chunk && size > 0 && upload->data.size() + size <= kParcelLimit) {
                const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, nullptr));
                upload->data.insert(upload->data.end(), data, data + size);
                g_bytes_unref(chunk);
                return upload->next();
            }
            // Reached once per upload. A chunk that still has bytes here can only have gone over
            // the limit, so what was gathered is dropped; an empty one completes the upload, and
            // the answer's text is the new token.
            if (!chunk)
                respond_text(upload->request, 500, "");
            else if (size > 0)
                respond_text(upload->request, 413, "");
            else
                respond_text(upload->request, 200, upload->shell->parcels_.put(std::move(upload->data)));
            if (chunk) g_bytes_unref(chunk);
            g_object_unref(upload->body);
            g_object_unref(upload->request);
            // Nothing may use the upload after this. The branch that reads on returns earlier for
            // the same reason.
            delete upload;
        }
    };

public:
    // Parcels waiting to be claimed, by token; used on the main thread only.
    class Parcels {
    public:
        // Stores the bytes under a fresh random token and returns it. With 16 parcels waiting, a
        // 17th pushes out the oldest, whose token then fails in take.
        std::string put(std::vector<std::uint8_t> bytes) {
            gchar* uuid = g_uuid_string_random();
            std::string token(uuid);
            g_free(uuid);
            if (order_.size() == kKept) {  // never claimed: the page that made it is gone
                items_.erase(order_.front());
                order_.erase(order_.begin());
            }
            items_.emplace(token, std::move(bytes));
            order_.push_back(token);
            return token;
        }
        // Moves the bytes out and forgets the token, so each parcel can be claimed once. Unknown,
        // evicted and already claimed tokens all give nullopt.
        std::optional<std::vector<std::uint8_t>> take(const std::string& token) {
            const auto found = items_.find(token);
            if (found == items_.end()) return std::nullopt;
            std::vector<std::uint8_t> bytes = std::move(found->second);
            items_.erase(found);
            // The search cannot miss, because put and take change both containers together.
            order_.erase(std::find(order_.begin(), order_.end(), token));
            return bytes;
        }

    private:
        // One bound for all windows and both directions: uploads waiting for their call count
        // together with answers waiting to be fetched.
        static constexpr std::size_t kKept = 16;
        std::map<std::string, std::vector<std::uint8_t>> items_;
        // The same tokens as in items_, oldest first. The map sorts by token and cannot tell which
        // parcel came first.
        std::vector<std::string> order_;
    };
    Parcels& parcels() { return parcels_; }

private:
    Parcels parcels_;
    platform::ShellSettings settings_;
    WebKitWebContext* context_ = nullptr;
    GThreadPool* pool_ = nullptr;
    std::vector<std::unique_ptr<Window>> windows_;
    int open_ = 0;
    // Empty until run sets it, which is why window_destroyed tests it first.
    std::function<void(platform::Window&, platform::WindowEvent)> on_event_;
};

// Holds a page's pending reply until the host answers.
struct PendingReply {
    // Both are borrowed from the message signal and would not outlast its handler; the references
    // taken here let the host answer later. The context is needed to build the answer's value.
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
};

// A string property whole: NULs kept, and nullopt unless it is well-formed UTF-16 (a lone
// surrogate would end the converted text early).
std::optional<std::string> string_property(JSCValue* object, const char* name) {
    // A missing property reads as undefined, which is not a string, and so ends as nullopt.
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::optional<std::string> out;
    if (jsc_value_is_string(value)) {
        GBytes* bytes = jsc_value_to_string_as_bytes(value);
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        JSCValue* length = jsc_value_object_get_property(value, "length");
        const auto units = static_cast<glong>(jsc_value_to_double(length));
        glong written = 0;  // UTF-16 units of the converted text
        for (gsize i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(data[i]);
            // Continuation bytes add nothing, a four-byte sequence adds the two units of a
            // surrogate pair, and any other lead byte adds one. "a😀" is the bytes 61 F0 9F 98 80,
            // giving 1 + 2 = 3, the same as its length in JavaScript.
            written += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
        }
        // An empty string can come with a null data pointer, hence the fallback.
        if (written == units) out.emplace(data ? data : "", size);
        g_object_unref(length);
        g_bytes_unref(bytes);
    }
    g_object_unref(value);
    return out;
}

// The parcels a message names beside its JSON: an array of tokens, each claimed once;
// nullopt when one is not a parcel of this shell.
std::optional<std::vector<std::vector<std::uint8_t>>> parcels_property(JSCValue* object, const char* name,
                                                                       Shell::Parcels& parcels) {
    std::vector<std::vector<std::uint8_t>> out;
    JSCValue* list = jsc_value_object_get_property(object, name);
    // A message without the property is fine and yields an empty list. Anything else that is not
    // an array is refused.
    bool ok = jsc_value_is_undefined(list);
    if (jsc_value_is_array(list)) {
        JSCValue* length = jsc_value_object_get_property(list, "length");
        const auto count = static_cast<guint>(jsc_value_to_double(length));
        g_object_unref(length);
        ok = true;
        for (guint i = 0; ok && i < count; ++i) {
            JSCValue* item = jsc_value_object_get_property_at_index(list, i);
            gchar* token = jsc_value_is_string(item) ? jsc_value_to_string(item) : nullptr;
            // Claiming removes the parcel, so a token listed twice fails the second time. The loop
            // stops at the first failure, and parcels already claimed are dropped with out.
            auto bytes = token ? parcels.take(token) : std::nullopt;
            ok = bytes.has_value();
            if (ok) out.push_back(std::move(*bytes));
            g_free(token);
            g_object_unref(item);
        }
    }
    g_object_unref(list);
    if (!ok) return std::nullopt;
    return out;
}

// The answer as the page's bridge reads it: the JSON text alone, or an array of the text
// and the token of each of its parcels.
JSCValue* reply_value(JSCContext* context, platform::Payload payload, Shell::Parcels& parcels) {
    // Without byte blocks the page receives a plain string. With two of them it receives an array
    // of three: the JSON text, then the two tokens in the order of payload.bytes, each to be
    // fetched once through serve_parcel.
    if (payload.bytes.empty()) return jsc_value_new_string(context, payload.json.c_str());
    std::vector<std::string> texts{std::move(payload.json)};
    for (auto& bytes : payload.bytes) texts.push_back(parcels.put(std::move(bytes)));
    // Filled only once texts is complete: growing that vector moves its strings and would leave
    // earlier pointers dangling. The closing null marks the end of the list.
    std::vector<const char*> strv;
    for (const std::string& text : texts) strv.push_back(text.c_str());
    strv.push_back(nullptr);
    return jsc_value_new_array_from_strv(context, strv.data());
}

// Sets up the window, then the content manager, then the view, and loads the page last, so that
// the script, the message handler and the navigation check are in place before the first document.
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
    // Injected at document start, so it runs before the page's own scripts, and in the top frame
    // only, so embedded frames do not get it.
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
    // The detail after "::" limits on_message to this one channel. It is connected before the
    // channel is registered, so no message can arrive unheard.
    const std::string signal = "script-message-with-reply-received::" + settings.channel;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, settings.channel.c_str(), nullptr);

    // An empty development policy is passed as null, which leaves the view without a default
    // policy. The view holds its own reference to the content manager, so the local one is
    // released right after.
    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context(), "user-content-manager", content,
                     "default-content-security-policy",
                     settings.development_policy.empty() ? nullptr : settings.development_policy.c_str(), nullptr));
    g_object_unref(content);
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), kDevelopment);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

    // Loading starts even for a window configured as not visible; only showing it depends on the
    // settings.
    webkit_web_view_load_uri(view_, url.c_str());
    if (config.visible) {
        gtk_widget_show_all(GTK_WIDGET(window_));
        if (config.focused) gtk_window_present(window_);
    }
}

// Turns a page's message into a Call and gives it to the host. The origin is read from the view,
// not from the message, so the page cannot state it itself. A message that lacks a well-formed
// part still reaches the host, but with command and args left at their defaults, so the reply is
// still the host's to give.
gboolean Window::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
    auto* window = static_cast<Window*>(self);
    platform::Call call;
    call.origin = origin_of(webkit_web_view_get_uri(window->view_));
    if (jsc_value_is_object(value)) {
        auto command = string_property(value, "command");
        auto args = string_property(value, "args");
        auto bytes = parcels_property(value, "bytes", window->shell_.parcels());
        if (command && args && bytes) {
            call.command = std::move(*command);
            call.args = {std::move(*args), std::move(*bytes)};
        }
    }
    // Shared, because a std::function must be copyable. The reply and the context are released
    // when the last copy of the callback goes.
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    Shell::Parcels& parcels = window->shell_.parcels();
    // The callback stores parcels and creates JavaScript values, so the host has to call it on the
    // main thread, by way of on_main if the work was done in the pool.
    window->shell_.settings().on_call(*window, std::move(call), [pending, &parcels](platform::Payload payload) {
        JSCValue* answer = reply_value(pending->context, std::move(payload), parcels);
        webkit_script_message_reply_return_value(pending->reply, answer);
        g_object_unref(answer);
    });
    // Tells WebKit that the message is handled and that the reply may come after this handler
    // returns.
    return TRUE;
}

// Keeps the view on its own origin. A link the user follows elsewhere on the web opens in
// the system browser; every other navigation away is refused.
gboolean Window::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer self) {
    // Must come before the cast below, since a response decision is not a navigation decision.
    // FALSE leaves it to WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* window = static_cast<Window*>(self);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The two about: addresses have no host, so origin_of gives them an empty origin and they have
    // to be named.
    const bool own = origin_of(uri) == window->shell_.settings().origin || g_str_equal(uri, "about:blank") ||
                     g_str_equal(uri, "about:srcdoc");
    if (own && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    // From here on the navigation does not happen in the view as asked. A link of the own origin
    // meant for a new window is loaded in this view instead, a clicked https link goes to the
    // system browser, and a redirect by script to another site is simply dropped.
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

void Window::notify_page(std::string_view event) {
    // The event is dropped without notice when the view shows another origin, so outside pages do
    // not learn of it.
    if (origin_of(webkit_web_view_get_uri(view_)) != shell_.settings().origin) return;
    // Quotes and backslashes are escaped, so a name that contains them stays inside the script's
    // string literal.
    gchar* name = g_strescape(std::string(event).c_str(), nullptr);
    gchar* script = g_strdup_printf("window.dispatchEvent(new Event(\"%s\"));", name);
    webkit_web_view_evaluate_javascript(view_, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_free(script);
    g_free(name);
}

// Only reports to the shell. The Window object is not deleted here, because the shell still passes
// it to the event handler.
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
        // The port is -1 when the address names none, and then nothing is added.
        if (g_uri_get_port(parsed) > 0) origin.append(":").append(std::to_string(g_uri_get_port(parsed)));
    }
    g_uri_unref(parsed);
    return origin;
}

}  // namespace kvilta::gtk

namespace kvilta::platform {

// Returns null, with error filled in, when build fails; the half-built shell is destroyed on the
// way out.
std::unique_ptr<Shell> make_shell(ShellSettings settings, std::string& error) {
    auto shell = std::make_unique<gtk::Shell>(std::move(settings));
    if (!shell->build(error)) return nullptr;
    return shell;
}

}  // namespace kvilta::platform
