// Paths from their UTF-8 text and back. On Windows through UTF-16, never through the ANSI
// code page (which std::filesystem::path would use for a std::string).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lenex {

#ifdef _WIN32

inline std::filesystem::path pathFromUtf8(std::string_view text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return std::filesystem::path(wide);
}

inline std::string utf8FromWide(std::wstring_view wide) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

inline std::string utf8FromPath(const std::filesystem::path& path) { return utf8FromWide(path.native()); }

#else

inline std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(std::string(text)); }
inline std::string utf8FromPath(const std::filesystem::path& path) { return path.native(); }

#endif

}  // namespace lenex
