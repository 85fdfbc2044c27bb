/*
 * These tests cover when the settings count as neutral or equal, and the shadow and highlight
 * tables. A table holds one curve per strength, in which every eighth entry is a given sample.
 * Chosen rows are compared with their samples exactly, and the values between samples must stay
 * within them and change gradually.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/model/LocalContrastSettings.hpp"

namespace {

TEST(LocalContrastSettings, NeutralityAndEquality)
{
    const LocalContrastSettings scene{};
    // Differs from scene only in the flag, which counts for equality but not for neutrality.
    const LocalContrastSettings log{0, 0, 0, true};
    EXPECT_NE(scene, log);
    EXPECT_TRUE(scene.isNeutral());
    EXPECT_TRUE(log.isNeutral());
    EXPECT_FALSE((LocalContrastSettings{0, 0, 1, false}).isNeutral());
    EXPECT_FALSE((LocalContrastSettings{0, -20, 0, false}).isNeutral());
}

struct Given {
    size_t strength; // index into strengths
    float values[9]; // at i = 0, 8, ..., 64
};

// A few rows of each table as given; the rest follow the same rule.
const Given kShadow[] = {
    {0, {0.0000f, -0.0891f, -0.1342f, -0.1491f, -0.1414f, -0.1179f, -0.0834f, -0.0426f, -0.0088f}},
    {4, {0.0000f, 0.0329f, 0.0395f, 0.0379f, 0.0325f, 0.0249f, 0.0166f, 0.0078f, 0.0005f}},
    {7, {0.0000f, 0.1537f, 0.1641f, 0.1480f, 0.1211f, 0.0896f, 0.0578f, 0.0270f, 0.0005f}},
};
const Given kHighlight[] = {
    {0, {0.0000f, -0.0058f, -0.0204f, -0.0443f, -0.0771f, -0.1182f, -0.1668f, -0.2220f, -0.2800f}},
    {4, {0.0000f, 0.0014f, 0.0077f, 0.0176f, 0.0300f, 0.0447f, 0.0610f, 0.0771f, 0.1081f}},
    {6, {0.0000f, 0.0077f, 0.0311f, 0.0654f, 0.1077f, 0.1531f, 0.1995f, 0.2791f, 0.3531f}},
};

TEST(LocalContrastSettings, TablesKeepTheGivenSamples)
{
    const auto check = [](const LocalContrastSettings::Table& table, const Given& given, const char* name) {
        for (size_t k = 0; k < 9; ++k)
            EXPECT_EQ(table[given.strength][k * 8], given.values[k])
                << name << " strength " << LocalContrastSettings::strengths[given.strength] << " at " << k * 8;
    };
    for (const Given& g : kShadow)
        check(LocalContrastSettings::shadowTable(), g, "shadow");
    for (const Given& g : kHighlight)
        check(LocalContrastSettings::highlightTable(), g, "highlight");
}

TEST(LocalContrastSettings, TablesAreSmoothBetweenTheSamples)
{
    for (const auto* table : {&LocalContrastSettings::shadowTable(), &LocalContrastSettings::highlightTable()}) {
        for (size_t s = 0; s < table->size(); ++s) {
            const auto& curve = (*table)[s];
            // Strength 0 must have no effect, so its curve is exactly zero throughout.
            if (LocalContrastSettings::strengths[s] == 0) {
                EXPECT_TRUE(std::all_of(curve.begin(), curve.end(), [](float v) { return v == 0.0f; }));
                continue;
            }
            // Stops one entry early because curve[i + 1] is read. For i = 13, k is 1 and the
            // bounds are entries 8 and 16. In shadow row 7 the first eight steps climb to 0.1537,
            // about 0.019 each, which leaves room under the 0.03 limit.
            for (size_t i = 0; i + 1 < curve.size(); ++i) {
                // No overshoot: each value lies between the two given samples around it.
                const size_t k = std::min<size_t>(i / 8, 7);
                // A curve may fall as well as rise, as shadow row 0 does, so either sample can be
                // the lower one.
                const float lo = std::min(curve[k * 8], curve[k * 8 + 8]);
                const float hi = std::max(curve[k * 8], curve[k * 8 + 8]);
                EXPECT_GE(curve[i], lo) << "strength " << s << " at " << i;
                EXPECT_LE(curve[i], hi) << "strength " << s << " at " << i;
                // No steps: neighbours differ far less than the samples eight apart may.
                EXPECT_LT(std::abs(curve[i + 1] - curve[i]), 0.03f) << "strength " << s << " at " << i;
            }
        }
    }
}

} // namespace
