/*
 * Turns a .lef, .xml or .lxf file, given as a path or as a name, size and reader callback, into
 * document text, a Meet or time standard lists. Name and stated size are checked before the
 * content is read, the real length is checked afterwards, an archive is reduced to its single
 * document, and the bytes then go to the decoder. Opening a meet hands on the tree the decoder may
 * have made, while the text loaders keep only the text. Refusals made here are thrown as
 * LenexError.
 */
#include "lenex/intake.hpp"

#include <algorithm>
#include <fstream>

#include "ascii.hpp"
#include "decode.hpp"
#include "lenex/error.hpp"
#include "lenex/zip.hpp"
#include "read_parsed.hpp"

namespace lenex {
namespace {

// Expects a name already in lower case, so callers run it through ascii::lower first. The dot
// counts: "lef" alone is no document name.
bool isDocumentName(std::string_view lowerName) { return lowerName.ends_with(".lef") || lowerName.ends_with(".xml"); }

std::uint64_t limitOf(FileKind kind) { return kind == FileKind::Archive ? kMaxArchiveBytes : kMaxDocumentBytes; }

// The checked file's document bytes: the content itself, or the archive's one document.
std::string documentBytes(FileKind kind, const std::function<std::string()>& readContent) {
    std::string content = readContent();
    // The size checked earlier was only what the caller stated, so the bytes really delivered are
    // measured again.
    if (content.size() > limitOf(kind)) throw LenexError("LENEX-файл слишком большой.");
    if (kind == FileKind::Document) return content;
    return extractLenexDocument(content);
}

// At most `limit` + 1 bytes, so that a file grown past its checked size still fails the limit.
std::string readFile(const std::filesystem::path& path, std::uint64_t size, std::uint64_t limit,
                     const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    constexpr std::size_t kChunk = 1 << 20;
    // The spare chunk matters because the loop grows the string by a whole chunk before each read.
    // A file of exactly 2 MiB needs a third pass to meet its end, which takes the string to 3 MiB
    // for a moment.
    bytes.reserve(static_cast<std::size_t>(std::min(size, limit)) + kChunk);
    while (in && bytes.size() <= limit) {
        std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        in.read(bytes.data() + at, kChunk);
        // Cuts off what the read did not fill: a 1.5 MiB file ends at 1,572,864 bytes, not 2 MiB.
        bytes.resize(at + static_cast<std::size_t>(in.gcount()));
    }
    // A stream that never opened skips the loop with no eof set and is caught here too. Bytes past
    // the limit are returned without error, so that documentBytes refuses them for their size.
    if (in.bad() || (!in.eof() && bytes.size() <= limit)) throw LenexError("Не удалось прочитать файл «" + name + "».");
    return bytes;
}

}  // namespace

FileKind checkLenexFile(std::string_view name, std::uint64_t size) {
    std::string lower = ascii::lower(name);
    FileKind kind;
    if (lower.ends_with(".lxf"))
        kind = FileKind::Archive;
    else if (isDocumentName(lower))
        kind = FileKind::Document;
    else
        throw LenexError("Выберите файл .lef, .xml или .lxf.");
    // A size equal to the limit passes.
    if (size > limitOf(kind)) throw LenexError("LENEX-файл слишком большой.");
    return kind;
}

std::string extractLenexDocument(std::string_view archive) {
    // Only tells a file that is no ZIP from a damaged one: "PK" alone passes here and fails in
    // listEntries.
    if (archive.size() < 2 || archive[0] != 'P' || archive[1] != 'K')
        throw LenexError("Файл .lxf повреждён: ожидался архив ZIP.");
    // A document stating more than the limit counts as no document, so a smaller one beside it can
    // still be opened.
    auto isDocument = [](const zip::EntryInfo& entry) {
        return entry.uncompressedSize <= kMaxDocumentBytes && isDocumentName(ascii::lower(entry.name));
    };
    std::vector<std::pair<zip::EntryInfo, std::string>> unpacked;
    try {
        // Counted before anything is inflated, so that at most one document is ever held.
        std::size_t documents = 0;
        for (const zip::EntryInfo& entry : zip::listEntries(archive)) documents += isDocument(entry);
        if (documents == 1) unpacked = zip::extractEntries(archive, isDocument);
    } catch (const zip::Error&) {
        throw LenexError("Не удалось распаковать .lxf (ZIP повреждён).");
    }
    // No document and several documents both leave the vector empty and end here.
    if (unpacked.size() != 1) throw LenexError("В .lxf должен быть ровно один файл .lef или .xml с LENEX.");
    return std::move(unpacked.front().second);
}

namespace {

DecodedDocument loadDocument(std::string_view name, std::uint64_t size,
                             const std::function<std::string()>& readContent) {
    // The check is an argument of documentBytes, so it finishes, or throws, before readContent can
    // be called.
    return decodeOwnedLenexBytes(documentBytes(checkLenexFile(name, size), readContent));
}

DecodedDocument loadDocument(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    // With an error code, file_size does not throw its own exception for a missing file, and the
    // failure can be told as a LenexError.
    std::error_code error;
    std::uint64_t size = std::filesystem::file_size(path, error);
    if (error) {
        checkLenexFile(name, 0);  // a wrong extension is reported first
        throw LenexError("Не удалось прочитать файл «" + name + "».");
    }
    FileKind kind = checkLenexFile(name, size);
    return decodeOwnedLenexBytes(documentBytes(kind, [&] { return readFile(path, size, limitOf(kind), name); }));
}

// The decoding's tree, when it made one, is read as it stands.
Meet readDocument(DecodedDocument document, ReadMode mode, ReadReport* report) {
    if (document.parsed) return readParsedLenex(std::move(document.text), *document.parsed, mode, report);
    return readLenex(std::move(document.text), mode, report);
}

}  // namespace

std::string loadLenexText(std::string_view name, std::uint64_t size, const std::function<std::string()>& readContent) {
    return loadDocument(name, size, readContent).text;
}

std::string loadLenexText(const std::filesystem::path& path) { return loadDocument(path).text; }

Meet openLenexFile(std::string_view name, std::uint64_t size, const std::function<std::string()>& readContent,
                   ReadMode mode, ReadReport* report) {
    return readDocument(loadDocument(name, size, readContent), mode, report);
}

Meet openLenexFile(const std::filesystem::path& path, ReadMode mode, ReadReport* report) {
    return readDocument(loadDocument(path), mode, report);
}

std::vector<TimeStandardList> openTimeStandardsFile(std::string_view name, std::uint64_t size,
                                                    const std::function<std::string()>& readContent) {
    return readTimeStandardLists(loadLenexText(name, size, readContent));
}

}  // namespace lenex
