/*
 * Checks the plain functions behind inspector rows and foldable tool groups: reading typed
 * numbers, clamping and formatting values, and building keys and arrow tips. They keep no state;
 * the list of folded groups is passed in and a changed list is returned.
 */
#include <gtest/gtest.h>

#include "app/inspector/ControlRow.hpp"
#include "app/inspector/ToolGroups.hpp"

namespace {

TEST(ControlRow, TypedValuesTakeACommaAndRefuseWhatIsNoFiniteNumber)
{
    // A comma works as the decimal point and outer spaces are ignored. "1e999" parses as a number
    // but overflows a double, so it is refused like "inf".
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"1,5", 1.5},          {"0,05", 0.05},        {"-1", -1.0},
                 {" 20 ", 20.0},        {"abc", std::nullopt}, {"", std::nullopt},
                 {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(inspector::typedValue(c.text), c.value) << c.text;
    EXPECT_EQ(inspector::sliderValue(std::nan("")), std::nullopt);
}

TEST(ControlRow, ValuesAreClampedAndWrittenInTheRowsFormat)
{
    const inspector::ValueRange range{-8, 8};
    EXPECT_EQ(range.clamp(20), 8);
    EXPECT_EQ(range.clamp(-20), -8);
    EXPECT_EQ(range.clamp(0.5), 0.5);
    // The second argument is the number of decimals; the third adds a plus sign to positive
    // values.
    EXPECT_EQ(inspector::rowText(0.5, 2, true), "+0.50");
    EXPECT_EQ(inspector::rowText(8, 2, true), "+8.00");
    EXPECT_EQ(inspector::rowText(-0.3, 2, true), "-0.30");
    EXPECT_EQ(inspector::rowText(1, 2), "1.00");
    EXPECT_EQ(inspector::rowText(0.05, 3), "0.050");
    EXPECT_EQ(inspector::tipLabel("Measure As: the curve"), "Measure As");
    EXPECT_EQ(inspector::tipLabel("No colon here"), "No colon here");
}

TEST(ToolGroups, KeysFoldAndUnfoldAndArrowsKeepTheirWholeName)
{
    const std::string key = inspector::groupKey("Basic", "White Balance");
    EXPECT_EQ(key, "Basic/White Balance");
    EXPECT_EQ(inspector::groupTitle(key), "White Balance");
    // Toggling adds a missing key and removes a present one, leaving other groups' entries alone.
    std::vector<std::string> closed = inspector::toggled({"Sharpen/Coring"}, key);
    EXPECT_TRUE(inspector::isFolded(closed, key));
    EXPECT_TRUE(inspector::isFolded(closed, "Sharpen/Coring"));
    closed = inspector::toggled(closed, key);
    EXPECT_FALSE(inspector::isFolded(closed, key));
    EXPECT_EQ(closed, std::vector<std::string>{"Sharpen/Coring"});

    std::string tip = inspector::arrowTip(false, "Skin False Color");
    EXPECT_EQ(tip, "Collapse Skin False Color");
    // Each round rebuilds the tip from the name found in the previous tip, ending on Expand at i =
    // 2. Keeping only the last word would shrink the name to "Color".
    for (int i = 0; i < 3; ++i)
        tip = inspector::arrowTip(i % 2 == 0, inspector::arrowName(tip));
    EXPECT_EQ(tip, "Expand Skin False Color");
    EXPECT_EQ(inspector::arrowName(""), "");
}

} // namespace
