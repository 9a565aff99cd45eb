#include "host/commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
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

bool is_valid_utf8(std::string_view s) { return to_text_lossy(s) == s; }

Failure missing(std::string_view name) { return {"Не передан аргумент " + std::string(name) + "."}; }
Failure ill_typed(std::string_view name) { return {"Неверный аргумент " + std::string(name) + "."}; }

}  // namespace

std::string os_error_text(int code) {
  return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

std::string to_text_lossy(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = b[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    std::size_t good = length ? 1 : 0;  // bytes of the sequence that are well-formed so far
    while (good && good < length && i + good < n) {
      const unsigned char next = b[i + good];
      const bool fits = good == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
      if (!fits) break;
      ++good;
    }
    if (length && good == length) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += kReplacement;  // one per maximal ill-formed part
      i += good ? good : 1;
    }
  }
  return out;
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

  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Failure{std::string(kCheckFileText)};
  if (static_cast<std::uint64_t>(st.st_size) > limit) return Failure{std::string(kCheckFileText)};

  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failure{os_error_text(errno)};
  Json::binary_t::container_type bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 65536);
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int code = errno;
      ::close(fd);
      return Failure{os_error_text(code)};
    }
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

Answer write_save(const std::filesystem::path& path, std::string_view content) {
  const auto failed = [](int code) { return Failure{std::string(kSaveFailedPrefix) + os_error_text(code)}; };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return failed(errno);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t put = ::write(fd, content.data() + written, content.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      const int code = errno;
      ::close(fd);
      return failed(code);
    }
    written += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) return failed(errno);
  return Json(true);
}

// `reply` is moved from hop to hop, never copied, so that it is released on the main thread.
void save(SaveKind kind, std::string args_text, platform::SaveDialog& dialog, platform::Tasks& tasks,
          std::function<void(Answer)> reply) {
  tasks.in_background([kind, args_text = std::move(args_text), &dialog, &tasks, reply = std::move(reply)]() mutable {
    const std::optional<Json> args = parse_wire_json(args_text);
    auto checked = args ? read_save_arguments(kind, *args) : Failure{"Неверные аргументы команды."};
    if (auto* failure = std::get_if<Failure>(&checked)) {
      tasks.on_main([reply = std::move(reply), failure = std::move(*failure)] { reply(failure); });
      return;
    }
    auto request = std::make_shared<SaveRequest>(std::move(std::get<SaveRequest>(checked)));
    tasks.on_main([request, &dialog, &tasks, reply = std::move(reply)]() mutable {
      dialog.choose(save_dialog_options(*request), [request, &tasks, reply = std::move(reply)](
                                                       std::optional<std::filesystem::path> chosen) mutable {
        if (!chosen) return reply(Json(false));
        tasks.in_background(
            [request, &tasks, reply = std::move(reply), path = fix_extension(request->kind, *chosen)]() mutable {
              Answer answer = write_save(path, request->content);
              tasks.on_main([reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
            });
      });
    });
  });
}

}  // namespace kvilta
