/*
 * The project's JSON writer must append exactly the text that nlohmann's dump gives, on one line
 * and with an indent of two spaces. Sample values are written both ways and compared with the
 * library, and a last test writes a value at a given depth into text built by hand.
 */
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/model/JsonWriter.hpp"

namespace {

using Value = nlohmann::json;

std::string libraryText(const Value& value, int indent)
{
    // An indent of -1 selects the one-line form. The replace handler puts U+FFFD in place of
    // broken UTF-8, where the default handler would throw.
    return value.dump(indent, ' ', false, Value::error_handler_t::replace);
}

// The writer's text is the library's, byte for byte, in both layouts.
TEST(JsonWriter, WritesTheLibrarysTextForEveryKindOfValue)
{
    // NaN and infinity have no JSON form and come out as null. The smallest 64-bit integer is
    // written as a subtraction because its digits alone do not fit a long long.
    const Value cases[] = {
        Value::object(),
        Value::array(),
        Value(nullptr),
        Value(true),
        Value(false),
        Value(0),
        Value(-9223372036854775807LL - 1),
        Value(18446744073709551615ULL),
        Value(4.0),
        Value(0.1),
        Value(-0.0),
        Value(1e-05),
        Value(1.7976931348623157e308),
        Value(5e-324),
        Value(std::numeric_limits<double>::quiet_NaN()),
        Value(std::numeric_limits<double>::infinity()),
        Value("plain"),
        Value(""),
        Value("quote \" backslash \\ slash /"),
        Value("controls \b\f\n\r\t \x01 \x1f del \x7f"),
        Value("Exposi\xc3\xa7\xc3\xa3o \xe2\x80\xa2 \xf0\x9f\x8e\xac"),
        Value("broken \xc3 utf-8 \xff end"),
        Value::parse(R"({"b": [1, 2.5, {"z": [], "a": {}}], "a": {"nested": [[], [null, "x"]]}, "": 0})"),
    };
    for (const Value& value : cases) {
        std::string compact;
        json::appendCompact(compact, value);
        EXPECT_EQ(compact, libraryText(value, -1)) << libraryText(value, -1);
        std::string pretty;
        json::appendPretty(pretty, value);
        EXPECT_EQ(pretty, libraryText(value, 2)) << libraryText(value, -1);
    }
}

// A value written at a depth reads as the same value nested that deep in a document.
TEST(JsonWriter, IndentsANestedValueAsItsDocumentWould)
{
    const Value element = Value::parse(R"({"name": "A", "flows": [{"tools": ["x", "y"]}]})");
    std::string out = "{\n  \"clips\": [\n    ";
    // Depth 2 means four spaces. The text before already ends with them, so the writer indents
    // only the lines after the first.
    json::appendPretty(out, element, 2);
    out += "\n  ]\n}";
    EXPECT_EQ(out, libraryText(Value{{"clips", Value::array({element})}}, 2));
}

} // namespace
