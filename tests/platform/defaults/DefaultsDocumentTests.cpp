/*
 * Exercises the text form of a defaults domain without touching a file. A document holds the
 * entries it understands in values and the ones it does not in foreign, and encode writes both
 * back. The tests separate three outcomes: a typed value, a single entry set aside as foreign, and
 * a text refused as a whole. They also pin the two depth limits, kMaxDepth for nested values and
 * kMaxTextDepth for brackets in the text.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/defaults/DefaultsDocument.hpp"
#include "tests/platform/defaults/DefaultsSamples.hpp"

namespace {

using platform::Defaults;
using platform::DefaultsDocument;

TEST(DefaultsDocument, EveryKindSurvivesTheRoundTrip)
{
    DefaultsDocument document;
    document.values = defaults_samples::everyKind();
    const std::optional<std::string> text = document.encode();
    ASSERT_TRUE(text);
    const std::optional<DefaultsDocument> back = DefaultsDocument::decode(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, document);
    // No sample may land in foreign, where it would survive a rewrite but be out of reach of the
    // typed reads.
    EXPECT_TRUE(back->foreign.empty());
    // A whole double stays a double and an integer stays an integer.
    EXPECT_TRUE(back->values.at("DoubleWhole").get<double>());
    EXPECT_TRUE(back->values.at("IntegerMax").get<std::int64_t>());
}

TEST(DefaultsDocument, NonFiniteDoublesAreKeptAsTexts)
{
    DefaultsDocument document;
    // JSON has no number for these three, so without a text form they could not be stored as
    // doubles.
    document.values = {{"NaN", std::nan("")}, {"Up", HUGE_VAL}, {"Down", -HUGE_VAL}};
    const std::string text = document.encode().value();
    const nlohmann::json json = nlohmann::json::parse(text);
    EXPECT_EQ(json.at("NaN").at("value"), "nan");
    EXPECT_EQ(json.at("Up").at("value"), "inf");
    EXPECT_EQ(json.at("Down").at("value"), "-inf");
    const DefaultsDocument back = DefaultsDocument::decode(text).value();
    // NaN is not equal to itself, so this document cannot be checked by comparing it whole, as the
    // round trip above does.
    EXPECT_TRUE(std::isnan(*back.values.at("NaN").get<double>()));
    EXPECT_EQ(*back.values.at("Up").get<double>(), HUGE_VAL);
    EXPECT_EQ(*back.values.at("Down").get<double>(), -HUGE_VAL);
}

TEST(DefaultsDocument, EntriesItCannotReadAreKeptAsTheyStand)
{
    // Each entry is valid JSON but breaks one rule. 9223372036854775808 is one more than the
    // largest 64-bit signed integer, "NaN" differs only in case from the accepted "nan", and the
    // array is refused for the kind of its one element.
    const char* entries[] = {
        R"({"type": "colour", "value": "red"})",
        R"({"type": "bool", "value": 1})",
        R"({"type": "integer", "value": 1.5})",
        R"({"type": "integer", "value": 9223372036854775808})",
        R"({"type": "string", "value": 3})",
        R"({"type": "data", "value": "not base64"})",
        R"({"type": "double", "value": "NaN"})",
        R"({"type": "array", "value": [{"type": "bool", "value": "yes"}]})",
        R"({"type": "dictionary", "value": []})",
        R"({"value": true})",
        R"({"type": "bool"})",
        R"(true)",
    };
    for (const char* entry : entries) {
        SCOPED_TRACE(entry);
        // A readable neighbour goes into the same text, to show that one odd entry does not cost
        // the others.
        const std::string text = std::string(R"({"Odd": )") + entry + R"(, "Fine": {"type": "bool", "value": false}})";
        const std::optional<DefaultsDocument> document = DefaultsDocument::decode(text);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->values, (Defaults::Dictionary{{"Fine", false}}));
        ASSERT_TRUE(document->foreign.contains("Odd"));
        const std::optional<std::string> again = document->encode();
        ASSERT_TRUE(again);
        // Both sides are compared as parsed JSON, so the spacing and key order of the rewritten
        // text do not matter.
        EXPECT_EQ(nlohmann::json::parse(*again).at("Odd"), nlohmann::json::parse(entry));
    }
}

TEST(DefaultsDocument, TextThatIsNoObjectIsRefused)
{
    for (const char* text : {"", "[]", "null", "{\"a\": ", "\"text\""})
        EXPECT_EQ(DefaultsDocument::decode(text), std::nullopt) << text;
    // An empty object is a valid, empty document, unlike the empty text above, which is refused.
    EXPECT_EQ(DefaultsDocument::decode("{}"), DefaultsDocument{});
}

TEST(DefaultsDocument, TextsThatAreNotUtf8CannotBeEncoded)
{
    DefaultsDocument badValue;
    // In UTF-8 the byte e9 opens a three-byte sequence. Here the string ends straight after it, so
    // the text is invalid.
    badValue.values = {{"Name", "caf\xe9"}};
    EXPECT_EQ(badValue.encode(), std::nullopt);
    DefaultsDocument badKey;
    badKey.values = {{"caf\xe9", 1}};
    EXPECT_EQ(badKey.encode(), std::nullopt);
}

TEST(DefaultsDocument, NestingIsBounded)
{
    // Wraps the integer 1 in depth arrays: a depth of 2 gives [[1]], and a depth of 0 the bare
    // integer.
    const auto nested = [](int depth) {
        Defaults::Value value = 1;
        for (int i = 0; i < depth; ++i)
            value = Defaults::Array{value};
        return value;
    };
    DefaultsDocument deepest;
    deepest.values = {{"Deep", nested(DefaultsDocument::kMaxDepth)}};
    const std::optional<std::string> text = deepest.encode();
    ASSERT_TRUE(text);
    EXPECT_EQ(DefaultsDocument::decode(*text), deepest);

    DefaultsDocument tooDeep;
    tooDeep.values = {{"Deep", nested(DefaultsDocument::kMaxDepth + 1)}};
    // One level over the limit makes encode give nothing at all; it does not write the document
    // without the deep entry.
    EXPECT_EQ(tooDeep.encode(), std::nullopt);

    // Written by someone else: read as an entry this program does not understand.
    std::string entry = R"({"type": "integer", "value": 1})";
    // The loop includes kMaxDepth itself, so it wraps the integer kMaxDepth + 1 times, one array
    // more than is allowed.
    for (int i = 0; i <= DefaultsDocument::kMaxDepth; ++i)
        entry = R"({"type": "array", "value": [)" + entry + "]}";
    const DefaultsDocument document = DefaultsDocument::decode(R"({"Deep": )" + entry + "}").value();
    EXPECT_TRUE(document.values.empty());
    EXPECT_TRUE(document.foreign.contains("Deep"));
}

TEST(DefaultsDocument, TextNestedPastTheLimitIsUnreadableWithoutBeingWalked)
{
    // The foreign-entry copy recursed once per level: 100,000 levels overflowed the stack.
    const auto arrays = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
    // The second depth is the tight case: kMaxTextDepth arrays inside the root object make one
    // level too many. The readable "Kept" entry is lost as well, because the text is refused as a
    // whole.
    for (const int depth : {100'000, DefaultsDocument::kMaxTextDepth}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(
            DefaultsDocument::decode(R"({"Kept": {"type": "bool", "value": true}, "Deep": )" + arrays(depth) + "}"),
            std::nullopt);
    }
    // Brackets inside strings are text, not nesting.
    const std::string brackets = std::string(100'000, '[');
    // A scan that counted brackets without following the quotes would refuse this text, which is
    // only two objects deep.
    const DefaultsDocument quoted =
        DefaultsDocument::decode(R"({"Text": {"type": "string", "value": ")" + brackets + R"("}})").value();
    EXPECT_EQ(quoted.values.at("Text"), Defaults::Value(brackets));

    // Just inside the limit (the root object is one level) a foreign entry is kept and written back.
    const DefaultsDocument deep =
        DefaultsDocument::decode(R"({"Deep": )" + arrays(DefaultsDocument::kMaxTextDepth - 1) + "}").value();
    ASSERT_TRUE(deep.foreign.contains("Deep"));
    const std::optional<std::string> rewritten = deep.encode();
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(DefaultsDocument::decode(*rewritten), deep);
}

} // namespace
