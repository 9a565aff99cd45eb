/*
 * Runs the system's save dialog and the question about replacing a file, both modal to `owner_`.
 * Each method blocks until the user answers and calls `done` once before returning. A cancelled
 * dialog and a failed COM call both reach the callback as an empty optional.
 */
#include "windows/save_dialog.hpp"

#include <shobjidl.h>

#include "host/files.hpp"

namespace kvilta::windows {
namespace {

std::wstring wide(std::string_view text) { return files::from_utf8(text).native(); }

}  // namespace

void SaveDialog::choose(const platform::SaveDialogOptions& options,
                        std::function<void(std::optional<std::filesystem::path>)> done) {
    std::optional<std::filesystem::path> chosen;
    IFileSaveDialog* dialog = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
        // These strings stay in named locals because `types` holds bare pointers into them.
        const std::wstring title = wide(options.title), name = wide(options.suggested_name);
        const std::wstring filter = wide(options.filter_name), extension = wide(options.filter_extension);
        const std::wstring pattern = L"*." + extension;
        const COMDLG_FILTERSPEC types[] = {{filter.c_str(), pattern.c_str()}};
        FILEOPENDIALOGOPTIONS flags = 0;
        // Existing options are read first so that the new flags add to them. FOS_FORCEFILESYSTEM
        // limits the choice to items that have the file system path asked for below.
        dialog->GetOptions(&flags);
        dialog->SetOptions(flags | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
        dialog->SetTitle(title.c_str());
        dialog->SetFileTypes(1, types);
        dialog->SetFileName(name.c_str());
        IShellItem* item = nullptr;
        // Show also returns a failure code on cancel, so `item` is only used after a real choice.
        if (SUCCEEDED(dialog->Show(owner_)) && SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                chosen = std::filesystem::path(path);
                CoTaskMemFree(path);
            }
            item->Release();
        }
        dialog->Release();
    }
    done(std::move(chosen));
}

void SaveDialog::confirm_replace(const std::filesystem::path& path, std::function<void(bool)> done) {
    const std::wstring text = L"Файл «" + path.filename().native() + L"» уже существует. Заменить его?";
    // "No" is the default button, so pressing Enter at once keeps the existing file.
    const int answer =
        MessageBoxW(owner_, text.c_str(), L"Квилта — заменить файл", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    done(answer == IDYES);
}

}  // namespace kvilta::windows
