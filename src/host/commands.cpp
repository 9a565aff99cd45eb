#include "host/commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

namespace kvilta {
namespace {

// The last component of a path, trailing "/" not counted.
std::string_view last_component(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The text after the last "."; none for "..", a name without ".", or one whose only "."
// comes first.
std::optional<std::string_view> extension_of(std::string_view component) {
  const std::size_t dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || component == "..") return std::nullopt;
  return component.substr(dot + 1);
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

Failure missing(std::string_view name) { return {"Не передан аргумент " + std::string(name) + "."}; }
Failure ill_typed(std::string_view name) { return {"Неверный аргумент " + std::string(name) + "."}; }

}  // namespace

std::string os_error_text(int code) {
  // The system's own Russian wording of the failures a save or a read runs into.
  static constexpr std::pair<int, std::string_view> kRussian[] = {
      {EPERM, "Операция не позволена"},
      {ENOENT, "Нет такого файла или каталога"},
      {EIO, "Ошибка ввода/вывода"},
      {ENXIO, "Нет такого устройства или адреса"},
      {EACCES, "Отказано в доступе"},
      {EBUSY, "Устройство или ресурс занято"},
      {EEXIST, "Файл существует"},
      {ENOTDIR, "Это не каталог"},
      {EISDIR, "Это каталог"},
      {EINVAL, "Недопустимый аргумент"},
      {EMFILE, "Слишком много открытых файлов"},
      {ETXTBSY, "Текстовый файл занят"},
      {EFBIG, "Файл слишком велик"},
      {ENOSPC, "На устройстве не осталось свободного места"},
      {EROFS, "Файловая система доступна только для чтения"},
      {ENAMETOOLONG, "Слишком длинное имя файла"},
      {ELOOP, "Слишком много уровней символьных ссылок"},
      {EDQUOT, "Превышена дисковая квота"},
  };
  std::string message;
  for (const auto& [known, text] : kRussian)
    if (known == code) message = text;
  if (message.empty()) message = std::system_category().message(code);
  return message + " (os error " + std::to_string(code) + ")";
}

Answer launch_file(std::span<const std::string> arguments) {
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

  const Failure refused{std::string(kCheckFileText)};
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refused;
  if (static_cast<std::uint64_t>(st.st_size) > limit) return refused;

  // Opened without waiting, in case a FIFO took the file's place, and checked again as opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure{os_error_text(errno)};
  const auto fail = [fd](Failure failure) {
    ::close(fd);
    return failure;
  };
  if (::fstat(fd, &st) != 0) return fail({os_error_text(errno)});
  if (!S_ISREG(st.st_mode)) return fail(refused);
  // The recorded size may be wrong (files under /proc): reading stops once past the limit.
  constexpr std::size_t kChunk = 65536;
  Json::binary_t::container_type bytes(static_cast<std::size_t>(st.st_size) + kChunk);
  std::size_t filled = 0;
  for (;;) {
    if (filled > limit) return fail(refused);
    if (filled == bytes.size()) bytes.resize(filled + kChunk);
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail({os_error_text(errno)});
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(filled);
  return Json::array({to_text_lossy(name), Json::binary(std::move(bytes))});
}

std::string suggested_name(SaveKind kind, std::string_view filename) {
  const std::size_t cut = filename.find_last_of("/\\");
  std::string_view name = cut == std::string_view::npos ? filename : filename.substr(cut + 1);
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (cut == std::string_view::npos && drive) name.remove_prefix(2);  // "C:" or "C:name"
  if (name.empty() || name == "." || name == "..") return kind == SaveKind::Document ? "entries.lef" : "entries.lxf";
  return std::string(name);
}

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
  const bool document = request.kind == SaveKind::Document;
  return {std::string(kSaveDialogTitle), request.suggested_name, document ? "Lenex" : "Lenex LXF",
          document ? "lef" : "lxf"};
}

std::filesystem::path fix_extension(SaveKind kind, const std::filesystem::path& chosen) {
  const std::string path = chosen.string();
  const auto extension = extension_of(last_component(path));
  if (!extension) return path + (kind == SaveKind::Document ? ".lef" : ".lxf");
  if (kind == SaveKind::Document || ascii_lower(*extension) == "lxf") return chosen;
  const std::size_t at = static_cast<std::size_t>(extension->data() - path.data());
  return path.substr(0, at) + "lxf" + path.substr(at + extension->size());
}

namespace {

// The file a save replaces: links are followed to the file they name, which may not exist yet.
std::variant<std::filesystem::path, int> save_target(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error) return error.value();
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return ELOOP;
}

// A new file beside `target` that no one else uses, opened for writing.
int open_temporary(const std::filesystem::path& target, std::string& name) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    name = (folder / (".kvilta-" + std::string(suffix) + ".tmp")).string();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
  }
}

int write_all(int fd, std::string_view content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::write(fd, content.data() + written, content.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    written += static_cast<std::size_t>(put);
  }
  return 0;
}

}  // namespace

Answer write_save(const std::filesystem::path& path, std::string_view content) {
  const auto failed = [](int code) { return Failure{std::string(kSaveFailedPrefix) + os_error_text(code)}; };
  const auto resolved = save_target(path);
  if (const int* code = std::get_if<int>(&resolved)) return failed(*code);
  const std::filesystem::path& target = std::get<std::filesystem::path>(resolved);

  struct stat st;
  const bool replacing = ::stat(target.c_str(), &st) == 0;
  if (replacing && S_ISDIR(st.st_mode)) return failed(EISDIR);
  if (replacing && !S_ISREG(st.st_mode)) return failed(EINVAL);  // a device or a FIFO is not replaced
  // A file the user may not change is not replaced either, though its folder would allow it.
  if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return failed(errno);

  // Written whole beside the target, then put in its place: a failure leaves the old file.
  std::string temporary;
  const int fd = open_temporary(target, temporary);
  if (fd < 0) return failed(errno);
  int code = write_all(fd, content);
  if (!code && replacing && ::fchmod(fd, st.st_mode & 07777) != 0) code = errno;
  if (!code && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && !code) code = errno;
  if (!code && ::rename(temporary.c_str(), target.c_str()) != 0) code = errno;
  if (code) {
    ::unlink(temporary.c_str());
    return failed(code);
  }
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);  // the rename itself reaches the disk
    ::close(dir);
  }
  return Json(true);
}

// `reply` is moved from hop to hop, never copied, so that it is released on the main thread.
void save(SaveKind kind, platform::Payload args, platform::SaveDialog& dialog, platform::Tasks& tasks,
          std::function<void(Answer)> reply) {
  tasks.in_background([kind, args = std::move(args), &dialog, &tasks, reply = std::move(reply)]() mutable {
    const std::optional<Json> parsed = parse_wire_json(args.json, std::move(args.bytes));
    auto checked = parsed ? read_save_arguments(kind, *parsed) : Failure{"Неверные аргументы команды."};
    if (auto* failure = std::get_if<Failure>(&checked)) {
      tasks.on_main([reply = std::move(reply), failure = std::move(*failure)] { reply(failure); });
      return;
    }
    auto request = std::make_shared<SaveRequest>(std::move(std::get<SaveRequest>(checked)));
    tasks.on_main([request, &dialog, &tasks, reply = std::move(reply)]() mutable {
      dialog.choose(save_dialog_options(*request), [request, &dialog, &tasks, reply = std::move(reply)](
                                                       std::optional<std::filesystem::path> chosen) mutable {
        if (!chosen) return reply(Json(false));
        std::filesystem::path path = fix_extension(request->kind, *chosen);
        const bool renamed = path != *chosen;
        tasks.in_background([request, &dialog, &tasks, reply = std::move(reply), path = std::move(path),
                             renamed]() mutable {
          const auto write = [request, &tasks, path](std::function<void(Answer)> reply) {
            Answer answer = write_save(path, request->content);
            tasks.on_main([reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
          };
          std::error_code error;
          // The dialog asked about the name the user typed; a different existing file is asked about here.
          if (!renamed || !std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            return write(std::move(reply));
          tasks.on_main([&dialog, &tasks, path, write, reply = std::move(reply)]() mutable {
            dialog.confirm_replace(path, [&tasks, write, reply = std::move(reply)](bool replace) mutable {
              if (!replace) return reply(Json(false));
              tasks.in_background([write, reply = std::move(reply)]() mutable { write(std::move(reply)); });
            });
          });
        });
      });
    });
  });
}

}  // namespace kvilta
