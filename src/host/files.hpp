// The few file operations the host commands need, on the system's own calls: POSIX, or
// the wide-character Windows API with explicit UTF-8 conversion and binary I/O.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kvilta::files {

// A path from its UTF-8 text, and back (never through the ANSI code page).
std::filesystem::path from_utf8(std::string_view text);
std::string to_utf8(const std::filesystem::path& path);

struct Read {
    enum Outcome { Bytes, NotRegular, TooLarge, Failed } outcome;
    std::vector<std::uint8_t> bytes;
    int code = 0;  // the system's, when Failed
};

// The file's bytes when, after links, it is a regular file of at most `limit` bytes. Reads
// never past limit + 1 whatever the recorded size says, and never waits on a special file.
Read read_regular(const std::filesystem::path& path, std::uint64_t limit);

// Replaces `target` (no link) with `content` in one step: written beside it, flushed, then
// put in its place keeping its permissions; a failure leaves the old file. Unless
// `may_replace`, the file is only put where none is, in the same step, and a file found there
// (one that appeared since the caller looked) is left alone with `already_exists()`. 0 or the
// system's error code.
int replace(const std::filesystem::path& target, std::string_view content, bool may_replace = true);

// The code for a file that is already there.
int already_exists();

// The system's description of an error code, in Russian for the common ones.
std::string message(int code);

// The code for a chain of links that does not end.
int too_many_links();

}  // namespace kvilta::files
