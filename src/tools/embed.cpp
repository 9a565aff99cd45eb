// Build-time generator of the embedded file set.
//
//   kvilta_embed site <site dir> <fallback dir> <out.cpp> <function>
//     Compresses every file of <site dir> (or of <fallback dir> when the site has no
//     files) with Brotli into <out.bin> and writes <out.cpp>, which defines
//     `const kvilta::EmbeddedSite& kvilta::<function>()` over that blob. For every HTML
//     file it records the CSP hashes of its inline script blocks.
//
//   kvilta_embed script <in.js> <out.cpp>
//     Writes <out.cpp> defining `kvilta::platform::injected_script()`: the text and its
//     CSP hash.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// A C++ string literal holding `text` byte for byte.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n\"\n    \"";
        } else if (c >= 0x20 && c < 0x7f && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

// 'sha256-<base64>' of the text, as a CSP source.
std::string csp_hash(std::string_view text) {
    guint8 digest[32];
    gsize length = sizeof digest;
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(sum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
    g_checksum_get_digest(sum, digest, &length);
    g_checksum_free(sum);
    gchar* b64 = g_base64_encode(digest, length);
    std::string out = std::string("'sha256-") + b64 + "'";
    g_free(b64);
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Hashes of the inline <script> blocks (those without a src attribute) of an HTML page.
std::vector<std::string> inline_script_hashes(const std::string& html) {
    std::vector<std::string> hashes;
    const std::string folded = lower(html);
    std::size_t at = 0;
    while ((at = folded.find("<script", at)) != std::string::npos) {
        const std::size_t name_end = at + 7;
        if (name_end < folded.size() && !std::isspace(static_cast<unsigned char>(folded[name_end])) &&
            folded[name_end] != '>') {
            at = name_end;
            continue;
        }
        const std::size_t tag_end = folded.find('>', name_end);
        if (tag_end == std::string::npos) break;
        const std::string tag = folded.substr(name_end, tag_end - name_end);
        const std::size_t close = folded.find("</script", tag_end + 1);
        if (close == std::string::npos) break;
        bool has_src = false;
        for (std::size_t p = tag.find("src"); p != std::string::npos; p = tag.find("src", p + 3)) {
            const bool starts = p == 0 || std::isspace(static_cast<unsigned char>(tag[p - 1]));
            std::size_t q = p + 3;
            while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
            if (starts && q < tag.size() && tag[q] == '=') has_src = true;
        }
        if (!has_src) hashes.push_back(csp_hash(std::string_view(html).substr(tag_end + 1, close - tag_end - 1)));
        at = close + 8;
    }
    return hashes;
}

std::string brotli(const std::string& data) {
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 64, '\0');
    size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const uint8_t*>(data.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("brotli failed");
    out.resize(size);
    return out;
}

std::vector<fs::path> files_of(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    // The web server's compressed copies (NAME.br, NAME.gz) stay out: every file is compressed here.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const fs::path ext = entry.path().extension();
        if (entry.is_regular_file() && ext != ".br" && ext != ".gz") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

int embed_site(const fs::path& site, const fs::path& fallback, const fs::path& out_cpp, const std::string& function) {
    fs::path root = site;
    std::vector<fs::path> files = files_of(site);
    if (files.empty()) {
        root = fallback;
        files = files_of(fallback);
    }
    fs::path out_bin = out_cpp;
    out_bin.replace_extension(".bin");
    const std::string symbol = "kvilta_" + function + "_blob";

    std::string blob;
    std::ostringstream table;
    for (const fs::path& file : files) {
        const std::string data = read_file(file);
        const std::string packed = brotli(data);
        std::string hashes;
        const std::string ext = lower(file.extension().string());
        if (ext == ".html" || ext == ".htm")
            for (const std::string& h : inline_script_hashes(data)) {
                if (!hashes.empty()) hashes += ' ';
                hashes += h;
            }
        std::string path = fs::relative(file, root).generic_string();
        path.insert(path.begin(), '/');
        table << "    {" << literal(path) << ", " << blob.size() << ", " << packed.size() << ", " << data.size() << ", "
              << literal(hashes) << "},\n";
        blob += packed;
    }
    write_file(out_bin, blob);

    std::ostringstream cpp;
    cpp << "// Generated by kvilta_embed from " << root.string() << "; do not edit.\n"
        << "#include \"host/site.hpp\"\n\n"
        << "#ifdef _WIN32\n#define KVILTA_SECTION \".section .rdata,\\\"dr\\\"\\n\"\n#define KVILTA_BACK \".text\\n\"\n"
        << "#else\n#define KVILTA_SECTION \".section .rodata\\n\"\n#define KVILTA_BACK \".previous\\n\"\n#endif\n"
        << "asm(KVILTA_SECTION \".global " << symbol << "\\n.balign 16\\n"
        << symbol << ":\\n.incbin \\\"" << fs::absolute(out_bin).string() << "\\\"\\n.byte 0\\n\" KVILTA_BACK);\n"
        << "extern \"C\" const char " << symbol << "[];\n\n"
        << "namespace kvilta {\nnamespace {\nconstexpr EmbeddedFile kFiles[] = {\n"
        << (files.empty() ? "    {\"\", 0, 0, 0, \"\"},\n" : table.str()) << "};\n}  // namespace\n\n"
        << "const EmbeddedSite& " << function << "() {\n"
        << "  static const EmbeddedSite site{" << symbol << ", std::span(kFiles, " << files.size() << ")};\n"
        << "  return site;\n}\n}  // namespace kvilta\n";
    write_file(out_cpp, cpp.str());
    return 0;
}

int embed_script(const fs::path& in, const fs::path& out_cpp) {
    const std::string text = read_file(in);
    std::ostringstream cpp;
    cpp << "// Generated by kvilta_embed from " << in.filename().string() << "; do not edit.\n"
        << "#include \"host/platform.hpp\"\n\n"
        << "namespace kvilta::platform {\n"
        << "InjectedScript injected_script() {\n"
        << "  return {" << literal(text) << ",\n          " << literal(csp_hash(text)) << "};\n"
        << "}\n}  // namespace kvilta::platform\n";
    write_file(out_cpp, cpp.str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "site" && argc == 6) return embed_site(argv[2], argv[3], argv[4], argv[5]);
        if (mode == "script" && argc == 4) return embed_script(argv[2], argv[3]);
        std::cerr << "usage: kvilta_embed site <dir> <fallback dir> <out.cpp> <function>\n"
                     "       kvilta_embed script <in.js> <out.cpp>\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "kvilta_embed: " << e.what() << "\n";
        return 1;
    }
}
