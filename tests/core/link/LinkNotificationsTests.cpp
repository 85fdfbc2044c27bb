/*
 * Covers the notification names of the link and the texts that carry times with them. Playhead
 * times are written with six fixed decimals and seek times in plain notation that keeps the exact
 * value. Two readers take them back: readSeconds accepts only a complete, finite, non-negative
 * number, while readLeadingSeconds makes do with the number at the front.
 */
#include <limits>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/link/LinkNotifications.hpp"

using namespace FinalCutLink;

TEST(LinkNotifications, NamesAreDistinctAndInTheLinkNamespace)
{
    const std::set<std::string> names{gradeChanged,  frameChanged,    playheadChanged, playheadRequested,
                                      seekRequested, timelineDropped, timelineEdited};
    // A set drops duplicates, so a size of seven proves that no two names are equal.
    EXPECT_EQ(names.size(), 7u);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    for (const std::string& name : names)
        EXPECT_EQ(name.rfind("com.quorinpro.finalcut.", 0), 0u) << name;
}

// The names are the protocol: the plug-in service and the extension observe and post these texts.
TEST(LinkNotifications, NamesAreTheProtocolTexts)
{
    const std::pair<std::string, std::string> names[] = {
        {gradeChanged, "com.quorinpro.finalcut.grade"},
        {frameChanged, "com.quorinpro.finalcut.frame"},
        {playheadChanged, "com.quorinpro.finalcut.playhead"},
        {playheadRequested, "com.quorinpro.finalcut.playhead-request"},
        {seekRequested, "com.quorinpro.finalcut.seek"},
        {timelineDropped, "com.quorinpro.finalcut.timeline-dropped"},
        {timelineEdited, "com.quorinpro.finalcut.timeline-edited"},
    };
    for (const auto& [constant, text] : names)
        EXPECT_EQ(constant, text);
}

TEST(LinkNotifications, PlayheadAndSeekTexts)
{
    EXPECT_EQ(playheadText(12.5), "12.500000");
    EXPECT_EQ(readSeconds(playheadText(12.5)), 12.5);
    EXPECT_EQ(seekText(12.5), "12.5");
    EXPECT_EQ(seekText(0.1), "0.1");
    EXPECT_EQ(seekText(3.0), "3");
    // Plain from a million seconds up, and below a millionth, where the general form takes an exponent.
    EXPECT_EQ(seekText(1234567.5), "1234567.5");
    EXPECT_EQ(seekText(1e6), "1000000");
    EXPECT_EQ(seekText(1e-7), "0.0000001");
    EXPECT_EQ(seekText(1e20), "100000000000000000000");
    // Seek texts must give back the very same double, down to 5e-324, the smallest positive one,
    // so the comparison is exact and without tolerance.
    for (const double seconds : {1.0 / 3.0, 1e-7, 86399.999999999, 0.0, 1234567.5, 98765432.125, 1e300, 5e-324})
        EXPECT_EQ(readSeconds(seekText(seconds)), seconds) << seekText(seconds);
    // Six decimals of a huge time need hundreds of digits, all of them written.
    for (const double seconds : {1e300, std::numeric_limits<double>::max()}) {
        // The last seven characters are the point and six zeros. 1e300 alone has 301 digits before
        // them, more than a small fixed buffer would hold.
        const std::string text = playheadText(seconds);
        EXPECT_EQ(text.substr(text.size() - 7), ".000000") << text;
        EXPECT_EQ(readSeconds(text), seconds) << text;
    }
}

TEST(LinkNotifications, OnlyFiniteNonNegativeNumbersReadAsSeconds)
{
    struct Case {
        const char* text;
        std::optional<double> seconds;
    };
    // The whole text has to be the number: a unit, a space at either end or a second sign refuses
    // it. Minus zero passes because it is not below zero, and 1e999 fails because it overflows to
    // infinity.
    const Case cases[] = {
        {"12.500000", 12.5},
        {"+3", 3.0},
        {"0", 0.0},
        {"-0", 0.0},
        {".5", 0.5},
        {"1e2", 100.0},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"+nan", std::nullopt},
        {"1e999", std::nullopt},
        {"-0.5", std::nullopt},
        {"abc", std::nullopt},
        {"12.5s", std::nullopt},
        {" 12.5", std::nullopt},
        {"12.5 ", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSeconds(c.text), c.seconds) << '"' << c.text << '"';
}

TEST(LinkNotifications, ASeekReadsTheNumberItStartsWithAndZeroWithoutOne)
{
    // Leading white space is skipped and reading stops at the first character that does not fit,
    // so 5,5 gives 5 and 0x10 gives 0. Negative numbers are kept here, unlike in readSeconds. Text
    // without a number gives zero, but a spelled-out or overflowing non-finite number gives
    // nothing.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.48", 12.48},      {" 4", 4.0},          {"\t\n4.5", 4.5},       {"12.48abc", 12.48},
        {"5,5", 5.0},          {"+3", 3.0},          {"-1.5", -1.5},         {"-0", 0.0},
        {"1e2s", 100.0},       {"0x10", 0.0},        {"abc", 0.0},           {"", 0.0},
        {"   ", 0.0},          {"+", 0.0},           {"+-1", 0.0},           {"-", 0.0},
        {".", 0.0},            {"nan", std::nullopt}, {"-nan", std::nullopt}, {"inf", std::nullopt},
        {"+Infinity", std::nullopt}, {"-inf", std::nullopt}, {"1e400", std::nullopt}, {" 1e999x", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(readLeadingSeconds(text), seconds) << '"' << text << '"';
}
