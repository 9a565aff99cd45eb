#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lenex::zip {

struct EntryInfo {
    std::string name;  // UTF-8 (names not flagged UTF-8 are read as Latin-1)
    int method = 0;    // 0 stored, 8 deflated
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;  // as stated in the directory
};

// Lists the entries and inflates those `select` accepts, each into a buffer of exactly its
// stated size. Any damage throws zip::Error.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<EntryInfo> listEntries(std::string_view archive);

std::vector<std::pair<EntryInfo, std::string>> extractEntries(std::string_view archive,
                                                              const std::function<bool(const EntryInfo&)>& select);

// One entry, deflate level 6, the current local time as modification time.
std::string writeSingleEntry(std::string_view name, std::string_view content);

}  // namespace lenex::zip
