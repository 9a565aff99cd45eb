// Reading ZIP archives held in memory, through minizip's unzip API over a memory stream.
#include <climits>
#include <cstring>
#include <limits>
#include <memory>

#include <unzip.h>

#include "codepages.hpp"
#include "lenex/zip.hpp"
#include "zip_memory.hpp"

namespace lenex::zip {
namespace {

constexpr unsigned kFlagEncrypted = 0x0001;
constexpr unsigned kFlagUtf8Name = 0x0800;
constexpr int kMethodStored = 0;
constexpr int kMethodDeflated = 8;
// Deflate cannot expand data by more than this factor; a larger stated size is a lie.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

[[noreturn]] void fail(const char* what) { throw Error(what); }

// Reads a little-endian number of up to four bytes by starting at its highest byte: 50 4B gives
// 0x4B50. The caller must make sure that `at + width` lies within `bytes`.
std::uint32_t le(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// An archive of nothing but its end record. minizip cannot open it (it takes an end record at
// offset 0 for a missing one), yet it is a sound archive without entries.
bool isEmptyArchive(std::string_view bytes) {
    // The length test comes first because the reads after it reach byte 21. The four bytes at 8
    // hold two 16-bit entry counts, and the last test demands that the archive comment fill the
    // rest exactly.
    return bytes.size() >= 22 && bytes.starts_with("PK\x05\x06") && le(bytes, 4, 4) == 0 && le(bytes, 8, 4) == 0 &&
           le(bytes, 12, 4) == 0 && le(bytes, 16, 4) == 0 && le(bytes, 20, 2) == bytes.size() - 22;
}

// One open archive; the unzFile is closed with it.
class Archive {
public:
    explicit Archive(std::string_view bytes) : stream_{bytes} {
        zlib_filefunc64_def io = stream_.functions();
        file_ = unzOpen2_64("", &io);
        if (!file_) fail("no readable central directory");
    }
    // The callback table holds the address of `stream_`, and the destructor closes `file_`, so a
    // copy would share the stream and close the handle twice.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive() { unzClose(file_); }

    unzFile get() const { return file_; }
    std::uint64_t size() const { return stream_.data.size(); }

private:
    MemoryStream<std::string_view> stream_;
    unzFile file_ = nullptr;
};

// Limits the stated size by the compressed one: 10 compressed bytes allow 10320, and 0 allow only
// 0. A compressed size too big to multiply is let through here, and `readEntry` then rejects it as
// larger than the archive.
bool statesTooMuch(const EntryInfo& info) {
    if (info.compressedSize > std::numeric_limits<std::uint64_t>::max() / kMaxDeflateRatio) return false;
    return info.uncompressedSize > info.compressedSize * kMaxDeflateRatio;
}

// Keeps the directory position and flags beside the public info, so that `readEntry` can return to
// the entry after the whole directory has been walked.
struct Listed {
    EntryInfo info;
    unz64_file_pos position;
    unsigned flags;
};

// Reads the whole central directory. Every entry is checked against what its sizes can be.
std::vector<Listed> readDirectory(const Archive& archive) {
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) fail("no readable central directory");
    std::vector<Listed> entries;
    // A central directory record takes at least 46 bytes, which bounds a lying count.
    entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(global.number_entry, archive.size() / 46)));
    // The name length is a 16-bit field, so 65535 bytes and a terminator fit. The buffer is reused
    // for each entry.
    std::vector<char> name(65536);
    for (std::uint64_t i = 0; i < global.number_entry; ++i) {
        int rc = i == 0 ? unzGoToFirstFile(archive.get()) : unzGoToNextFile(archive.get());
        if (rc != UNZ_OK) fail("damaged central directory");
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive.get(), &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
            fail("damaged central directory");
        Listed entry;
        // The length comes from the header, not from a terminator, so a zero byte inside a name
        // doesn't cut it short.
        std::string_view rawName(name.data(), info.size_filename);
        entry.info.name = (info.flag & kFlagUtf8Name) ? text::decodeUtf8Lossy(rawName) : text::latin1ToUtf8(rawName);
        entry.info.method = static_cast<int>(info.compression_method);
        entry.info.compressedSize = info.compressed_size;
        entry.info.uncompressedSize = info.uncompressed_size;
        entry.flags = static_cast<unsigned>(info.flag);
        if (entry.info.method == kMethodDeflated && statesTooMuch(entry.info))
            fail("deflated entry states more than deflate can give");
        if (unzGetFilePos64(archive.get(), &entry.position) != UNZ_OK) fail("damaged central directory");
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Inflates the current entry into a buffer of exactly its stated size.
std::string readEntry(const Archive& archive, const Listed& entry) {
    // Checks that need only the directory come first, before the entry is opened or memory is set
    // aside for it.
    const EntryInfo& info = entry.info;
    if (info.method != kMethodStored && info.method != kMethodDeflated) fail("unsupported compression method");
    if (entry.flags & kFlagEncrypted) fail("encrypted entry");
    if (info.method == kMethodStored && info.compressedSize != info.uncompressedSize) fail("damaged stored entry");
    if (info.uncompressedSize > std::string().max_size()) fail("entry too large");

    unzFile file = archive.get();
    if (unzGoToFilePos64(file, &entry.position) != UNZ_OK) fail("damaged central directory");
    if (unzOpenCurrentFile(file) != UNZ_OK) fail("damaged local header");
    // Closes the entry when a later step throws.
    struct Closer {
        unzFile file;
        bool open = true;
        ~Closer() {
            if (open) unzCloseCurrentFile(file);
        }
    } closer{file};

    std::uint64_t dataStart = unzGetCurrentFileZStreamPos64(file);
    // The first test keeps the subtraction from wrapping. Passing both before `out` is allocated
    // bounds the buffer: a stored entry can't exceed the archive's size, nor a deflated one 1032
    // times that.
    if (dataStart > archive.size() || info.compressedSize > archive.size() - dataStart)
        fail("entry data outside the archive");

    std::string out(static_cast<std::size_t>(info.uncompressedSize), '\0');
    std::size_t done = 0;
    while (done < out.size()) {
        // `unzReadCurrentFile` returns its count as an int, so larger entries are read in several
        // chunks. Zero before the stated size is reached means the data ended early and counts as
        // damage.
        std::size_t chunk = std::min<std::size_t>(out.size() - done, INT_MAX);
        int got = unzReadCurrentFile(file, out.data() + done, static_cast<unsigned>(chunk));
        if (got <= 0) fail("damaged entry data");
        done += static_cast<std::size_t>(got);
    }
    // Cleared before the explicit close, so that the throw below doesn't close the entry a second
    // time. The CRC result comes only from this close, after the data has been read in full.
    closer.open = false;
    if (unzCloseCurrentFile(file) != UNZ_OK) fail("entry data fails its CRC");
    return out;
}

}  // namespace

std::vector<EntryInfo> listEntries(std::string_view archive) {
    if (isEmptyArchive(archive)) return {};
    Archive opened(archive);
    std::vector<EntryInfo> infos;
    for (Listed& entry : readDirectory(opened)) infos.push_back(std::move(entry.info));
    return infos;
}

// Reads and checks the whole directory before `select` sees an entry, then extracts the chosen
// ones in directory order. Entries with the same name stay separate in the result. One failing
// entry throws and no partial result is returned.
std::vector<std::pair<EntryInfo, std::string>> extractEntries(std::string_view archive,
                                                              const std::function<bool(const EntryInfo&)>& select) {
    if (isEmptyArchive(archive)) return {};
    Archive opened(archive);
    std::vector<Listed> entries = readDirectory(opened);
    // These pointers stay valid because `entries` isn't changed after this point.
    std::vector<const Listed*> chosen;
    for (const Listed& entry : entries)
        if (select(entry.info)) chosen.push_back(&entry);
    std::vector<std::pair<EntryInfo, std::string>> out;
    for (const Listed* entry : chosen) out.emplace_back(entry->info, readEntry(opened, *entry));
    return out;
}

}  // namespace lenex::zip
