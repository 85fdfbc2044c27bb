/*
 * The project's own JSON reader is held to the behaviour of nlohmann's strict parser: both get the
 * same text and must agree on whether it is valid and on the value, down to number type and the
 * sign of zero. The texts are a list of edge cases, seeded random edits of one document, and the
 * .json files found on disk. Further tests cover the nesting limit with its error texts, and
 * streaming, where the elements of one root array go to a sink instead of into the returned value.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/JsonCoding.hpp"
#include "core/model/JsonParser.hpp"

namespace {

// Equal values of the same types all the way down (nlohmann's == takes 1, 1u and 1.0 as equal).
bool sameValue(const json::Value& a, const json::Value& b)
{
    // The library stores signed, unsigned and floating numbers as separate types, so this
    // comparison is what tells 1 from 1.0.
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        // Objects iterate in key order, so two equal ones can be walked in step. The size check
        // above keeps ib from running past its end.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !sameValue(*ia, *ib))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_number_float()) // bit for bit, so that -0.0 and 0.0 differ
        return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a.get<double>() == b.get<double>();
    return a == b;
}

// The reader must accept exactly what nlohmann's strict parser accepts, with the same values.
void expectSameAsLibrary(const std::string& text)
{
    // The last argument turns exceptions off: invalid text comes back as a discarded value, which
    // is tested below.
    const json::Value expected = json::Value::parse(text.begin(), text.end(), nullptr, false);
    // The library has no nesting limit, so ours is set high enough here that depth does not cause
    // a difference.
    const std::optional<json::Value> ours = json::detail::parseText(text, 10000);
    if (expected.is_discarded()) {
        EXPECT_FALSE(ours) << "accepted: " << text;
        return;
    }
    // The assertion leaves this helper before the empty optional is dereferenced below; it does
    // not end the calling test.
    ASSERT_TRUE(ours) << "refused: " << text;
    EXPECT_TRUE(sameValue(*ours, expected))
        << text << "\n  ours: " << ours->dump() << "\n  library: " << expected.dump();
}

TEST(JsonParser, AcceptsAndRefusesWhatTheLibraryDoes)
{
    // No expected results are listed, because the library supplies them. Several entries sit on
    // both sides of a limit: 18446744073709551615 still fits an unsigned 64-bit integer, while the
    // next number becomes a double; 1e400 overflows and is refused, while 1e-400 underflows to
    // zero and is accepted. The UTF-8 rows do the same for overlong forms, surrogates and the last
    // code point, so \xF4\x8F\xBF\xBF is valid and \xF4\x90\x80\x80 is not.
    const char* cases[] = {
        // literals and structure
        "null",
        "true",
        "false",
        "nul",
        "truex",
        "[]",
        "{}",
        "[1,]",
        "{\"a\":1,}",
        "[,1]",
        "{,}",
        "{\"a\"}",
        "{\"a\":}",
        "{1:2}",
        "[1 2]",
        "{\"a\":1 \"b\":2}",
        " \t\r\n[ 1 , 2 ] \n",
        "",
        " ",
        "[",
        "]",
        "{\"a\":[}",
        "[1]]",
        "1 2",
        "[1]x",
        "{\"a\":1,\"a\":2}",
        "{\"b\":1,\"a\":[1,{\"c\":null}]}",
        // byte-order mark
        "\xEF\xBB\xBF[1]",
        "\xEF\xBB[1]",
        "\xEF[1]",
        "[\xEF\xBB\xBF]",
        "\xEF\xBB\xBF",
        // numbers
        "0",
        "-0",
        "-0.0",
        "01",
        "-01",
        "00",
        "1.",
        ".5",
        "-",
        "+1",
        "1e",
        "1e+",
        "1E-2",
        "1e400",
        "-1e400",
        "1e-400",
        "4e-320",
        "2.4703282292062327e-324",
        "1.5e308",
        "18446744073709551615",
        "18446744073709551616",
        "-9223372036854775808",
        "-9223372036854775809",
        "9223372036854775808",
        "123456789012345678901234567890",
        "0.1",
        "3.141592653589793238462643383279",
        "1.0",
        "1e5",
        "1E+05",
        "-12.5e-3",
        "0x10",
        "Infinity",
        "NaN",
        "[0,1,-1,2.5]",
        "1.5.2",
        "1e2.5",
        "--1",
        "0e",
        "0e0",
        "0.e1",
        // strings and escapes
        "\"\"",
        "\"abc\"",
        "\"a\\\"b\"",
        "\"\\\\\\/\\b\\f\\n\\r\\t\"",
        "\"\\x\"",
        "\"\\u0041\"",
        "\"\\u00e9\\u00E9\"",
        "\"\\u0000\"",
        "\"\\u12\"",
        "\"\\u12G4\"",
        "\"\\ud83d\\ude00\"",
        "\"\\ud83d\"",
        "\"\\ud83dx\"",
        "\"\\ud83d\\u0041\"",
        "\"\\ude00\"",
        "\"\\udbff\\udfff\"",
        "\"unterminated",
        "\"tab\there\"",
        "\"nl\nhere\"",
        "\"\x01\"",
        "\"\x7f\"",
        // UTF-8
        "\"\xC3\xA9\"",
        "\"\xC0\xAF\"",
        "\"\xC1\xBF\"",
        "\"\xC2\x80\"",
        "\"\xC2\"",
        "\"\xE0\x80\x80\"",
        "\"\xE0\xA0\x80\"",
        "\"\xED\x9F\xBF\"",
        "\"\xED\xA0\x80\"",
        "\"\xEF\xBF\xBF\"",
        "\"\xF0\x8F\xBF\xBF\"",
        "\"\xF0\x90\x80\x80\"",
        "\"\xF4\x8F\xBF\xBF\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\x80\"",
        "\"\xBF\"",
        "\"\xFF\"",
        "\"\xE2\x82\"",
        "\"\xE2\x82\xAC\"",
        "\"\xF0\x9F\x98\"",
        // keys
        "{\"\\u00e9\":1}",
        "{\"\":1}",
        "{\"a\x80\":1}",
    };
    for (const char* text : cases)
        expectSameAsLibrary(text);
    // The length is given explicitly because these texts contain a zero byte, at which a plain C
    // string would end.
    expectSameAsLibrary(std::string("[1,\0]", 5));
    expectSameAsLibrary(std::string("\"a\0b\"", 5));
}

// Random edits of a document that uses every kind of value: the reader and the library agree on
// every one, valid or not.
TEST(JsonParser, AgreesWithTheLibraryOnRandomEdits)
{
    const std::string base =
        "{\"clips\":[{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"name\":\"Caf\xC3\xA9 \\u2022 A\","
        "\"seconds\":1.5e-3,\"lane\":-2,\"big\":18446744073709551615,\"flags\":[true,false,null]}],"
        "\"selected\":null,\"version\":1,\"x\":{\"y\":[0,-0.0,1E+2,\"\\ud83d\\ude00\\n\"]}}";
    // The characters are drawn from JSON's own punctuation, digits and literal letters, plus UTF-8
    // lead, continuation and invalid bytes, so that many edits land close to valid text.
    const std::string alphabet = "{}[]\":,\\ -+.0123456789eEuntrfals\x80\xBF\xC3\xE2\xED\xF0\xF4\xFF\t\n";
    // The seed is fixed and the standard defines this generator's sequence, so a failing round can
    // be repeated.
    std::mt19937 random(20261226);
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        const int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size. An insertion then appends, while erasing and
            // replacing have no character there and leave the text as it is.
            const size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0: text.insert(text.begin() + long(at), c); break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = c;
            }
        }
        expectSameAsLibrary(text);
        // Stops at the first difference, since thousands of further rounds could repeat it.
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(JsonParser, ReadsEveryFixtureAsTheLibraryDoes)
{
    // Counts the compared files, so that the test fails if neither directory yields one.
    int read = 0;
    for (const auto& root : {std::filesystem::path(QUORIN_TEST_SOURCE_DIR) / "..",
                             std::filesystem::path(QUORIN_TEST_DATA_DIR)}) {
        // The directory iterator would throw for a path that does not exist.
        if (!std::filesystem::exists(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".json")
                continue;
            // Binary mode keeps line endings and other bytes exactly as stored.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            SCOPED_TRACE(entry.path().string());
            expectSameAsLibrary(text);
            ++read;
        }
    }
    EXPECT_GT(read, 0);
}

// Gives "read" for accepted text and the error's context otherwise, so a single expected string
// covers success and the exact reason for a refusal.
std::string failureOf(const std::string& text)
{
    try {
        json::parse(text);
        return "read";
    } catch (const json::DecodingError& error) {
        return error.context();
    }
}

// Depth is judged before validity. A backslash followed by 600 brackets is not JSON at all, yet
// the expected reason is the depth; only when the brackets count as string content does the
// invalid text itself become the reason.
TEST(JsonParser, NestingIsCountedOutsideStringsOnly)
{
    const std::string deep = "the text nests more than 512 levels deep";
    const std::string invalid = "the text is not valid JSON";
    // 600 is above the limit of 512, so each result shows whether these brackets were counted.
    const std::string opens(600, '[');
    const std::pair<std::string, std::string> cases[] = {
        {std::string(512, '[') + std::string(512, ']'), "read"},
        {std::string(513, '[') + std::string(513, ']'), deep},
        {"[\"" + opens + "\"]", "read"},
        {"[\"\\\"" + opens + "\"]", "read"},     // an escaped quote does not end the string
        {"[\"\\\\\"" + opens + "\"]", deep},     // an escaped backslash before the quote does
        {"[\"\\\\\\\"" + opens + "\"]", "read"}, // three: the quote is escaped again
        {"[\"" + opens, invalid},                // the rest is an unterminated string
        {"\\" + opens, deep},                    // backslashes outside strings escape nothing
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(failureOf(text), expected) << text.substr(0, 12);
}

// Keeps what the parser hands over. Each restart discards the elements collected so far, so that
// those of an earlier array under the same key do not mix with the later ones.
class Collector : public json::ElementSink {
public:
    void restart() override
    {
        ++restarts;
        elements.clear();
    }
    void element(json::Value&& value) override { elements.push_back(std::move(value)); }

    // Not reset between parses, so a sink used again goes on counting.
    int restarts = 0;
    std::vector<json::Value> elements;
};

TEST(JsonParser, StreamsTheElementsOfOneRootArray)
{
    // The key clips also occurs inside a, where its array must stay in the returned value and not
    // reach the sink.
    const std::string text = "{\"a\":{\"clips\":[9]},\"clips\":[1,{\"b\":[2]},\"c\"],\"z\":[3]}";
    Collector sink;
    const json::Value root = json::parseStreaming(text, "clips", sink);
    json::Value expected = json::parse(text);
    EXPECT_EQ(sink.restarts, 1);
    ASSERT_EQ(sink.elements.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(sameValue(sink.elements[i], expected["clips"][i]));
    // The returned root keeps the streamed key, but with an empty array as its value.
    expected["clips"] = json::Value::array(); // only the root's key is streamed
    EXPECT_TRUE(sameValue(root, expected)) << root.dump();
}

TEST(JsonParser, StreamingFollowsTheLaterOfRepeatedKeys)
{
    Collector sink;
    json::Value root = json::parseStreaming("{\"clips\":[1,2],\"clips\":[3]}", "clips", sink);
    // Each of the two arrays causes a restart, and the second one drops 1 and 2 before 3 arrives.
    EXPECT_EQ(sink.restarts, 2);
    ASSERT_EQ(sink.elements.size(), 1u);
    EXPECT_EQ(sink.elements[0], 3);

    root = json::parseStreaming("{\"clips\":[1,2],\"clips\":7}", "clips", sink);
    // The later value is not an array, so it goes into the root as it is. The elements 1 and 2
    // must still be dropped, or the sink would contradict the root.
    EXPECT_TRUE(sink.elements.empty());
    EXPECT_TRUE(sameValue(root, json::parse("{\"clips\":7}")));

    // The fault comes after two complete elements; streaming still reports it by throwing, as it
    // does for excessive depth.
    EXPECT_THROW(json::parseStreaming("{\"clips\":[1,2,}", "clips", sink), json::DecodingError);
    EXPECT_THROW(json::parseStreaming(std::string(600, '[') + std::string(600, ']'), "clips", sink),
                 json::DecodingError);
}

} // namespace
