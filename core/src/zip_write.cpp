// Writing a one-entry ZIP archive in memory with minizip.
#include <algorithm>
#include <ctime>
#include <string>
#include <string_view>

#include <minizip/zip.h>

#include "lenex/zip.hpp"
#include "zip_memory.hpp"

namespace lenex::zip {
namespace {

// ZIP entries carry local time without a zone, hence the conversion from UTC.
tm_zip localModificationTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    tm_zip t{};
    t.tm_sec = static_cast<uInt>(local.tm_sec);
    t.tm_min = static_cast<uInt>(local.tm_min);
    t.tm_hour = static_cast<uInt>(local.tm_hour);
    t.tm_mday = static_cast<uInt>(local.tm_mday);
    t.tm_mon = static_cast<uInt>(local.tm_mon);
    // std::tm counts years from 1900, so 126 becomes 2026.
    t.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return t;
}

}  // namespace

std::string writeSingleEntry(std::string_view name, std::string_view content) {
    // minizip seeks back through the stream to patch the local header.
    MemoryStream<std::string> file;
    // Only a starting capacity: 4000 bytes of content reserve 1256.
    file.data.reserve(content.size() / 4 + 256);
    zlib_filefunc64_def io = file.functions();

    zipFile archive = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &io);
    if (!archive) throw Error("zip: cannot start the archive");

    zip_fileinfo info{};
    info.tmz_date = localModificationTime();
    // A string_view need not end in a zero byte, which minizip's C string requires.
    std::string entryName(name);
    bool ok = zipOpenNewFileInZip64(archive, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6,
                                    0) == ZIP_OK;
    constexpr std::size_t kChunk = 1 << 20;  // minizip takes an unsigned length per write
    // Content of 2.5 MiB goes out as 1, 1 and 0.5 MiB; empty content skips the loop and leaves an
    // empty entry.
    for (std::size_t at = 0; ok && at < content.size(); at += kChunk) {
        std::size_t n = std::min(kChunk, content.size() - at);
        ok = zipWriteInFileInZip(archive, content.data() + at, static_cast<unsigned>(n)) == ZIP_OK;
    }
    // Each close stands left of && so that it runs even after an earlier failure; zipClose also
    // releases the handle.
    ok = zipCloseFileInZip(archive) == ZIP_OK && ok;
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    if (!ok) throw Error("zip: cannot write the entry");
    // A member is not moved implicitly on return, so std::move avoids copying the archive.
    return std::move(file.data);
}

}  // namespace lenex::zip
