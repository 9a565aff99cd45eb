// The three host commands. Plain functions: arguments in, answer out; the save dialog and
// the threads they run on come from outside.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "host/platform.hpp"
#include "host/wire.hpp"
#include "lenex/limits.hpp"

namespace kvilta {

inline constexpr std::uint64_t kLaunchArchiveLimit = lenex::kMaxArchiveBytes;    // .lxf
inline constexpr std::uint64_t kLaunchDocumentLimit = lenex::kMaxDocumentBytes;  // .lef
inline constexpr std::string_view kCheckFileText = "Проверьте размер файла и доступ к нему.";
inline constexpr std::string_view kSaveFailedPrefix = "Не удалось сохранить заявку: ";
inline constexpr std::string_view kSaveDialogTitle = "Квилта — сохранить заявку";
inline constexpr std::string_view kSaveCopyDialogTitle = "Квилта — сохранить копию базы";

// `launch_file`: the file named by the first argument after the program's path, as
// [name, bytes]; null when there is none or it is not a .lxf/.lef file. Reads at most
// the limit and one byte more, and never waits on a file that is not a regular one.
Answer launch_file(std::span<const std::string> arguments);

// The system's description of an I/O failure: "<message> (os error N)".
std::string os_error_text(int code);

enum class SaveKind { Document, Archive, TeamCopy };  // save_lenex, save_lenex_archive, save_team_copy

struct SaveRequest {
    SaveKind kind;
    std::string content;  // the bytes written
    std::string suggested_name;
};

// Checks the arguments of a save command; fails with the channel's texts.
std::variant<SaveRequest, Failure> read_save_arguments(SaveKind kind, const Json& args);

// The last path component of `filename` (split at "/" and "\"), or the default name.
std::string suggested_name(SaveKind kind, std::string_view filename);

platform::SaveDialogOptions save_dialog_options(const SaveRequest& request);

// The chosen path with the extension the kind requires.
std::filesystem::path fix_extension(SaveKind kind, const std::filesystem::path& chosen);

// Creates or replaces the file (through a link, the file it names) as one step: written
// beside it, then renamed over it, keeping its permissions. True, or the failure text. Unless
// `may_replace`, the file is only created: nullopt when one is found there.
std::optional<Answer> write_save(const std::filesystem::path& path, std::string_view content, bool may_replace = true);

// The whole save: arguments checked in the background, the dialog on the main thread,
// the write in the background; `reply` runs on the main thread. When the extension's
// fix-up names another file that exists, the dialog asks first; "no" answers false. A file
// that appears at the path after the dialog closed is asked about too.
void save(SaveKind kind, platform::Payload args, platform::SaveDialog& dialog, platform::Tasks& tasks,
          std::function<void(Answer)> reply);

}  // namespace kvilta
