/*
 * Checks number text in both directions: fixed decimals out, and typed text with a comma or a
 * point in. Formatting is held against snprintf as well as literal text, and parsing gives an
 * empty optional for whatever it refuses.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/ui/NumberText.hpp"

namespace {

using platform::ui::formatFixed;
using platform::ui::parseNumber;

// 1.25, 0.5 and 1.5 are exact in binary, so they are true ties and go to the even digit: 1.2, 0
// and 2. The tiny negative keeps its sign as -0.00.
TEST(NumberText, FormatsFixedDecimalsLikeThePrintfFormat)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1.55, 2, "1.55"},      {1.25, 1, "1.2"},         {0.5, 0, "0"},
        {1.5, 0, "2"},          {-0.001, 2, "-0.00"},     {1e6, 3, "1000000.000"},
        {0.1 + 0.2, 2, "0.30"}, {-1e6, 2, "-1000000.00"}, {2.0 / 3.0, 3, "0.667"},
    };
    for (const auto& c : cases) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.*f", c.decimals, c.value);
        EXPECT_EQ(formatFixed(c.value, c.decimals), expected) << c.value;
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
    }
    EXPECT_EQ(formatFixed(std::nan(""), 2), "nan");
    EXPECT_EQ(formatFixed(-std::numeric_limits<double>::infinity(), 2), "-inf");
}

// Text left over after a number refuses the whole input, as in 1.5x. 1e999 is too large for a
// double, and 0x10 is refused although strtod would read it as 16.
TEST(NumberText, ParsesCommaAsDecimalMarkAndOnlyFiniteNumbers)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1,25", 1.25}, {"1.25", 1.25}, {" -0,5 ", -0.5}, {"+3", 3.0},   {"1e3", 1000.0}, {"42", 42.0},
        {".5", 0.5},    {"", {}},       {"   ", {}},      {"abc", {}},   {"1,2,3", {}},   {"1.5x", {}},
        {"nan", {}},    {"inf", {}},    {"-inf", {}},     {"1e999", {}}, {"++1", {}},     {"0x10", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
