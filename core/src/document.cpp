#include "lenex/document.hpp"

#include <cstring>
#include <string>

#include "ascii.hpp"
#include "lenex/error.hpp"
#include "lenex/limits.hpp"
#include "prologue.hpp"
#include "xml.hpp"

namespace lenex {
namespace {

[[noreturn]] void fail(const std::string& message) { throw LenexError(message); }

constexpr size_t kMaxDiagnosticCharacters = 180;

// Comments, PIs and declarations are kept for the writer; a DTD is never processed.
// As a fragment, so that text or a second element beside the root stays in the tree and is refused
// below instead of being dropped silently.
constexpr unsigned kParseOptions = (pugi::parse_full & ~pugi::parse_doctype) | pugi::parse_fragment;

// What the parser lets through at the top level of a fragment but a document may not hold.
std::string_view topLevelFault(const pugi::xml_document& doc) {
    size_t elements = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) return "текст вне корневого элемента";
        if (n.type() == pugi::node_element && ++elements > 1) return "несколько корневых элементов";
    }
    return elements == 0 ? "No document element found" : std::string_view{};
}

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t countCharacters(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += !isUtf8Continuation(c);
    return n;
}

// The first `limit` characters of UTF-8 text, never cutting a character in two.
std::string_view firstCharacters(std::string_view text, size_t limit) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isUtf8Continuation(text[i])) continue;
        if (chars++ == limit) return text.substr(0, i);
    }
    return text;
}

// "<!" then optional white space then DOCTYPE or ENTITY as a whole word, anywhere in the text.
bool declaresDtd(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '!', end - p)));) {
        ++p;
        if (p - 2 < begin || p[-2] != '<') continue;
        const char* q = p;
        while (q < end && ascii::isSpace(*q)) ++q;
        for (std::string_view word : {"DOCTYPE", "ENTITY"}) {
            if (static_cast<size_t>(end - q) < word.size() ||
                !ascii::equalsUpper({q, word.size()}, word))
                continue;
            const char* after = q + word.size();
            if (after == end || !ascii::isWordChar(*after)) return true;
        }
    }
    return false;
}

// Length of a leading <?xml version="1.x"...?> declaration and the white space after it.
size_t xmlDeclarationLength(std::string_view text) {
    size_t i = 0;
    auto skipSpace = [&] {
        size_t from = i;
        while (i < text.size() && ascii::isSpace(text[i])) ++i;
        return i > from;
    };
    auto take = [&](std::string_view upperWord) {
        if (!ascii::equalsUpper(text.substr(i, upperWord.size()), upperWord)) return false;
        i += upperWord.size();
        return true;
    };
    if (!take("<?XML") || !skipSpace() || !take("VERSION")) return 0;
    skipSpace();
    if (!take("=")) return 0;
    skipSpace();
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return 0;
    const char quote = text[i++];
    if (!take("1.0") && !take("1.1")) return 0;
    if (i >= text.size() || text[i] != quote) return 0;
    auto close = text.find("?>", i);
    if (close == std::string_view::npos) return 0;
    i = close + 2;
    skipSpace();
    return i;
}

bool isSupportedVersion(std::string_view v) {
    if (v == "3") return true;
    return v.size() > 2 && v.substr(0, 2) == "3." && ascii::allDigits(v.substr(2));
}

}  // namespace

std::size_t prologueLength(std::string_view text) {
    std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    return bom + xmlDeclarationLength(text.substr(bom));
}

pugi::xml_node parseLenexDocument(std::string_view text, pugi::xml_document& doc) {
    if (ascii::trim(text).empty()) fail("LENEX-файл пуст.");
    if (text.size() > kMaxDocumentBytes && countCharacters(text) > kMaxDocumentBytes)
        fail("LENEX-файл слишком большой (максимум 50 МБ).");
    if (declaresDtd(text)) fail("LENEX с DTD или внешними сущностями не поддерживается.");

    text.remove_prefix(prologueLength(text));

    pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) {
        std::string_view diagnostic = firstCharacters(ascii::trim(parsed.description()),
                                                      kMaxDiagnosticCharacters);
        fail("Ошибка XML: " + std::string(diagnostic.empty() ? "некорректная структура" : diagnostic));
    }
    if (std::string_view fault = topLevelFault(doc); !fault.empty()) fail("Ошибка XML: " + std::string(fault));

    pugi::xml_node root = doc.document_element();
    if (!root || !xml::hasLocalName(root, "LENEX"))
        fail("Это не LENEX: ожидается корневой элемент <LENEX>.");
    std::string_view version = root.attribute("version").value();
    if (!version.empty() && !isSupportedVersion(version))
        fail("Версия LENEX " + std::string(version) + " не поддерживается. Ожидается LENEX 3.x.");
    return root;
}

pugi::xml_node findSingleMeet(const pugi::xml_document& doc) {
    pugi::xml_node meets = xml::child(doc.document_element(), "MEETS");
    pugi::xml_node meet = xml::child(meets, "MEET");
    if (!meet) fail("В LENEX отсутствует раздел MEETS/MEET.");
    for (pugi::xml_node n = meet.next_sibling(); n; n = n.next_sibling())
        if (xml::hasLocalName(n, "MEET"))
            fail("Файл содержит несколько соревнований. Импортируйте LENEX с одним MEET.");
    return meet;
}

}  // namespace lenex
