/*
 * Checks the Base64 codec in both directions on known pairs, then checks that decoding gives no
 * value for malformed text.
 */
#include <gtest/gtest.h>

#include "platform/defaults/Base64.hpp"

namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    // The last pair passes its length, 3, because a plain literal would stop at the zero byte. Its
    // bits regroup as 63, 63, 56, 0, which gives "//4A".
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(platform::base64::encode(bytes(plain)), encoded);
        EXPECT_EQ(platform::base64::decode(encoded), bytes(plain)) << encoded;
    }
}

TEST(Base64, RefusesTextThatIsNotCanonicalBase64)
{
    // "Zh==" and "Zm9=" have the right length and padding but leave unused low bits set, so
    // accepting them would give one byte string two spellings.
    for (const char* text : {"Zg", "Zg=", "Z===", "Zg=a", "Zm9v!A==", "Zg==Zg==", "Zh==", "Zm9=", " Zg=", "Zm\n9v"})
        EXPECT_EQ(platform::base64::decode(text), std::nullopt) << text;
}

} // namespace
