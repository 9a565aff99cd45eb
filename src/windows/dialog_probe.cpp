// Shows the Windows save dialog as a save command would and prints the path it would write
// (the chosen one with its extension fixed up), for the dialog's test under wine:
//   dialog_probe.exe TITLE NAME FILTER EXTENSION
#include <windows.h>

#include <cstdio>
#include <string>

#include "host/commands.hpp"
#include "host/files.hpp"
#include "windows/save_dialog.hpp"

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 2;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const auto text = [&](int i) { return kvilta::files::to_utf8(std::filesystem::path(argv[i])); };
    kvilta::windows::SaveDialog dialog(nullptr);
    const auto kind = text(4) == "lxf" ? kvilta::SaveKind::Archive : kvilta::SaveKind::Document;
    dialog.choose({text(1), text(2), text(3), text(4)}, [kind](std::optional<std::filesystem::path> chosen) {
        const std::string out =
            chosen ? "written " + kvilta::files::to_utf8(kvilta::fix_extension(kind, *chosen)) : "cancelled";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fputc('\n', stdout);
    });
    CoUninitialize();
    return 0;
}
