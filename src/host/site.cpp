/*
 * Turns a request path into a complete answer from the embedded blob. serve_embedded finds the
 * table entry, decompresses its bytes, and adds a content type and a policy that lists the page's
 * script hashes. The type comes from the path of the file found, not from the request, so "/guide"
 * is still served as HTML.
 */
#include "host/site.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "host/config.hpp"
#include "host/policy.hpp"

namespace kvilta {

const EmbeddedFile* EmbeddedSite::lookup(std::string_view path) const {
    // "/" becomes the empty string, whose third candidate is "/index.html". One slash is removed
    // at most.
    if (path.ends_with('/')) path.remove_suffix(1);
    const std::string base(path);
    // The order of candidates outranks the order of the table, so "/formats" gets "/formats.html"
    // even if "/formats/index.html" is listed first. The last candidate answers unknown paths, so
    // null means that the set has no start page.
    for (const std::string& candidate : {base, base + ".html", base + "/index.html", std::string("/index.html")}) {
        for (const EmbeddedFile& file : files)
            if (file.path == candidate) return &file;
    }
    return nullptr;
}

std::optional<std::string> EmbeddedSite::content(const EmbeddedFile& file) const {
    std::string out(file.size, '\0');
    // Goes in as the room in the buffer and comes back as the bytes written, so a result shorter
    // than the table says is caught below.
    size_t size = out.size();
    const auto result =
        BrotliDecoderDecompress(file.compressed_size, reinterpret_cast<const uint8_t*>(blob + file.offset), &size,
                                reinterpret_cast<uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) return std::nullopt;
    return out;
}

std::string_view content_type(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
        {".xml", "application/xml"},
    }};
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/v1.2/LICENSE" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string ext(path.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [suffix, type] : kTypes)
        if (suffix == ext) return type;
    return "application/octet-stream";
}

platform::Resource serve_embedded(const EmbeddedSite& site, std::string_view path, std::string_view injected_hash) {
    const EmbeddedFile* file = site.lookup(path);
    std::optional<std::string> body = file ? site.content(*file) : std::nullopt;
    if (!body) return {404, "text/plain; charset=utf-8", "", render_policy(kConfig.policy.release)};
    std::string scripts(file->script_hashes);
    // Without page hashes no space is added here, since render_policy puts its own before the
    // sources.
    if (!scripts.empty()) scripts += ' ';
    scripts += injected_hash;
    return {200, std::string(content_type(file->path)), std::move(*body),
            render_policy(kConfig.policy.release, scripts)};
}

}  // namespace kvilta
