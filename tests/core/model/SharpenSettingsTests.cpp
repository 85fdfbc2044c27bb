/*
 * Pins down when sharpening settings have no effect, how they compare and validate, and what their
 * JSON form accepts. The cases start from default settings and change a few fields, so they also
 * depend on the defaults.
 */
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "core/model/SharpenSettings.hpp"

namespace {

TEST(SharpenSettings, Neutrality)
{
    struct Case {
        const char* what;
        std::function<void(SharpenSettings&)> change;
        bool neutral;
    };
    // Neutral means a zero amount, a zero blend or no active band. The "no band" case clears just
    // two bands, so it also needs large to default to 0. A negative amount still has an effect, so
    // the test is for zero, not for a sign.
    const Case cases[] = {
        {"defaults", [](SharpenSettings&) {}, false},
        {"amount 0", [](SharpenSettings& s) { s.amount = 0; }, true},
        {"blend 0 whatever the bands", [](SharpenSettings& s) { s.blend = 0, s.large = 3; }, true},
        {"no band", [](SharpenSettings& s) { s.fine = 0, s.medium = 0; }, true},
        {"large band only", [](SharpenSettings& s) { s.fine = 0, s.medium = 0, s.large = 1; }, false},
        {"negative amount", [](SharpenSettings& s) { s.amount = -0.5; }, false},
        {"size and coring play no part", [](SharpenSettings& s) { s.size = 0, s.coringLevel = 1; }, false},
    };
    for (const Case& c : cases) {
        SharpenSettings s;
        c.change(s);
        EXPECT_EQ(s.isNeutral(), c.neutral) << c.what;
    }
}

TEST(SharpenSettings, EqualityAndValidity)
{
    SharpenSettings nan;
    nan.chroma = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan);
    EXPECT_FALSE(nan.valid());
    EXPECT_TRUE(SharpenSettings().valid());
    SharpenSettings other;
    other.coringSoftness = 0.1;
    EXPECT_NE(other, SharpenSettings());
}

TEST(SharpenSettings, Json)
{
    // The nine values all differ, so reading one field from another's key breaks the comparison.
    const SharpenSettings s{0.7, 1.5, 0.5, 0.25, 2, 0.3, 0.01, 0.02, 0.9};
    const json::Value value = json::encode(s);
    EXPECT_EQ(value.size(), 9u);
    EXPECT_EQ(json::decode<SharpenSettings>(value), s);

    for (const char* key : {"amount", "coringSoftness", "blend"}) {
        json::Value missing = value;
        missing.erase(key);
        EXPECT_THROW(json::decode<SharpenSettings>(missing), json::DecodingError) << key;
    }
    json::Value text = value;
    text["fine"] = "1";
    EXPECT_THROW(json::decode<SharpenSettings>(text), json::DecodingError);
    json::Value integers = value;
    // An integer is accepted for a floating-point field, unlike the string above.
    integers["amount"] = 1;
    EXPECT_EQ(json::decode<SharpenSettings>(integers).amount, 1.0);
}

} // namespace
