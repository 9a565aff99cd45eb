// The `lenex` tool's file access, on POSIX or on the wide-character Windows API (UTF-8
// names, binary data).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lenex::tool {

// A path's name in UTF-8.
std::string nameOf(const std::filesystem::path& path);

// A regular file of at most `limit` bytes; anything else (a device, a FIFO) is refused unread.
std::string readRegularFile(const std::filesystem::path& path, std::uint64_t limit);

// Writes `bytes` under a temporary name beside `path`, then renames it, so that a failure
// never leaves a partial file. A file that is replaced keeps its permissions.
void writeWholeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace lenex::tool
