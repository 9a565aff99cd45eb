// The Windows save dialog (IFileSaveDialog) behind the platform layer. Needs COM
// initialised for a single-threaded apartment on the calling thread.
#pragma once
#include <windows.h>

#include "host/platform.hpp"

namespace kvilta::windows {

class SaveDialog final : public platform::SaveDialog {
public:
    explicit SaveDialog(HWND owner) : owner_(owner) {}
    // Runs the dialog's own modal loop, which keeps the owner painting, then calls `done`.
    void choose(const platform::SaveDialogOptions& options,
                std::function<void(std::optional<std::filesystem::path>)> done) override;
    void confirm_replace(const std::filesystem::path& path, std::function<void(bool)> done) override;

private:
    HWND owner_;
};

}  // namespace kvilta::windows
