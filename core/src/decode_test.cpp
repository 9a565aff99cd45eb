/*
 * Checks how document and table bytes become UTF-8 text, and with which sentence a document is
 * refused. Rows of Case feed one parameterized test, which runs decodeLenexBytes through decode
 * and compares either the text or the sentence. The suites cover declarations, byte-order marks,
 * malformed input, fixture files and the windows-1251 fallback for SPLASH documents. Separate
 * tests cover the size limit, the tree that the fallback hands on, and table bytes.
 */
#include <gtest/gtest.h>

#include <variant>

#include "decode.hpp"
#include "lenex/decode.hpp"
#include "intake_testing.hpp"
#include "lenex/error.hpp"
#include "lenex/intake.hpp"

namespace lenex {
namespace {

using testing_intake::replaced;
using testing_intake::testData;

constexpr const char* kBadBytes = "Не удалось декодировать LENEX. Проверьте кодировку XML.";
constexpr const char* kBadUtf16 = "Не удалось декодировать LENEX: файл UTF-16 повреждён.";

// A type of its own keeps a refusal's sentence apart from decoded text that happens to read the
// same.
struct Message {
    std::string text;
};
// What decoding gives: the text, or the failure's sentence.
using Outcome = std::variant<std::string, Message>;

// Only LenexError becomes an Outcome; another exception escapes and fails the test.
Outcome decode(std::string_view bytes) {
    try {
        return decodeLenexBytes(bytes);
    } catch (const LenexError& e) {
        return Message{e.what()};
    }
}

struct Case {
    std::string label;
    std::string bytes;
    Outcome expected;
};

// GoogleTest finds this overload by the type's namespace and prints the label in place of the raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class Decoding : public testing::TestWithParam<Case> {};

TEST_P(Decoding, GivesTextOrSentence) {
    const Case& c = GetParam();
    Outcome got = decode(c.bytes);
    // The alternative is asserted before std::get, which would throw on the wrong one. The
    // streamed text is evaluated only on failure, when the other alternative is held.
    if (auto* want = std::get_if<Message>(&c.expected)) {
        ASSERT_TRUE(std::holds_alternative<Message>(got)) << "decoded: " << std::get<std::string>(got);
        EXPECT_EQ(std::get<Message>(got).text, want->text);
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(got)) << std::get<Message>(got).text;
        EXPECT_EQ(std::get<std::string>(got), std::get<std::string>(c.expected));
    }
}

std::string decl(std::string_view encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>";
}

// A byte-order mark is looked at first, then the declared name, then the bytes. Under a
// windows-1251 declaration D0 9F is therefore not П but two letters, Р and џ, though it is valid
// UTF-8. Strings holding a zero byte are built with an explicit length, because the literal alone
// would end at that byte: the little-endian row has 8 bytes, the mark, 3C 00 and the pair D83C
// DFCA, which is U+1F3CA.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Decoding,
    testing::Values(Case{"no declaration is UTF-8", "<a>\xD0\x9F\xF0\x9F\x8F\x8A</a>",
                         "<a>\xD0\x9F\xF0\x9F\x8F\x8A</a>"},
                    Case{"UTF-8 byte-order mark dropped", "\xEF\xBB\xBF<a/>", "<a/>"},
                    Case{"declared utf-16 without a mark is UTF-8", decl("UTF-16") + "<a/>", decl("UTF-16") + "<a/>"},
                    Case{"windows-1251 even when the bytes are valid UTF-8", decl("windows-1251") + "<a>\xD0\x9F</a>",
                         decl("windows-1251") + "<a>\xD0\xA0\xD1\x9F</a>"},
                    Case{"CP1251 in capitals, single quotes, blanks around =",
                         "<?xml version='1.0' encoding = 'CP1251'?><a>\xC0\xA8\xB8</a>",
                         "<?xml version='1.0' encoding = 'CP1251'?><a>\xD0\x90\xD0\x81\xD1\x91</a>"},
                    Case{"latin1 is windows-1252, C1 bytes kept", decl("latin1") + "<a>\x80\x81\x9D\xE9</a>",
                         decl("latin1") + "<a>\xE2\x82\xAC\xC2\x81\xC2\x9D\xC3\xA9</a>"},
                    Case{"windows-1251 maps 0x98 to its C1 control", decl("windows-1251") + "<a>\x98</a>",
                         decl("windows-1251") + "<a>\xC2\x98</a>"},
                    Case{"iso-8859-1 is windows-1252", decl("ISO-8859-1") + "<a>\x99</a>",
                         decl("ISO-8859-1") + "<a>\xE2\x84\xA2</a>"},
                    Case{"declaration past the first 256 bytes is not seen", std::string(300, ' ') + decl("koi8-r"),
                         std::string(300, ' ') + decl("koi8-r")},
                    Case{"UTF-16 LE with a surrogate pair, mark dropped", std::string("\xFF\xFE<\0\x3C\xD8\xCA\xDF", 8),
                         "<\xF0\x9F\x8F\x8A"},
                    Case{"UTF-16 BE", std::string("\xFE\xFF\0<\x04\x1F", 6), "<\xD0\x9F"}));

// A windows-1251 declaration whose name's closing quote is the 256th byte, the last one looked at.
std::string lateDecl() {
    std::string d = decl("windows-1251");
    // The two characters after the closing quote fall outside the window. The declaration has 45
    // characters, so 256 - 43 gives 213 blanks and the quote is byte 256.
    return std::string(256 - (d.size() - 2), ' ') + d;
}

// If the name were missed, the bytes would be taken for UTF-8, where C0 is invalid, and the case
// would end in a refusal.
INSTANTIATE_TEST_SUITE_P(Window, Decoding,
                         testing::Values(Case{"declaration closing on byte 256 is seen", lateDecl() + "<a>\xC0</a>",
                                              lateDecl() + "<a>\xD0\x90</a>"}));

// The rows with broken UTF-8 have no LENEX tag, so the windows-1251 fallback turns them down and
// the general sentence remains. With the mark taken off, the odd-length UTF-16 row leaves 3 bytes.
INSTANTIATE_TEST_SUITE_P(
    Failures, Decoding,
    testing::Values(Case{"empty", "", Message{"LENEX-файл пуст."}},
                    Case{"koi8-r", decl("koi8-r") + "<a/>", Message{"Кодировка LENEX koi8-r не поддерживается."}},
                    Case{"name lower-cased in the sentence", decl("KOI8-R") + "<a/>",
                         Message{"Кодировка LENEX koi8-r не поддерживается."}},
                    Case{"overlong two-byte form", "<a>\xC0\xAF</a>", Message{kBadBytes}},
                    Case{"overlong three-byte form", "<a>\xE0\x80\xAF</a>", Message{kBadBytes}},
                    Case{"encoded surrogate", "<a>\xED\xA0\x80</a>", Message{kBadBytes}},
                    Case{"above U+10FFFF", "<a>\xF4\x90\x80\x80</a>", Message{kBadBytes}},
                    Case{"lone continuation byte", "<a>\x80</a>", Message{kBadBytes}},
                    Case{"sequence cut by ASCII", "<a>\xE2\x82</a>", Message{kBadBytes}},
                    Case{"sequence cut by the end", "<a/>\xE2\x82", Message{kBadBytes}},
                    Case{"UTF-16 of odd length", std::string("\xFF\xFE<\0a", 5), Message{kBadUtf16}},
                    Case{"UTF-16 lone high surrogate", std::string("\xFF\xFE\0\xD8<\0", 6), Message{kBadUtf16}},
                    Case{"UTF-16 lone low surrogate", std::string("\xFF\xFE\0\xDC", 4), Message{kBadUtf16}},
                    Case{"UTF-16 BE high surrogate at the end", std::string("\xFE\xFF\0<\xD8\0", 6),
                         Message{kBadUtf16}}));

TEST(DecodeLenexBytes, SizeLimitIsOnTheBytes) {
    std::string limit(kMaxDocumentBytes, ' ');
    EXPECT_EQ(decodeLenexBytes(limit).size(), kMaxDocumentBytes);
    // Exactly the limit has passed; one byte more must be refused, and std::get throws if it is
    // decoded instead.
    limit.push_back(' ');
    EXPECT_EQ(std::get<Message>(decode(limit)).text, "Размер распакованного LENEX превышает 50 МБ.");
}

std::string meetText() { return testData("intake/meet-utf8.lef"); }
// The same document as meetText() in windows-1251, though it declares UTF-8. The two fixtures must
// change together, or the comparisons below fail.
std::string splashBytes() { return testData("intake/splash-cp1251.lef"); }

// The decoder leaves the declaration alone, so the expected text is the UTF-8 fixture with the
// declared name exchanged. In the UTF-16 files that name contradicts the bytes, and the mark must
// prevail.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Decoding,
    testing::Values(Case{"windows-1251 declared", testData("intake/declared-cp1251.lef"),
                         replaced(meetText(), "UTF-8", "windows-1251")},
                    Case{"UTF-16 LE mark wins over the declaration", testData("intake/utf16le-bom.lef"),
                         replaced(meetText(), "UTF-8", "windows-1251")},
                    Case{"UTF-16 BE mark wins over the declaration", testData("intake/utf16be-bom.lef"),
                         replaced(meetText(), "UTF-8", "windows-1251")}));

// A minimal document for the fallback's own tests: `name` goes into MEET as raw bytes.
std::string splashDoc(std::string_view name, std::string_view constructor = "SPLASH Meet Manager") {
    // Declares UTF-8 and has the LENEX and CONSTRUCTOR tags that the fallback looks for, so the
    // bytes of `name` decide the outcome.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LENEX version=\"3.0\"><CONSTRUCTOR name=\"" +
           std::string(constructor) + "\"/><MEETS><MEET name=\"" + std::string(name) + "\"/></MEETS></LENEX>";
}

// The fallback gives up when the Cyrillic letters found by reading as UTF-8 exceed twice the
// replacements. П, е and a stray C0 make 2 against 1, which is not more than twice, and the bytes
// D0, D0 and C0 count as three Russian letters, so windows-1251 is used. With т added it is 3
// against 1 and the document is refused. In the row with too few letters, C0 and C1 count but 80
// does not.
INSTANTIATE_TEST_SUITE_P(
    SplashFallback, Decoding,
    testing::Values(
        Case{"SPLASH document in windows-1251 declaring UTF-8", splashBytes(), meetText()},
        Case{"the same document from another program", testData("intake/other-cp1251.lef"), Message{kBadBytes}},
        Case{"letter case and blanks inside the quotes",
             replaced(splashBytes(), "name=\"SPLASH Meet", "NAME = \" splash Meet"),
             replaced(meetText(), "name=\"SPLASH Meet", "NAME = \" splash Meet")},
        Case{"SPLASH must end a word", replaced(splashBytes(), "SPLASH Meet", "SPLASHMeet"), Message{kBadBytes}},
        Case{"name after a hyphen starts a word", replaced(splashBytes(), "name=\"SPLASH", "x-name=\"SPLASH"),
             replaced(meetText(), "name=\"SPLASH", "x-name=\"SPLASH")},
        Case{"attribute ending in name is not name", replaced(splashBytes(), "name=\"SPLASH", "surname=\"SPLASH"),
             Message{kBadBytes}},
        Case{"UTF-8 byte-order mark before windows-1251 bytes", "\xEF\xBB\xBF" + splashBytes(), Message{kBadBytes}},
        Case{"CONSTRUCTOR past the first 4096 bytes",
             replaced(splashBytes(), "<LENEX version=\"3.0\">",
                      "<LENEX version=\"3.0\"><!--" + std::string(4096, ' ') + "-->"),
             Message{kBadBytes}},
        Case{"byte 0x98 is windows-1251 too", replaced(splashBytes(), "\"RUS\"", "\"RU\x98\""),
             replaced(meetText(), "\"RUS\"", "\"RU\xC2\x98\"")},
        Case{"not well-formed in windows-1251", replaced(splashBytes(), "</MEETS>", ""), Message{kBadBytes}},
        Case{"fewer than three Russian letters", splashDoc("\xC0\xC1\x80"), Message{kBadBytes}},
        Case{"three Russian letters", splashDoc("\xC0\xC1\xA8"), splashDoc("\xD0\x90\xD0\x91\xD0\x81")},
        Case{"UTF-8 with one damaged byte among Cyrillic", replaced(meetText(), "\xD0\x9A\xD1\x83", "\xFF\x9A\xD1\x83"),
             Message{kBadBytes}},
        // Two Cyrillic letters of UTF-8 against one replacement is still the limit.
        Case{"Cyrillic twice the replacements", splashDoc("\xD0\x9F\xD0\xB5\xC0"),
             splashDoc("\xD0\xA0\xD1\x9F\xD0\xA0\xC2\xB5\xD0\x90")},
        Case{"Cyrillic above twice the replacements", splashDoc("\xD0\x9F\xD0\xB5\xD1\x82\xC0"), Message{kBadBytes}}));

// The fallback's check parses the document; its tree goes on with the text, so that the
// reader does not parse it again. Other decodings leave the parsing to the reader.
TEST(DecodeLenexBytes, FallbackHandsOnItsTree) {
    DecodedDocument splash = decodeOwnedLenexBytes(splashBytes());
    ASSERT_TRUE(splash.parsed);
    EXPECT_EQ(splash.text, meetText());
    EXPECT_STREQ(splash.parsed->document_element().name(), "LENEX");
    EXPECT_FALSE(decodeOwnedLenexBytes(meetText()).parsed);
}

// Table bytes are never refused: what is not valid UTF-8 is read as windows-1251. In the third row
// C8 would need a continuation byte after it, and E2 is none, so the row is windows-1251. ASCII
// reads the same both ways.
TEST(DecodeTableBytes, Utf8ElseWindows1251) {
    struct Case {
        const char* what;
        std::string bytes, text;
    };
    const Case cases[] = {
        {"UTF-8", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2;2012", "Иванов;2012"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF\xD0\xAF;\xD0\x96", "Я;Ж"},
        {"windows-1251", "\xC8\xE2\xE0\xED\xEE\xE2;\xA8\xEB\xEA\xE0", "Иванов;Ёлка"},
        {"ASCII", "Ivanov,2012", "Ivanov,2012"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the loop goes on after a failed EXPECT_EQ.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeTableBytes(c.bytes), c.text);
    }
}

}  // namespace
}  // namespace lenex
