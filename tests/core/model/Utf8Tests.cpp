/*
 * Runs the UTF-8 validator over a table of good and bad byte strings, then asks for the length of
 * the character at chosen offsets, where 0 means that no well-formed character starts there.
 */
#include <gtest/gtest.h>

#include "core/model/Utf8.hpp"

namespace {

TEST(Utf8, AcceptsWellFormedTextOnly)
{
    struct Case {
        const char* what;
        std::string_view bytes;
        bool valid;
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the three bytes of the NUL case; converted from a plain literal, the
    // view would end at the NUL and hold only "a".
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII with NUL", "a\0b"sv, true},
        {"two bytes", "caf\xC3\xA9", true},
        {"three bytes", "\xE2\x80\x93", true},
        {"four bytes, highest", "\xF4\x8F\xBF\xBF", true},
        {"overlong two", "\xC0\xAF", false},
        {"overlong three", "\xE0\x80\xAF", false},
        {"overlong four", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead F5", "\xF5\x80\x80\x80", false},
        {"lone continuation", "\x80", false},
        {"cut short", "\xE2\x80", false},
        {"latin-1", "caf\xE9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8::isValid(c.bytes), c.valid) << c.what;
}

TEST(Utf8, SequenceLengthSaysHowFarAWellFormedCharacterGoes)
{
    // Characters start at offsets 0, 1, 3 and 6; offset 10 holds a stray FF.
    const std::string_view text = "a\xC3\xA9\xE2\x80\x93\xF0\x9F\x8E\xA8\xFF";
    EXPECT_EQ(utf8::sequenceLength(text, 0), 1u);
    EXPECT_EQ(utf8::sequenceLength(text, 1), 2u);
    EXPECT_EQ(utf8::sequenceLength(text, 3), 3u);
    EXPECT_EQ(utf8::sequenceLength(text, 6), 4u);
    EXPECT_EQ(utf8::sequenceLength(text, 10), 0u);
    EXPECT_EQ(utf8::sequenceLength(text, 2), 0u) << "inside a character";
}

} // namespace
