/*
 * Lets minizip work on an archive in memory by giving it a table of callbacks with the stream
 * object as their opaque value. `open` hands that same pointer back as the stream handle, so later
 * reads, writes and seeks act on one buffer and one position. A `std::string` buffer grows as it
 * is written, while other buffer types refuse writes. The stream must stay at its address while
 * minizip uses the table.
 */
#pragma once
// A minizip stream over bytes held in memory: a view for reading, a growing string for writing.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include <ioapi.h>

namespace lenex::zip {

template <class Bytes>
struct MemoryStream {
    static constexpr bool kWritable = std::is_same_v<Bytes, std::string>;

    Bytes data;
    std::uint64_t pos = 0;

    // The callbacks minizip calls with this stream as its opaque value.
    zlib_filefunc64_def functions() { return {open, read, write, tell, seek, close, error, this}; }

private:
    static MemoryStream& self(voidpf stream) { return *static_cast<MemoryStream*>(stream); }

    static voidpf ZCALLBACK open(voidpf opaque, const void*, int) { return opaque; }

    static uLong ZCALLBACK read(voidpf, voidpf stream, void* buf, uLong size) {
        MemoryStream& s = self(stream);
        std::uint64_t left = s.pos < s.data.size() ? s.data.size() - s.pos : 0;
        // The count is cut to what remains: at position 90 of 100 bytes, a request for 64 gives
        // 10, and at the end it gives 0.
        uLong n = size < left ? size : static_cast<uLong>(left);
        if (n > 0) std::memcpy(buf, s.data.data() + s.pos, n);
        s.pos += n;
        return n;
    }

    static uLong ZCALLBACK write(voidpf, voidpf stream, const void* buf, uLong size) {
        if constexpr (kWritable) {
            MemoryStream& s = self(stream);
            if (s.pos + size > s.data.size()) s.data.resize(s.pos + size);
            std::memcpy(s.data.data() + s.pos, buf, size);
            s.pos += size;
            return size;
        } else {
            return 0;
        }
    }

    static ZPOS64_T ZCALLBACK tell(voidpf, voidpf stream) { return self(stream).pos; }

    static long ZCALLBACK seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
        MemoryStream& s = self(stream);
        std::uint64_t base = 0;
        switch (origin) {
            case ZLIB_FILEFUNC_SEEK_SET:
                base = 0;
                break;
            case ZLIB_FILEFUNC_SEEK_CUR:
                base = s.pos;
                break;
            case ZLIB_FILEFUNC_SEEK_END:
                base = s.data.size();
                break;
            default:
                return -1;
        }
        // Comparing with the space left avoids overflow in a sum: from position 60 of 100 bytes,
        // an offset of 40 passes and 41 fails.
        if (base > s.data.size() || offset > s.data.size() - base) return -1;  // nothing lies past the end
        s.pos = base + offset;
        return 0;
    }

    static int ZCALLBACK close(voidpf, voidpf) { return 0; }
    static int ZCALLBACK error(voidpf, voidpf) { return 0; }
};

}  // namespace lenex::zip
