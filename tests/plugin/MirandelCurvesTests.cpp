/*
 * Checks how transfer curves are decoded, sampled and packed into tables. Single codes go through
 * DecodeAnalytic, which knows the closed forms by exact name; FillCurve samples either such a form
 * or a curve from the camera profiles into 4097 floats; MirandelCurveTables lays several of these
 * arrays end to end as bytes. Leaving out the profiles argument uses the loaded resource, while an
 * explicit null means that there are none. Failures return false, or no tables, and can describe
 * the problem in a string.
 */
#include <array>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "core/model/CameraProfiles.hpp"
#include "core/model/Transfer.hpp"
#include "core/model/TransferFunction.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelCurves.hpp"
#include "plugin/MirandelProfiles.hpp"

using namespace MirandelCatalog;

namespace {

using CurveArray = std::array<float, kCurveSamples>;

// Starts from NaN, so a decode that writes nothing cannot match an expected value by chance.
double decoded(std::string_view name, double code)
{
    double linear = std::nan("");
    EXPECT_TRUE(DecodeAnalytic(name, code, linear)) << name;
    return linear;
}

// Profiles whose only curve is ARRI LogC3 with the given number of samples.
CameraProfiles profilesWithArriSamples(size_t count)
{
    CameraProfiles profiles;
    profiles.curves["ARRI LogC3 (EI 800)"] = std::vector<double>(count, 0.25);
    return profiles;
}

} // namespace

TEST(MirandelCurves, ClosedForms)
{
    // Negative codes are mirrored: the power is taken of the magnitude and the sign put back,
    // where std::pow of a negative base would give NaN.
    EXPECT_DOUBLE_EQ(decoded("Gamma 2.4", -0.5), -std::pow(0.5, 2.4));
    EXPECT_DOUBLE_EQ(decoded("Gamma 2.2", 0.5), std::pow(0.5, 2.2));
    // Code 0 lies on the straight section below the black code 95, so the result is slightly
    // negative, about -0.01402, and must not be clamped to 0.
    EXPECT_NEAR(decoded("Sony S-Log3", 0.0), -95.0 * 0.01125 / 76.2103, 1e-6);
    EXPECT_NEAR(decoded("Sony S-Log3", 0.0), -0.01402, 1e-5);
    // Exactly at the breakpoint the linear section still applies, so a plain division is expected.
    EXPECT_DOUBLE_EQ(decoded("DaVinci Intermediate", 0.02740668), 0.02740668 / 10.44426855);
    EXPECT_DOUBLE_EQ(decoded("Quorin Intermediate", 0.5), decoded("Mirandel Intermediate", 0.5));
    // The first factor is 1 at full code, which leaves 2 to the power 1.8, about 3.48.
    EXPECT_DOUBLE_EQ(decoded("GoPro GP Log 2", 1.0), 599.0 / 599.0 * std::pow(2.0, 1.8));
    EXPECT_DOUBLE_EQ(decoded("Rec.709", 0.04), 0.04 / 4.5);
    EXPECT_DOUBLE_EQ(decoded("Linear", -2.0), -2.0);
    // Code 452 of 1023 is on the logarithmic section: exp(-167 / 150) is about 0.328.
    EXPECT_NEAR(decoded("Nikon N-Log", 452.0 / 1023.0), std::exp((452.0 - 619.0) / 150.0), 1e-12);
    // The breakpoint itself belongs to the linear section: 0.04045 / 12.92 is about 0.00313.
    EXPECT_DOUBLE_EQ(decoded("sRGB", 0.04045), 0.04045 / 12.92);
    EXPECT_NEAR(decoded("Insta360 I-Log", 0.1), (0.1 - 0.09055934) / 5.77837328, 1e-15);

    double untouched = 7.0;
    EXPECT_FALSE(DecodeAnalytic("ARRI LogC4", 0.5, untouched));
    EXPECT_FALSE(DecodeAnalytic("gamma 2.2", 0.5, untouched)); // names match exactly
    EXPECT_EQ(untouched, 7.0);
}

// Every curve, closed form or profile, agrees with the core's transfer function in single
// precision, first sample at code 0 and last at code 1.
TEST(MirandelCurves, CurvesAgreeWithTheCore)
{
    // Some of the transfers take their curve from the resource, so without it the loop would
    // report many failures with a single cause.
    ASSERT_NE(Profiles(), nullptr) << ProfilesError();
    const auto transfers = transfer::allCases();
    for (size_t t = 0; t < kTransferCount; ++t) {
        CurveArray curve{};
        ASSERT_TRUE(FillCurve(t, curve)) << MirandelTransferNames()[t];
        const TransferFunction& core = transfer::function(transfers[t]);
        double worst = 0.0;
        size_t where = 0;
        for (size_t i = 0; i < kCurveSamples; ++i) {
            // Sample i stands for code i / 4096; 4097 samples therefore reach both ends, 0 and 1.
            const double expected = core.decode(double(i) / 4096.0);
            // The error is absolute up to a magnitude of 1 and relative above it, so large
            // highlights are not held to a tolerance finer than a float can store.
            const double error = std::fabs(curve[i] - expected) / std::max(1.0, std::fabs(expected));
            if (error > worst)
                worst = error, where = i;
        }
        EXPECT_LE(worst, 2e-7) << MirandelTransferNames()[t] << " worst at sample " << where;
        EXPECT_FLOAT_EQ(curve[0], float(core.decode(0.0))) << MirandelTransferNames()[t];
        EXPECT_FLOAT_EQ(curve[4096], float(core.decode(1.0))) << MirandelTransferNames()[t];
    }
}

TEST(MirandelCurves, SiblingsShareTheirProfileCurve)
{
    // Indices 1 and 2, and likewise 12 and 13, are different transfers that must give identical
    // samples.
    CurveArray apple{}, apple2{}, fuji2{}, fuji2c{};
    ASSERT_TRUE(FillCurve(1, apple));
    ASSERT_TRUE(FillCurve(2, apple2));
    ASSERT_TRUE(FillCurve(12, fuji2));
    ASSERT_TRUE(FillCurve(13, fuji2c));
    EXPECT_EQ(apple, apple2);
    EXPECT_EQ(fuji2, fuji2c);
}

TEST(MirandelCurves, ProfileCurvesNeedExactly4097Samples)
{
    const size_t arri = 3;
    // One too few, one too many and far too few: a curve of another length is refused, never
    // resampled or cut.
    for (const size_t count : {size_t(4096), size_t(4098), size_t(2)}) {
        const CameraProfiles profiles = profilesWithArriSamples(count);
        CurveArray curve;
        // -1 cannot come from the profile, whose samples are all 0.25, so any write to the buffer
        // would show.
        curve.fill(-1.0f);
        std::string problem;
        EXPECT_FALSE(FillCurve(arri, curve, &profiles, &problem)) << count;
        EXPECT_EQ(problem,
                  "the camera profiles' curve \"ARRI LogC3 (EI 800)\" has " + std::to_string(count) +
                      " samples instead of 4097");
        EXPECT_EQ(curve[0], -1.0f) << "the buffer is left untouched";
    }
    const CameraProfiles exact = profilesWithArriSamples(4097);
    CurveArray curve{};
    EXPECT_TRUE(FillCurve(arri, curve, &exact));
    // 0.25 is exact in a float, which allows an exact comparison.
    EXPECT_EQ(curve[4096], 0.25f);
}

TEST(MirandelCurves, WithoutProfilesOnlyTheClosedFormsWork)
{
    CurveArray curve{};
    std::string problem;
    EXPECT_FALSE(FillCurve(4, curve, nullptr, &problem));
    EXPECT_EQ(problem, "no camera profiles for the curve \"ARRI LogC4\"");
    const CameraProfiles empty;
    // Profiles that exist but lack the curve give a different message from having no profiles, and
    // it replaces the earlier text in `problem`.
    EXPECT_FALSE(FillCurve(27, curve, &empty, &problem));
    EXPECT_EQ(problem, "the camera profiles have no curve \"DJI D-Log 2\"");

    // Index 23 has a closed form and succeeds although the profiles are null.
    EXPECT_TRUE(FillCurve(23, curve, nullptr));
    EXPECT_FLOAT_EQ(curve[0], float(-95.0 * 0.01125 / 76.21029469289999));
    EXPECT_FALSE(FillCurve(31, curve, nullptr, &problem));
    EXPECT_EQ(problem, "no transfer 31");
}

TEST(MirandelCurves, CurveTables)
{
    const std::array<int, 2> twice{19, 19};
    const auto tables = MirandelCurveTables(twice);
    ASSERT_TRUE(tables);
    // Two tables of 4097 floats: 2 x 16,388 = 32,776 bytes. A repeated index is written twice, not
    // merged, so positions in the list stay valid.
    ASSERT_EQ(tables->size(), 32776u);
    EXPECT_EQ(std::memcmp(tables->data(), tables->data() + kCurveBytes, kCurveBytes), 0);
    CurveArray gamma22{};
    ASSERT_TRUE(FillCurve(19, gamma22));
    EXPECT_EQ(std::memcmp(tables->data(), gamma22.data(), kCurveBytes), 0);

    // An empty list still gives one table, filled with zeros, so the result is never an empty
    // buffer.
    const auto none = MirandelCurveTables({});
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, std::vector<std::byte>(kCurveBytes, std::byte{0}));

    const std::array<int, 2> outOfRange{19, 31};
    // One bad index refuses the whole request; the valid 19 before it does not yield a partial
    // result.
    EXPECT_FALSE(MirandelCurveTables(outOfRange));
    const std::array<int, 1> negative{-1};
    EXPECT_FALSE(MirandelCurveTables(negative));
    // Index 23 would work alone, but 3 needs the profiles, and null takes them away.
    const std::array<int, 2> needsProfiles{23, 3};
    EXPECT_FALSE(MirandelCurveTables(needsProfiles, nullptr));

    // Table k starts at byte 16,388 k.
    const std::array<int, 3> mixed{25, 23, 3};
    const auto three = MirandelCurveTables(mixed);
    ASSERT_TRUE(three);
    CurveArray slog3{};
    ASSERT_TRUE(FillCurve(23, slog3));
    // Index 23 is second in the list, so its table is compared from byte 16,388.
    EXPECT_EQ(std::memcmp(three->data() + kCurveBytes, slog3.data(), kCurveBytes), 0);
}
