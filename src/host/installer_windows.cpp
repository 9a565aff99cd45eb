/*
 * Saves an update package under a temporary name and starts it, either through msiexec or directly
 * as a setup program, depending on its first bytes. The program's arguments are converted to
 * UTF-16, quoted one by one and joined; for msiexec the joined text is quoted a second time as one
 * property value. A successful start ends the process, so install_update() returns only with an
 * error text.
 */
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "host/installer.hpp"

namespace kvilta::platform {

namespace {

std::wstring widen(std::string_view text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: one backslash and a quote become three
        // backslashes and a quote, while before other characters they stay as they are.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // The closing quote follows, so trailing backslashes are doubled: a folder "my dir\" ends in
    // two, and the quote still closes the argument.
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

// A property value on msiexec's command line: quoted, inner quotes doubled.
std::wstring msi_property(const std::wstring& value) {
    std::wstring text = L"\"";
    // The value "a b" -x, with its own quotes, becomes """a b"" -x".
    for (const wchar_t c : value) text += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
    return text + L"\"";
}

// Must run before any cleanup call, which could replace the error code.
std::string last_error(const char* what) { return std::string(what) + " (код " + std::to_string(GetLastError()) + ")"; }

}  // namespace

std::vector<std::string> update_platforms() { return {"windows-x86_64", "windows-x86_64-setup", "windows-x86_64-msi"}; }

std::string install_update(std::string_view package, const std::vector<std::string>& arguments) {
    constexpr std::array<unsigned char, 8> compound{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The length is checked first, so a package shorter than 8 bytes is not read past its end and
    // counts as a setup program.
    const bool msi =
        package.size() >= compound.size() &&
        std::equal(compound.begin(), compound.end(), reinterpret_cast<const unsigned char*>(package.data()));

    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // A result above MAX_PATH is the size that would have been needed, not a path that was
    // written.
    if (length == 0 || length > MAX_PATH) return last_error("не найдена папка временных файлов");
    const std::wstring path = std::wstring(folder) + L"kvilta-update-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + (msi ? L".msi" : L".exe");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last_error("не удалось создать временный файл");
    for (std::size_t done = 0; done < package.size();) {
        DWORD written = 0;
        // At most 1 MiB goes in one write, which fits a DWORD: 2.5 MiB takes three rounds.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(package.size() - done, 1u << 20));
        if (!WriteFile(file, package.data() + done, chunk, &written, nullptr) || written == 0) {
            const std::string error = last_error("не удалось записать пакет");
            CloseHandle(file);
            DeleteFileW(path.c_str());
            return error;
        }
        done += written;
    }
    if (!CloseHandle(file)) return last_error("не удалось записать пакет");

    std::wstring passed;
    // Each argument brings its own leading space; the setup command relies on it after /ARGS, and
    // the msiexec branch cuts off the first one.
    for (const std::string& argument : arguments) passed += L" " + quoted(widen(argument));
    std::wstring program;
    std::wstring command;
    if (msi) {
        wchar_t system[MAX_PATH + 1];
        const UINT size = GetSystemDirectoryW(system, MAX_PATH + 1);
        if (size == 0 || size > MAX_PATH) return last_error("не найдена системная папка");
        program = std::wstring(system) + L"\\msiexec.exe";
        // The installer service starts the program again when it is done, with its arguments.
        command = quoted(program) + L" /i " + quoted(path) + L" /quiet /norestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=" +
                  msi_property(passed.empty() ? passed : passed.substr(1));
    } else {
        program = path;
        command = quoted(path) + L" /S /UPDATE /ARGS" + passed;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process)) {
        const std::string error = last_error("не удалось запустить установщик");
        DeleteFileW(path.c_str());
        return error;
    }
    // Closing these handles does not stop the installer.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The installer replaces this program: end at once, as the window is already gone.
    ExitProcess(0);
}

}  // namespace kvilta::platform
#endif
