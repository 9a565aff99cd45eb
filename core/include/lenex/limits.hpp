#pragma once
// The size limits of LENEX files, for the core and for the desktop host.
#include <cstdint>

namespace lenex {

inline constexpr std::uint64_t kMaxArchiveBytes = 15728640;  // 15 MiB: an .lxf file
// 50 MiB: a .lef or .xml file and a document unpacked from an archive; the reader applies the
// same figure to the characters of the decoded text.
inline constexpr std::uint64_t kMaxDocumentBytes = 52428800;

}  // namespace lenex
