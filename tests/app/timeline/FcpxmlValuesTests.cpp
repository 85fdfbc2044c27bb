/*
 * Checks the small readers that turn attribute text and child elements of a clip into numbers,
 * gains, lanes, time maps and valid UTF-8. Most tests parse a short XML fragment into a document
 * and hand its root element to the reader. Malformed input is expected to come back as an empty
 * optional, while text is repaired instead of refused.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "app/timeline/FcpxmlValues.hpp"

using namespace FinalCutTimeline;

namespace {

// The returned node is only a handle into doc, so the caller keeps doc alive for as long as it
// uses the node.
pugi::xml_node parsed(pugi::xml_document& doc, const char* xml)
{
    EXPECT_TRUE(doc.load_string(xml));
    return doc.document_element();
}

} // namespace

TEST(FcpxmlSeconds, ReadsRationalAndWholeTimes)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"5s", 5.0},         {"1001/30000s", 1001.0 / 30000.0},
                 {"3600/2400s", 1.5}, {"-2s", -2.0},
                 {"0s", 0.0},         {"0/2400s", 0.0},
                 {"1.5s", 1.5},       {"+4s", 4.0},
                 {"1e2s", 100.0}};
    for (const auto& c : cases) {
        const auto value = seconds(std::string_view(c.text));
        // Asserted because the next line dereferences the value.
        ASSERT_TRUE(value) << c.text;
        EXPECT_DOUBLE_EQ(*value, c.expected) << c.text;
    }
}

TEST(FcpxmlSeconds, RefusesMalformedTimes)
{
    // Range is checked on the result as well as the parts: 1e308 and 1e-10 are both finite, but
    // their quotient overflows to infinity. Trailing text, inner spaces and a negative denominator
    // are refused too.
    for (const char* text : {"5", "", "s", "1/0s", "/5s", "5/s", "1/2/3s", "infs", "nans", "1/-2s", "5 s", " 5s", "5ss",
                             "1e400s", "1e308/1e-10s", "abcs", "0x10s"})
        EXPECT_FALSE(seconds(std::string_view(text))) << text;
    EXPECT_FALSE(seconds(std::optional<std::string_view>()));
}

TEST(FcpxmlTimeMap, SortsPointsAndDropsUnreadableOnes)
{
    pugi::xml_document doc;
    const auto clip = parsed(doc, R"(<clip><timeMap>
        <timept time="10s" value="20s"/><timept time="bad" value="1s"/><timept time="0s" value="0s"/>
        <timept value="3s"/></timeMap><timeMap><timept time="1s" value="1s"/></timeMap></clip>)");
    // The point with a bad time and the one without a time are dropped, the other two are put in
    // time order, and the second timeMap element is ignored.
    const auto map = timeMap(clip);
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, (TimeMap{{0.0, 0.0}, {10.0, 20.0}}));
}

TEST(FcpxmlTimeMap, NoMapIsEmptyAndOnePointIsUnreadable)
{
    pugi::xml_document none;
    // No timeMap at all is an engaged optional holding an empty map. That differs from the nullopt
    // below, where a map exists but only one of its points can be read.
    EXPECT_EQ(timeMap(parsed(none, "<clip/>")), TimeMap{});
    pugi::xml_document single;
    EXPECT_FALSE(timeMap(parsed(single, R"(<clip><timeMap><timept time="0s" value="0s"/>
        <timept time="1s" value="x"/></timeMap></clip>)")));
}

TEST(FcpxmlRetimePoints, SamplesTheMapOverTheClip)
{
    const auto same = [](double v) { return v; };
    EXPECT_FALSE(retimePoints({}, 0.0, 1.0, same));
    // Arguments are the map, the clip's start in map time and its duration. Resulting times count
    // from the clip's start: the slope is 2, so map times 2 and 6 give values 4 and 12 at 0 and 4.
    EXPECT_EQ(retimePoints({{0, 0}, {10, 20}}, 2.0, 4.0, same), (RetimePoints{{0, 4}, {4, 12}}));
    // A map point strictly inside the clip is kept as a point of its own, because the slope
    // changes there from 1 to 3.
    EXPECT_EQ(retimePoints({{0, 0}, {5, 5}, {10, 20}}, 0.0, 10.0, same), (RetimePoints{{0, 0}, {5, 5}, {10, 20}}));
    // Outside the map the end segments are extended; the file function applies to every value.
    EXPECT_EQ(retimePoints({{2, 2}, {4, 6}}, 0.0, 6.0, [](double v) { return v + 1; }),
              (RetimePoints{{0, -1}, {2, 3}, {4, 7}, {6, 11}}));
    // Two points at one time give the first value rather than a division by zero.
    EXPECT_EQ(retimePoints({{1, 3}, {1, 8}}, 0.0, 2.0, same), (RetimePoints{{0, 3}, {1, 3}, {1, 3}, {2, 3}}));
}

TEST(FcpxmlVolume, CombinesAdjustmentsAndSwitches)
{
    // Amounts in dB multiply as gains, so two of -20 dB give 0.1 * 0.1 = 0.01. At -96 dB the
    // result is exact silence, not 10^(-4.8). Silence from switches needs every source of a kind
    // to be off: one active channel source, or one enabled audio element, keeps the clip audible.
    // Nullopt means that nothing readable adjusts the volume.
    const struct {
        const char* xml;
        std::optional<double> expected;
    } cases[] = {
        {R"(<c><adjust-volume amount="-6dB"/></c>)", std::pow(10.0, -6.0 / 20.0)},
        {R"(<c><adjust-volume amount="-96dB"/></c>)", 0.0},
        {R"(<c><adjust-volume amount="-6dB"/><adjust-volume amount="+6dB"/></c>)", 1.0},
        {R"(<c><adjust-volume amount="-6 dB"/></c>)", std::pow(10.0, -6.0 / 20.0)},
        {R"(<c><adjust-volume amount="-6"/></c>)", std::nullopt},
        {R"(<c><adjust-volume amount="loud dB"/><adjust-volume amount="1e999dB"/></c>)", std::nullopt},
        {R"(<c/>)", std::nullopt},
        {R"(<c><adjust-volume amount="6dB"/><audio-channel-source active="0"/><audio-role-source active="0"/></c>)",
         0.0},
        {R"(<c><audio-channel-source active="0"/><audio-role-source enabled="0"/></c>)", 0.0},
        {R"(<c><audio-channel-source active="1"/><audio-channel-source active="0"/></c>)", std::nullopt},
        {R"(<c><audio enabled="0"><adjust-volume amount="0dB"/></audio></c>)", 0.0},
        {R"(<c><adjust-volume amount="-20dB"/><audio><adjust-volume amount="-20dB"/></audio><audio enabled="0"/></c>)",
         0.01},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        const auto gain = volume(parsed(doc, c.xml));
        // Presence is compared first, so that both optionals can be dereferenced below.
        ASSERT_EQ(gain.has_value(), c.expected.has_value()) << c.xml;
        if (gain) {
            EXPECT_NEAR(*gain, *c.expected, 1e-9) << c.xml;
        }
    }
}

TEST(FcpxmlLane, ReadsDecimalIntegersOnly)
{
    // The last value has only digits but does not fit an int, so it is refused and not wrapped.
    const struct {
        const char* xml;
        std::optional<int> expected;
    } cases[] = {{R"(<c lane="1"/>)", 1},
                 {R"(<c lane="-3"/>)", -3},
                 {R"(<c lane="+2"/>)", 2},
                 {R"(<c/>)", std::nullopt},
                 {R"(<c lane="1.5"/>)", std::nullopt},
                 {R"(<c lane=""/>)", std::nullopt},
                 {R"(<c lane="x"/>)", std::nullopt},
                 {R"(<c lane="99999999999"/>)", std::nullopt}};
    for (const auto& c : cases) {
        pugi::xml_document doc;
        EXPECT_EQ(lane(parsed(doc, c.xml)), c.expected) << c.xml;
    }
}

TEST(FcpxmlText, ReplacesMalformedUtf8)
{
    EXPECT_EQ(text("Caf\xC3\xA9 \xF0\x9F\x8E\xAC"), "Caf\xC3\xA9 \xF0\x9F\x8E\xAC");
    EXPECT_EQ(text("a\xFF"
                   "b"),
              "a\xEF\xBF\xBD"
              "b");
    // A lead byte cut off at the end of the text yields one replacement character.
    EXPECT_EQ(text("\xC3"), "\xEF\xBF\xBD");
    // Each of the three bytes is replaced separately, since none of them belongs to a valid
    // sequence.
    EXPECT_EQ(text("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // a UTF-16 surrogate
}
