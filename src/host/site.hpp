// The embedded file set: the built site, Brotli-compressed into the executable.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/platform.hpp"

namespace kvilta {

struct EmbeddedFile {
    std::string_view path;  // from the site root: "/index.html"
    std::size_t offset;     // of the compressed bytes in the blob
    std::size_t compressed_size;
    std::size_t size;                // decompressed
    std::string_view script_hashes;  // CSP sources of an HTML page's inline scripts
};

struct EmbeddedSite {
    const char* blob;
    std::span<const EmbeddedFile> files;

    // The file a request for `path` is answered with: the path itself, the path + ".html",
    // the path's "index.html", then "/index.html". A trailing "/" is ignored.
    const EmbeddedFile* lookup(std::string_view path) const;

    // The decompressed content; nullopt when the blob is damaged.
    std::optional<std::string> content(const EmbeddedFile& file) const;
};

// Generated at build time: the site the program ships, and the test stand-in.
const EmbeddedSite& built_site();
const EmbeddedSite& standin_site();

// The Content-Type of a served path, by its extension.
std::string_view content_type(std::string_view path);

// Answers a request for an embedded file: the file, its type, and the release policy with
// the hashes of the page's inline scripts and `injected_hash`, that of the injected script.
platform::Resource serve_embedded(const EmbeddedSite& site, std::string_view path, std::string_view injected_hash);

}  // namespace kvilta
