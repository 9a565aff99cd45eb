/*
 * Runs the build's default checker and the eight-byte one over the same broken and valid
 * documents, shifted byte by byte, and compares their results as strings.
 */
#include "wellformed.hpp"

#include <gtest/gtest.h>

#include "lenex/error.hpp"

namespace lenex::xml {
namespace {

using Check = void (*)(std::string_view, std::size_t);

// The error text holds line and column, so equal strings mean the same fault at the same place.
std::string outcome(Check check, const std::string& text) {
    try {
        check(text, 0);
    } catch (const LenexError& e) {
        return e.what();
    }
    return "(passes)";
}

// The native build tests sixteen bytes at a time, WebAssembly eight in a word: both find the
// same faults at the same places, wherever the fault falls among the bytes tested together.
TEST(CheckWellFormed, EightBytesAtATimeFindWhatSixteenDo) {
    // The last needs its explicit length, 3 + 1 + 4 = 8, or the string would end at the NUL.
    const std::string faults[] = {
        "<L a=\"1\" b=\"2\" a=\"3\"/>",
        "<L>\x01</L>",
        "<L>\x1F</L>",
        "<L a=\"\x0B\"/>",
        "<L>\xEF\xBF\xBE</L>",
        "<L a=\"\xEF\xBF\xBF\"/>",
        "<L>&nbsp;</L>",
        "<L a=\"x & y\"/>",
        "<L>&#xD800;</L>",
        "<L a=\"<\"/>",
        "<L><!-- - -- --></L>",
        "<L><![CDATA[\x02]]></L>",
        "<L><?pi \x7?></L>",
        std::string("<L>\0</L>", 8),
    };
    // Near misses: U+FFFD and U+FFFC also start with EF BF, and "&" stands freely in CDATA,
    // comments and instructions.
    const std::string fine[] = {
        "<L a=\"1\" b='2'\tc\n=\r\"3\">text\t\r\n&amp;&#x10FFFF;<![CDATA[&<]]><!-- & --><?pi &?></L>",
        "<L a=\"\xEF\xBF\xBD\xEF\xBF\xBC\"/>",
        "<Мытищи имя=\"Кубок\" имя2=\"a>b\"/>",
    };
    // Covers each offset in a sixteen-byte block: a fault starts at byte 3 for pad 0, at byte 16
    // for pad 13.
    for (std::size_t pad = 0; pad <= 17; ++pad) {
        const std::string before = "<R>" + std::string(pad, ' ');
        for (const std::string& fault : faults) {
            std::string text = before + fault + "</R>";
            std::string fast = outcome(checkWellFormed, text);
            // Otherwise two checkers that both miss the fault would agree.
            EXPECT_NE(fast, "(passes)") << pad << ": " << fault;
            EXPECT_EQ(outcome(checkWellFormedByWords, text), fast) << pad << ": " << fault;
        }
        for (const std::string& text : fine) {
            EXPECT_EQ(outcome(checkWellFormed, before + text + "</R>"), "(passes)") << pad << ": " << text;
            EXPECT_EQ(outcome(checkWellFormedByWords, before + text + "</R>"), "(passes)") << pad << ": " << text;
        }
    }
}

}  // namespace
}  // namespace lenex::xml
