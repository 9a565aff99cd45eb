#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lenex/decode.hpp"
#include "lenex/limits.hpp"
#include "lenex/model.hpp"
#include "lenex/reader.hpp"

namespace lenex {

enum class FileKind { Archive, Document };

// Steps that need only the name and the size: extension, then the size limit.
FileKind checkLenexFile(std::string_view name, std::uint64_t size);

// Opens a file given by name and size; `readContent` (the bytes) is called only after the checks.
// `report`, when given, receives what the read allowed (see readLenex).
Meet openLenexFile(std::string_view name, std::uint64_t size, const std::function<std::string()>& readContent,
                   ReadMode mode, ReadReport* report = nullptr);

// The same for a file on disk (the command-line tool).
Meet openLenexFile(const std::filesystem::path& path, ReadMode mode, ReadReport* report = nullptr);

// The time-standard lists of a file, which may hold no meet (readTimeStandardLists).
std::vector<TimeStandardList> openTimeStandardsFile(std::string_view name, std::uint64_t size,
                                                    const std::function<std::string()>& readContent);

// Every step of opening up to the decoded text of the file's document (no reading of LENEX).
std::string loadLenexText(std::string_view name, std::uint64_t size, const std::function<std::string()>& readContent);
std::string loadLenexText(const std::filesystem::path& path);

// The one LENEX document inside .lxf archive bytes, the PK check included.
std::string extractLenexDocument(std::string_view archiveBytes);

}  // namespace lenex
