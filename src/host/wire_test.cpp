/*
 * Checks the wire format in both directions: which JSON texts become binary values, which are
 * refused, and how answers are split into text and buffers. Most tests are tables of a text and
 * its expected value, run through parse_wire_json or encode_answer and compared as values, as
 * dumped text, or both. The last test sends one large byte array through writer and reader
 * together.
 */
#include "host/wire.hpp"

#include <gtest/gtest.h>

namespace kvilta {
namespace {

Json bytes(std::initializer_list<std::uint8_t> values) { return Json::binary(std::vector<std::uint8_t>(values)); }

// The rows around the byte rule differ from an array of bytes in one item: 256, -1, 2.0, "2", 1e2
// or -0 turns the whole array into an ordinary one, while a nested [7] is judged by itself and
// stays binary.
TEST(WireJson, ReadsArraysOfBytesAsBinaryAndEverythingElseAsItIs) {
    const struct {
        std::string text;
        Json value;
    } cases[] = {
        {R"({"bytes":[0,1,255],"filename":"a.lxf"})", Json{{"bytes", bytes({0, 1, 255})}, {"filename", "a.lxf"}}},
        {R"([])", bytes({})},
        {R"([1,256])", Json::array({1, 256})},
        {R"([1,-1])", Json::array({1, -1})},
        {R"([1,2.0])", Json::array({1, 2.0})},
        {R"([1,"2"])", Json::array({1, "2"})},
        {R"([[7],3])", Json::array({bytes({7}), 3})},
        {R"({"a":{"b":[4]},"c":null,"d":true})", Json{{"a", {{"b", bytes({4})}}}, {"c", nullptr}, {"d", true}}},
        {R"("Кубок")", Json("Кубок")},
        {" [ 1 ,\n2\t] ", bytes({1, 2})},
        {R"([1,1e2])", Json::array({1, 100.0})},
        {R"([0,-0])", Json::array({0, 0})},
        {R"({"text":"a\"],[1]\\","n":"\u041a\ud83c\udfca"})", Json{{"text", "a\"],[1]\\"}, {"n", "К\U0001F3CA"}}},
        {R"({"a" : [ ] , "b":[[], {}]})", Json{{"a", bytes({})}, {"b", Json::array({bytes({}), Json::object()})}}},
        {std::string(100, '[') + std::string(100, ']'),
         [] {
             // A hundred brackets make the innermost [] an empty binary value with 99 ordinary
             // arrays around it, so the loop starts at 1.
             Json v = bytes({});
             for (int i = 1; i < 100; ++i) v = Json::array({v});
             return v;
         }()},
    };
    for (const auto& c : cases) {
        const std::optional<Json> parsed = parse_wire_json(c.text);
        // Asserted rather than expected, because the lines below dereference the result.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
        // nlohmann compares numbers by value, so 100 and 100.0 are equal to it; only the dumped
        // text tells them apart.
        EXPECT_EQ(parsed->dump(), c.value.dump()) << c.text;  // types too: binary is not an array
    }
}

TEST(WireJson, RefusesTextThatIsNotJson) {
    // Besides broken grammar, the list holds a raw line break inside a string, a byte that cannot
    // occur in UTF-8, and a thousand nested arrays, which are well-formed but exceed the reader's
    // limit of 512.
    const std::string refused[] = {
        "",         "{",
        "[",        R"({"a":1} x)",
        "[1,]",     "[,1]",
        "{'a':1}",  "[01]",
        "[1 2]",    "[tru]",
        R"({"a"})", R"({1:2})",
        "\"open",   "\"raw\nline\"",
        "\"\xff\"", std::string(1000, '[') + std::string(1000, ']'),
    };
    // The message is cut to 40 characters so that the deeply nested row does not flood the output.
    for (const std::string& text : refused) EXPECT_FALSE(parse_wire_json(text)) << text.substr(0, 40);
}

TEST(WireJson, WritesAnswersWithBytesAsBuffersBesideTheText) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    const platform::Payload encoded = encode_answer(Json::array({"Кубок.lxf", Json::binary(all), bytes({})}));
    // Each binary value leaves its index at the place where it stood, counted in the order of the
    // array.
    EXPECT_EQ(encoded.json, R"({"ok":["Кубок.lxf",{"$bytes":0},{"$bytes":1}]})");
    ASSERT_EQ(encoded.bytes.size(), 2u);
    EXPECT_EQ(encoded.bytes[0], all);
    // An empty binary value still gets a buffer, otherwise index 1 would point at nothing.
    EXPECT_TRUE(encoded.bytes[1].empty());

    // Values without bytes and failures must leave the buffer list empty. The length is passed for
    // the last text because it contains a NUL, at which a plain C string would end; sizeof counts
    // the closing NUL too, hence the - 1.
    const struct {
        Answer answer;
        std::string json;
    } cases[] = {
        {Json(nullptr), R"({"ok":null})"},
        {Json(false), R"({"ok":false})"},
        {Failure{"Не удалось: \"x\"\n"}, R"({"error":"Не удалось: \"x\"\n"})"},
        {Failure{std::string("Неизвестная команда: a\0b.", sizeof "Неизвестная команда: a\0b." - 1)},
         R"({"error":"Неизвестная команда: a\u0000b."})"},
    };
    for (const auto& c : cases) {
        const platform::Payload payload = encode_answer(c.answer);
        EXPECT_EQ(payload.json, c.json);
        EXPECT_TRUE(payload.bytes.empty()) << c.json;
    }
}

TEST(WireJson, ReadsEachBufferWhereTheTextNamesIt) {
    // An empty buffer, one with five Cyrillic letters in ten bytes, and one ending in FF, which is
    // never part of UTF-8.
    const std::vector<std::vector<std::uint8_t>> buffers = {
        {80, 75}, {}, {0xD0, 0x9A, 0xD1, 0x83, 0xD0, 0xB1, 0xD0, 0xBE, 0xD0, 0xBA}, {0x41, 0xFF}};
    const struct {
        std::string text;
        Json value;
    } cases[] = {
        {R"({"bytes":{"$bytes":0},"filename":"a.lxf"})", Json{{"bytes", bytes({80, 75})}, {"filename", "a.lxf"}}},
        {R"([{"$bytes":1},{"$bytes":0}])", Json::array({bytes({}), bytes({80, 75})})},
        // Anything else stays an object: a second use, no such buffer, another key, not an index.
        {R"([{"$bytes":0},{"$bytes":0}])", Json::array({bytes({80, 75}), Json{{"$bytes", 0}}})},
        {R"({"$bytes":4})", Json{{"$bytes", 4}}},
        {R"({"$bytes":0,"x":1})", Json{{"$bytes", 0}, {"x", 1}}},
        {R"({"$bytes":"0"})", Json{{"$bytes", "0"}}},
        {R"({"$bytes":-1})", Json{{"$bytes", -1}}},
        {R"({"text":{"$text":2},"filename":"a.lef"})", Json{{"text", "Кубок"}, {"filename", "a.lef"}}},
        {R"({"$text":3})", Json{{"$text", 3}}},  // not UTF-8
    };
    for (const auto& c : cases) {
        // The parser takes the buffers by value, so each row gets a fresh copy and a buffer used
        // up by one row is there again for the next.
        const std::optional<Json> parsed = parse_wire_json(c.text, buffers);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->dump(), c.value.dump()) << c.text;
    }
}

// As a browser encodes such a string: each lone surrogate becomes U+FFFD.
TEST(WireJson, ReadsALoneSurrogateAsTheReplacementCharacter) {
    // In the row with three units only the first is lone: the second and third form U+10000 and
    // must survive. The rows without a lone surrogate guard against rewriting too much.
    const struct {
        std::string text, value;
    } cases[] = {
        {R"("a\ud800b")", "a\uFFFDb"},
        {R"("\uDC00")", "\uFFFD"},
        {R"("\ud800\ud800\udc00")", "\uFFFD\U00010000"},
        {R"("\ud83c\udfca.lxf")", "\U0001F3CA.lxf"},
        {R"("x\ud83c")", "x\uFFFD"},
        {R"("\\ud800")", "\\ud800"},  // an escaped backslash, then plain letters
        {R"("\u0041\n")", "A\n"},
    };
    for (const auto& c : cases) {
        const std::optional<Json> parsed = parse_wire_json(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, Json(c.value)) << c.text;
    }
}

TEST(WireJson, BytesSurviveTheRoundTrip) {
    std::vector<std::uint8_t> data(100000);
    // 7919 is odd, so any 256 consecutive items run through all byte values, which covers numbers
    // of one, two and three digits.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7919 % 256);
    std::string text;
    write_wire_json(Json{{"bytes", Json::binary(data)}}, text);
    // No buffers are passed, so the bytes can only come back through the array of numbers in the
    // text.
    const std::optional<Json> back = parse_wire_json(text);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["bytes"].get_binary(), data);
}

}  // namespace
}  // namespace kvilta
