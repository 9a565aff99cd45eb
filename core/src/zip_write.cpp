// Writing a one-entry ZIP archive in memory with minizip.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include <minizip/zip.h>

#include "lenex/zip.hpp"

namespace lenex::zip {
namespace {

// A growing byte buffer that minizip writes through, seeking back to patch the local header.
struct MemoryFile {
    std::string bytes;
    std::size_t position = 0;
};

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    std::size_t available = file->position < file->bytes.size() ? file->bytes.size() - file->position : 0;
    std::size_t n = size < available ? size : available;
    std::memcpy(buf, file->bytes.data() + file->position, n);
    file->position += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf stream, const void* buf, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    if (file->position + size > file->bytes.size()) file->bytes.resize(file->position + size);
    std::memcpy(file->bytes.data() + file->position, buf, size);
    file->position += size;
    return size;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) {
    return static_cast<MemoryFile*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = file->bytes.size(); break;
        default: return -1;
    }
    file->position = static_cast<std::size_t>(base + offset);
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

tm_zip localModificationTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    tm_zip t{};
    t.tm_sec = static_cast<uInt>(local.tm_sec);
    t.tm_min = static_cast<uInt>(local.tm_min);
    t.tm_hour = static_cast<uInt>(local.tm_hour);
    t.tm_mday = static_cast<uInt>(local.tm_mday);
    t.tm_mon = static_cast<uInt>(local.tm_mon);
    t.tm_year = static_cast<uInt>(local.tm_year + 1900);
    return t;
}

}  // namespace

std::string writeSingleEntry(std::string_view name, std::string_view content) {
    MemoryFile file;
    file.bytes.reserve(content.size() / 4 + 256);
    zlib_filefunc64_def io{memoryOpen, memoryRead, memoryWrite, memoryTell,
                           memorySeek, memoryClose, memoryError, &file};

    zipFile archive = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &io);
    if (!archive) throw Error("zip: cannot start the archive");

    zip_fileinfo info{};
    info.tmz_date = localModificationTime();
    std::string entryName(name);
    bool ok = zipOpenNewFileInZip64(archive, entryName.c_str(), &info, nullptr, 0, nullptr, 0,
                                    nullptr, Z_DEFLATED, 6, 0) == ZIP_OK;
    constexpr std::size_t kChunk = 1 << 20;  // minizip takes an unsigned length per write
    for (std::size_t at = 0; ok && at < content.size(); at += kChunk) {
        std::size_t n = std::min(kChunk, content.size() - at);
        ok = zipWriteInFileInZip(archive, content.data() + at, static_cast<unsigned>(n)) == ZIP_OK;
    }
    ok = zipCloseFileInZip(archive) == ZIP_OK && ok;
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    if (!ok) throw Error("zip: cannot write the entry");
    return std::move(file.bytes);
}

}  // namespace lenex::zip
