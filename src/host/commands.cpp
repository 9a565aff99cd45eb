/*
 * Does the work behind the page's commands: it reads the file a start was given and saves what the
 * page sends. Small functions settle names, extensions and arguments without touching the disk,
 * and the asynchronous part strings them together. There the request is shared between the steps
 * while the reply is moved along. A write that finds a file it may not replace goes back to the
 * question, and a yes leads to a second write that may.
 */
#include "host/commands.hpp"

#include <memory>
#include <system_error>

#include "host/files.hpp"

namespace kvilta {
namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

// The last component of a path, trailing separators not counted.
std::string_view last_component(std::string_view path) {
    while (path.size() > 1 && kSeparators.find(path.back()) != std::string_view::npos) path.remove_suffix(1);
    // For "x.lef/" the loop has left "x.lef". A lone "/" is kept by the size test, and the cut
    // below then gives an empty component.
    const std::size_t slash = path.find_last_of(kSeparators);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The text after the last "."; none for "..", a name without ".", or one whose only "."
// comes first.
std::optional<std::string_view> extension_of(std::string_view component) {
    const std::size_t dot = component.rfind('.');
    // ".." needs its own test because its last dot is at 1, not 0. A name that ends in a dot, such
    // as "a.", has an extension, the empty one.
    if (dot == std::string_view::npos || dot == 0 || component == "..") return std::nullopt;
    return component.substr(dot + 1);
}

std::string ascii_lower(std::string_view s) {
    // Changes ASCII letters alone, so UTF-8 sequences stay whole and the length stays the same.
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Failure missing(std::string_view name) { return {"Не передан аргумент " + std::string(name) + "."}; }
Failure ill_typed(std::string_view name) { return {"Неверный аргумент " + std::string(name) + "."}; }

}  // namespace

std::string os_error_text(int code) { return files::message(code) + " (os error " + std::to_string(code) + ")"; }

Answer launch_file(std::span<const std::string> arguments) {
    // Null means there is nothing to open and is not a failure. The name is judged before the disk
    // is touched, so a wrong extension gives null even when no such file exists.
    if (arguments.empty()) return Json(nullptr);
    const std::string& path = arguments.front();
    const std::string_view name = last_component(path);
    const auto extension = extension_of(name);
    if (!extension || !is_valid_utf8(*extension)) return Json(nullptr);
    const std::string ext = ascii_lower(*extension);
    std::uint64_t limit;
    if (ext == "lxf")
        limit = kLaunchArchiveLimit;
    else if (ext == "lef")
        limit = kLaunchDocumentLimit;
    else
        return Json(nullptr);

    // A failed read carries a system code, which goes into the text. The other outcomes without
    // bytes share one fixed text.
    files::Read read = files::read_regular(files::from_utf8(path), limit);
    if (read.outcome == files::Read::Failed) return Failure{os_error_text(read.code)};
    if (read.outcome != files::Read::Bytes) return Failure{std::string(kCheckFileText)};
    return Json::array({to_text_lossy(name), Json::binary(std::move(read.bytes))});
}

std::string suggested_name(SaveKind kind, std::string_view filename) {
    // Both separators count here on every platform, unlike in kSeparators, so a Windows path sent
    // to a Linux host is cut as well.
    const std::size_t cut = filename.find_last_of("/\\");
    std::string_view name = cut == std::string_view::npos ? filename : filename.substr(cut + 1);
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    // A drive matters only when there was no separator: "C:name.lxf" becomes "name.lxf", and "C:"
    // becomes empty and falls to the default. "C:\" was already cut to nothing.
    if (cut == std::string_view::npos && drive) name.remove_prefix(2);  // "C:" or "C:name"
    if (name.empty() || name == "." || name == "..") {
        if (kind == SaveKind::TeamCopy) return "team.json.gz";
        return kind == SaveKind::Document ? "entries.lef" : "entries.lxf";
    }
    return std::string(name);
}

// Stops at the first fault, and the content is looked at before the file name, so arguments that
// lack both are answered with the content's name.
std::variant<SaveRequest, Failure> read_save_arguments(SaveKind kind, const Json& args) {
    if (!args.is_object()) return Failure{"Неверные аргументы команды."};
    SaveRequest request{kind, {}, {}};
    const char* content_name = kind == SaveKind::Document ? "text" : "bytes";
    const auto content = args.find(content_name);
    if (content == args.end()) return missing(content_name);
    if (kind == SaveKind::Document) {
        if (!content->is_string()) return ill_typed(content_name);
        request.content = content->get_ref<const std::string&>();
    } else {
        // A proper list of bytes has become binary during parsing. A list with a value such as 256
        // has not, and is refused here.
        if (!content->is_binary()) return ill_typed(content_name);
        const auto& bytes = content->get_binary();
        request.content.assign(bytes.begin(), bytes.end());
    }
    const auto filename = args.find("filename");
    if (filename == args.end()) return missing("filename");
    if (!filename->is_string()) return ill_typed("filename");
    // A dialog would show only what stands before a NUL.
    if (filename->get_ref<const std::string&>().find('\0') != std::string::npos) return ill_typed("filename");
    request.suggested_name = suggested_name(kind, filename->get_ref<const std::string&>());
    return request;
}

platform::SaveDialogOptions save_dialog_options(const SaveRequest& request) {
    if (request.kind == SaveKind::TeamCopy)
        return {std::string(kSaveCopyDialogTitle), request.suggested_name, "Копия базы команды", "gz"};
    const bool document = request.kind == SaveKind::Document;
    return {std::string(kSaveDialogTitle), request.suggested_name, document ? "Lenex" : "Lenex LXF",
            document ? "lef" : "lxf"};
}

std::filesystem::path fix_extension(SaveKind kind, const std::filesystem::path& chosen) {
    const std::string path = files::to_utf8(chosen);
    const auto extension = extension_of(last_component(path));
    // "team.json" gains ".gz" alone, and a name with another extension keeps it: "team.lxf"
    // becomes "team.lxf.json.gz".
    if (kind == SaveKind::TeamCopy) {
        if (extension && ascii_lower(*extension) == "gz") return chosen;
        return files::from_utf8(path + (extension && ascii_lower(*extension) == "json" ? ".gz" : ".json.gz"));
    }
    // A document keeps whatever extension the user typed, even "xml"; an archive must end in
    // "lxf", in upper or lower case.
    if (!extension) return files::from_utf8(path + (kind == SaveKind::Document ? ".lef" : ".lxf"));
    if (kind == SaveKind::Document || ascii_lower(*extension) == "lxf") return chosen;
    // The extension is a view into path, so the distance between the pointers is its offset. In
    // "/t/cup.2024.zip" that is 12, and the three letters from there are exchanged for "lxf".
    const std::size_t at = static_cast<std::size_t>(extension->data() - path.data());
    return files::from_utf8(path.substr(0, at) + "lxf" + path.substr(at + extension->size()));
}

namespace {

// The file a save replaces: links are followed to the file they name, which may not exist yet.
std::variant<std::filesystem::path, int> save_target(std::filesystem::path path) {
    // The bound ends a chain of links that leads back to itself.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        // A path that cannot be looked at is not reported as a link either. It is returned as it
        // stands, and the write then gives the failure.
        if (!std::filesystem::is_symlink(path, error)) return path;
        const std::filesystem::path link = std::filesystem::read_symlink(path, error);
        if (error) return error.value();
        // A relative link counts from its own folder: "/t/link.lef" naming "real/a.lef" leads to
        // "/t/real/a.lef".
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return files::too_many_links();
}

}  // namespace

std::optional<Answer> write_save(const std::filesystem::path& path, std::string_view content, bool may_replace) {
    const auto failed = [](int code) { return Failure{std::string(kSaveFailedPrefix) + os_error_text(code)}; };
    const auto resolved = save_target(path);
    if (const int* code = std::get_if<int>(&resolved)) return failed(*code);
    const int code = files::replace(std::get<std::filesystem::path>(resolved), content, may_replace);
    // Not a failure but a question for the caller. It cannot arise when replacing is allowed, so
    // such a call always returns an answer.
    if (code == files::already_exists() && !may_replace) return std::nullopt;
    if (code) return failed(code);
    return Json(true);
}

namespace {

// A save whose path is chosen. `reply` is moved from hop to hop, never copied, so that it is
// released on the main thread.
struct ChosenSave {
    // Shared, so that passing a save between tasks does not copy its content. The dialog and the
    // tasks are plain references and must outlive the save.
    std::shared_ptr<const SaveRequest> request;
    platform::SaveDialog& dialog;
    platform::Tasks& tasks;
    std::filesystem::path path;
};

// Declared ahead because asking and writing call each other.
void write_chosen(std::shared_ptr<const ChosenSave> save, bool may_replace, std::function<void(Answer)> reply);

// On the main thread: asks whether the file at the path may be replaced, then writes.
void ask_then_write(std::shared_ptr<const ChosenSave> save, std::function<void(Answer)> reply) {
    save->dialog.confirm_replace(save->path, [save, reply = std::move(reply)](bool replace) mutable {
        // A no gives the page the same answer as a cancelled dialog.
        if (!replace) return reply(Json(false));
        save->tasks.in_background(
            [save, reply = std::move(reply)]() mutable { write_chosen(save, true, std::move(reply)); });
    });
}

// In the background: writes, and answers on the main thread. A file that appeared at the path
// since the user was asked is not replaced without asking again.
void write_chosen(std::shared_ptr<const ChosenSave> save, bool may_replace, std::function<void(Answer)> reply) {
    std::optional<Answer> written = write_save(save->path, save->request->content, may_replace);
    save->tasks.on_main([save, written = std::move(written), reply = std::move(reply)]() mutable {
        // Without an answer the write was not allowed to replace what it found. The write after a
        // yes is allowed to, so it cannot come back here for a second question.
        if (written) return reply(std::move(*written));
        ask_then_write(save, std::move(reply));
    });
}

}  // namespace

void save(SaveKind kind, platform::Payload args, platform::SaveDialog& dialog, platform::Tasks& tasks,
          std::function<void(Answer)> reply) {
    tasks.in_background([kind, args = std::move(args), &dialog, &tasks, reply = std::move(reply)]() mutable {
        // Parsing yields nothing for text that is not well formed, and that is answered like
        // arguments that are not an object.
        const std::optional<Json> parsed = parse_wire_json(args.json, std::move(args.bytes));
        auto checked = parsed ? read_save_arguments(kind, *parsed) : Failure{"Неверные аргументы команды."};
        if (auto* failure = std::get_if<Failure>(&checked)) {
            tasks.on_main([reply = std::move(reply), failure = std::move(*failure)] { reply(failure); });
            return;
        }
        auto request = std::make_shared<const SaveRequest>(std::move(std::get<SaveRequest>(checked)));
        tasks.on_main([request, &dialog, &tasks, reply = std::move(reply)]() mutable {
            dialog.choose(save_dialog_options(*request), [request, &dialog, &tasks, reply = std::move(reply)](
                                                             std::optional<std::filesystem::path> chosen) mutable {
                if (!chosen) return reply(Json(false));
                auto save = std::make_shared<const ChosenSave>(
                    ChosenSave{request, dialog, tasks, fix_extension(request->kind, *chosen)});
                // Looked at as the dialog closes: the dialog asked about a file at the name the user
                // typed; one at the fixed-up name is asked about here. Where none was, none is replaced.
                std::error_code error;
                // Looks at the name itself and not through a link, so a dangling link counts as
                // present. The result becomes the leave to replace: where nothing stood, the write
                // may only create.
                const bool there = std::filesystem::exists(std::filesystem::symlink_status(save->path, error));
                if (there && save->path != *chosen) return ask_then_write(save, std::move(reply));
                tasks.in_background(
                    [save, there, reply = std::move(reply)]() mutable { write_chosen(save, there, std::move(reply)); });
            });
        });
    });
}

}  // namespace kvilta
