#pragma once
// Builds ZIP archives byte by byte for tests and benchmarks, with every header field under
// the caller's control, so that damaged and lying archives can be made as easily as sound ones.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace lenex::fixture {

inline std::string deflateRaw(std::string_view data, int level = 6) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    return out;
}

struct ZipEntryPlan {
    std::string name;
    std::string content;
    int method = 8;  // 8: content deflated; any other value: content written as it is
    std::uint16_t flags = 0;
    std::optional<std::uint32_t> statedSize = {};            // uncompressed size in both headers
    std::optional<std::uint32_t> statedCompressedSize = {};  // compressed size in both headers
    std::optional<std::uint32_t> crc = {};
};

inline void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::string buildZip(const std::vector<ZipEntryPlan>& entries) {
    std::string archive, directory;
    for (const ZipEntryPlan& e : entries) {
        std::string data = e.method == 8 ? deflateRaw(e.content) : e.content;
        std::uint32_t crc = e.crc.value_or(static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.content.data()), static_cast<uInt>(e.content.size()))));
        std::uint32_t csize = e.statedCompressedSize.value_or(static_cast<std::uint32_t>(data.size()));
        std::uint32_t usize = e.statedSize.value_or(static_cast<std::uint32_t>(e.content.size()));
        auto common = [&](std::string& out) {
            put16(out, 20);  // version needed
            put16(out, e.flags);
            put16(out, static_cast<std::uint32_t>(e.method));
            put16(out, 0);       // time
            put16(out, 0x0021);  // date: 1980-01-01
            put32(out, crc);
            put32(out, csize);
            put32(out, usize);
            put16(out, static_cast<std::uint32_t>(e.name.size()));
            put16(out, 0);  // extra field
        };
        std::uint32_t offset = static_cast<std::uint32_t>(archive.size());
        put32(archive, 0x04034b50);
        common(archive);
        archive += e.name;
        archive += data;

        put32(directory, 0x02014b50);
        put16(directory, 20);  // version made by
        common(directory);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += e.name;
    }
    std::uint32_t directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

}  // namespace lenex::fixture
