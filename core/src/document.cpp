#include "lenex/document.hpp"

#include <cstring>
#include <string>

#include "ascii.hpp"
#include "lenex/error.hpp"
#include "lenex/limits.hpp"
#include "prologue.hpp"
#include "threads.hpp"
#include "wellformed.hpp"
#include "xml.hpp"

namespace lenex {
namespace {

[[noreturn]] void fail(const std::string& message) { throw LenexError(message); }

// Comments, PIs and declarations are kept for the writer; a DTD is never processed.
// As a fragment, so that text or a second element beside the root stays in the tree and is refused
// below instead of being dropped silently.
constexpr unsigned kParseOptions = (pugi::parse_full & ~pugi::parse_doctype) | pugi::parse_fragment;

// From this size on the checks of wellformed.hpp run on a second thread while the parser works
// (where the build has threads).
constexpr size_t kCheckBesideParseBytes = 1 << 20;

// The parser's failure in words, or nothing for a failure that has no place in the text.
std::string_view statusText(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_unrecognized_tag:
            return "не удалось распознать тег";
        case pugi::status_bad_pi:
            return "неверное объявление XML или инструкция обработки";
        case pugi::status_bad_comment:
            return "неверный комментарий";
        case pugi::status_bad_cdata:
            return "неверный раздел CDATA";
        case pugi::status_bad_doctype:
            return "неверное объявление типа документа";
        case pugi::status_bad_pcdata:
            return "неверный текст";
        case pugi::status_bad_start_element:
            return "неверный открывающий тег";
        case pugi::status_bad_attribute:
            return "неверный атрибут";
        case pugi::status_bad_end_element:
            return "неверный закрывающий тег";
        case pugi::status_end_element_mismatch:
            return "закрывающий тег не соответствует открывающему";
        default:
            return {};
    }
}

// The same, for failures without a place.
std::string_view statusSentence(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_out_of_memory:
            return "Ошибка XML: не хватило памяти для разбора.";
        case pugi::status_no_document_element:
            return "Ошибка XML: нет корневого элемента.";
        default:
            return "Ошибка XML: некорректная структура.";
    }
}

// Where a node's markup starts in the parsed body, or npos when the parser cannot say.
size_t markupOffset(pugi::xml_node node) {
    ptrdiff_t offset = node.offset_debug();
    if (offset < 0) return std::string_view::npos;
    switch (node.type()) {
        case pugi::node_element:
            return static_cast<size_t>(offset) - 1;  // "<"
        case pugi::node_cdata:
            return static_cast<size_t>(offset) - 9;  // "<![CDATA["
        default:
            return static_cast<size_t>(offset);
    }
}

// What the parser lets through at the top level of a fragment but a document may not hold.
void checkTopLevel(const pugi::xml_document& doc, std::string_view text, size_t body) {
    size_t elements = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        std::string_view fault;
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) fault = "текст вне корневого элемента";
        if (n.type() == pugi::node_element && ++elements > 1) fault = "несколько корневых элементов";
        if (fault.empty()) continue;
        size_t offset = markupOffset(n);
        if (offset == std::string_view::npos) fail("Ошибка XML: " + std::string(fault) + ".");
        xml::failXmlAt(text, body + offset, fault);
    }
    if (elements == 0) fail(std::string(statusSentence(pugi::status_no_document_element)));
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
            if (static_cast<size_t>(end - q) < word.size() || !ascii::equalsUpper({q, word.size()}, word)) continue;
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

// The parse of the text after its prologue, with the checks of what the parser lets through;
// a fault they find is told before the parser's.
pugi::xml_parse_result parseChecked(std::string_view text, size_t body, pugi::xml_document& doc) {
    pugi::xml_parse_result parsed;
    auto check = [&] { xml::checkWellFormed(text, body); };
    auto parse = [&] {
        std::string_view rest = text.substr(body);
        parsed = doc.load_buffer(rest.data(), rest.size(), kParseOptions, pugi::encoding_utf8);
    };
    if (text.size() < kCheckBesideParseBytes) {
        check();
        parse();
    } else {
        runOnThreads(2, [&](unsigned t) { t == 0 ? parse() : check(); });
    }
    return parsed;
}

}  // namespace

std::size_t prologueLength(std::string_view text) {
    std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    return bom + xmlDeclarationLength(text.substr(bom));
}

pugi::xml_node parseLenexDocument(std::string_view text, pugi::xml_document& doc) {
    if (ascii::trim(text).empty()) fail("LENEX-файл пуст.");
    if (text.size() > kMaxDocumentBytes && xml::countCharacters(text) > kMaxDocumentBytes)
        fail("LENEX-файл слишком большой (максимум 50 МБ).");
    if (declaresDtd(text)) fail("LENEX с DTD или внешними сущностями не поддерживается.");

    const size_t body = prologueLength(text);
    pugi::xml_parse_result parsed = parseChecked(text, body, doc);
    if (!parsed) {
        std::string_view what = statusText(parsed.status);
        if (what.empty()) fail(std::string(statusSentence(parsed.status)));
        xml::failXmlAt(text, body + static_cast<size_t>(parsed.offset), what);
    }
    checkTopLevel(doc, text, body);

    pugi::xml_node root = doc.document_element();
    if (!root || !xml::hasLocalName(root, "LENEX")) fail("Это не LENEX: ожидается корневой элемент <LENEX>.");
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
