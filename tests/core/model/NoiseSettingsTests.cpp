/*
 * Pins down when a NoiseSettings value counts as neutral, how its blend reads through an inverted
 * accessor, and which JSON it writes and refuses. The tests share no state: each builds its own
 * settings, mostly by changing one field from the defaults.
 */
#include <functional>

#include <gtest/gtest.h>

#include "core/model/NoiseSettings.hpp"

namespace {

TEST(NoiseSettings, Neutrality)
{
    struct Case {
        const char* what;
        std::function<void(NoiseSettings&)> change;
        bool neutral;
    };
    // Either switch-off is enough: both thresholds at 0, or blend at 0. One threshold at 0 is not,
    // because the other still acts.
    const Case cases[] = {
        {"defaults", [](NoiseSettings&) {}, false},
        {"luma 0 with chroma 30", [](NoiseSettings& s) { s.luma = 0; }, false},
        {"chroma 0 with luma 20", [](NoiseSettings& s) { s.chroma = 0; }, false},
        {"both thresholds 0", [](NoiseSettings& s) { s.luma = 0, s.chroma = 0; }, true},
        {"blend 0", [](NoiseSettings& s) { s.blend = 0; }, true},
        {"radius plays no part", [](NoiseSettings& s) { s.radius = -4; }, false},
    };
    for (const Case& c : cases) {
        NoiseSettings s;
        c.change(s);
        EXPECT_EQ(s.isNeutral(), c.neutral) << c.what;
    }
}

TEST(NoiseSettings, ResolveBlendIsInverted)
{
    NoiseSettings s;
    // The accessor is 1 - blend, so the default reads 0 and setting 0.25 stores 0.75.
    EXPECT_EQ(s.resolveBlend(), 0.0);
    s.setResolveBlend(0.25);
    EXPECT_EQ(s.blend, 0.75);
    EXPECT_EQ(s.resolveBlend(), 0.25);
}

TEST(NoiseSettings, Json)
{
    const NoiseSettings s{2, 12.5, 40, 0.5};
    // Keys come out sorted, and only the radius is written as an integer.
    EXPECT_EQ(json::compact(json::encode(s)), R"({"blend":0.5,"chroma":40.0,"luma":12.5,"radius":2})");
    EXPECT_EQ(json::decode<NoiseSettings>(json::encode(s)), s);

    struct Case {
        const char* text;
        const char* what;
    };
    const Case refused[] = {
        {R"({"radius":1.5,"luma":20,"chroma":30,"blend":1})", "radius not an integer"},
        {R"({"radius":"1","luma":20,"chroma":30,"blend":1})", "radius a string"},
        {R"({"luma":20,"chroma":30,"blend":1})", "radius missing"},
        {R"({"radius":1,"luma":20,"chroma":30})", "blend missing"},
    };
    for (const Case& c : refused)
        EXPECT_THROW(json::decode<NoiseSettings>(json::parse(c.text)), json::DecodingError) << c.what;
}

} // namespace
