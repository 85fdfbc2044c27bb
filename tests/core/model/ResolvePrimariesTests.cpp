/*
 * Checks the primaries grade from its stored record to the colours it produces. ResolvePrimaries
 * holds the raw settings with their validity and JSON rules; Prepared turns them once into ready
 * factors, an optional contrast and an optional balance matrix, and then applies them to one
 * colour after another. The contrast depends on a table of sampled curves, so most tests pass
 * either nullptr or curves made by a formula to get results that can be worked out by hand. A
 * separate group loads the bundled table and checks its shape and its effect.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/model/ResolvePrimaries.hpp"
#include "platform/paths/Paths.hpp"
#include "tests/core/model/ExpectRGB.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using testing_support::TempDir;
using Contrast = ResolvePrimaries::Contrast;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Contrast shapes with every curve given by `curve(k, x)` at x = j/256.
ContrastShapes shapes(const std::function<double(int, double)>& curve)
{
    // Samples lie at j / 256 with 257 per curve, so both ends, 0 and 1, are included.
    ContrastShapes s;
    for (int k = 0; k < ContrastShapes::count; ++k)
        for (int j = 0; j < ContrastShapes::samples; ++j)
            s.curves[size_t(k)][size_t(j)] = float(curve(k, j / 256.0));
    return s;
}

// Writes each float as four bytes, lowest first, whatever the byte order of the machine. This is
// the layout the loader expects: curve after curve with no header.
std::string bytesOf(const ContrastShapes& s)
{
    std::string bytes;
    for (const auto& curve : s.curves)
        for (const float v : curve) {
            const auto u = std::bit_cast<std::uint32_t>(v);
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(char((u >> shift) & 0xff));
        }
    return bytes;
}

std::filesystem::path writeFile(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    const auto path = dir / name;
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before the path is handed on to be read.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// --- the record --------------------------------------------------------------------

TEST(ResolvePrimaries, NeutralityAndValidity)
{
    EXPECT_TRUE(ResolvePrimaries().isNeutral());
    EXPECT_TRUE(ResolvePrimaries().valid());

    ResolvePrimaries zeroTemperature;
    // A temperature of 0 that is set differs from one that is not set, both in comparison and in
    // neutrality, even though it asks for no change of colour.
    zeroTemperature.temperature = 0.0;
    EXPECT_FALSE(zeroTemperature.isNeutral());
    EXPECT_NE(zeroTemperature, ResolvePrimaries());

    struct Case {
        const char* what;
        std::function<void(ResolvePrimaries&)> change;
    };
    // Lift, gamma and gain need four values, the fourth being the master; offset and the three log
    // wheels need three. Each number also has to be finite, including the optional ones when they
    // are set.
    const Case invalid[] = {
        {"3 lift values",
         [](ResolvePrimaries& p) {
             p.lift = {0, 0, 0};
         }},
        {"5 gain values",
         [](ResolvePrimaries& p) {
             p.gain = {1, 1, 1, 1, 1};
         }},
        {"4 offsets",
         [](ResolvePrimaries& p) {
             p.offset = {25, 25, 25, 25};
         }},
        {"2 shadow values",
         [](ResolvePrimaries& p) {
             p.shadow = {0, 0};
         }},
        {"NaN gamma", [](ResolvePrimaries& p) { p.gamma[3] = kNaN; }},
        {"infinite highlight", [](ResolvePrimaries& p) { p.highlight[0] = kInf; }},
        {"NaN pivot", [](ResolvePrimaries& p) { p.pivot = kNaN; }},
        {"infinite contrast", [](ResolvePrimaries& p) { p.contrast = kInf; }},
        {"NaN tint", [](ResolvePrimaries& p) { p.tint = kNaN; }},
        {"infinite mid detail", [](ResolvePrimaries& p) { p.midDetail = -kInf; }},
    };
    for (const Case& c : invalid) {
        ResolvePrimaries p;
        c.change(p);
        EXPECT_FALSE(p.valid()) << c.what;
    }
}

TEST(ResolvePrimaries, LocalContrastFromTheOptionalStrengths)
{
    ResolvePrimaries p;
    // Strengths that are not set count as 0.
    EXPECT_EQ(p.local(), (LocalContrastSettings{0, 0, 0, true}));
    p.shadows = 20;
    p.midDetail = -5;
    EXPECT_EQ(p.local(), (LocalContrastSettings{20, 0, -5, true}));
}

TEST(ResolvePrimaries, JsonRoundTripAndAbsentOptionals)
{
    const ResolvePrimaries neutral;
    const json::Value value = json::encode(neutral);
    for (const char* key : {"temperature", "tint", "shadows", "highlights", "midDetail"})
        EXPECT_FALSE(value.contains(key)) << key;
    // Seven lists and five numbers are written for each record; the five optional values add a key
    // only when set.
    EXPECT_EQ(value.size(), 12u);
    EXPECT_EQ(value.at("lift"), json::parse("[0,0,0,0]"));
    EXPECT_EQ(json::decode<ResolvePrimaries>(value), neutral);

    ResolvePrimaries full;
    full.lift = {0.1, -0.2, 0.3, 0.05};
    full.gain = {1.5, 1, 0.5, 2};
    full.offset = {20, 25, 30};
    full.contrast = 1.3;
    // A set temperature of 0 has to return as set, so the writer may not drop it as if it were a
    // default.
    full.temperature = 0.0;
    full.tint = -12.5;
    full.shadows = 10;
    full.highlights = -10;
    full.midDetail = 3;
    EXPECT_EQ(json::decode<ResolvePrimaries>(json::encode(full)), full);

    // Lengths are the validity check's business, not the reader's; null reads as absent.
    json::Value shortLift = json::encode(neutral);
    shortLift["lift"] = json::parse("[0,0,0]");
    shortLift["temperature"] = nullptr;
    const ResolvePrimaries decoded = json::decode<ResolvePrimaries>(shortLift);
    // The short list is decoded as it stands and only valid() rejects it, so a caller has to check
    // validity after decoding and before preparing.
    EXPECT_EQ(decoded.lift.size(), 3u);
    EXPECT_FALSE(decoded.temperature);
    EXPECT_FALSE(decoded.valid());

    for (const char* key : {"lift", "contrast", "highRange"}) {
        json::Value missing = json::encode(neutral);
        missing.erase(key);
        EXPECT_THROW(json::decode<ResolvePrimaries>(missing), json::DecodingError) << key;
    }
    json::Value wrongType = json::encode(neutral);
    wrongType["pivot"] = "0.4";
    EXPECT_THROW(json::decode<ResolvePrimaries>(wrongType), json::DecodingError);
}

// --- scalar helpers ---------------------------------------------------------------

TEST(ResolvePrimaries, ScalarHelpers)
{
    EXPECT_EQ(ResolvePrimaries::liftTerm(0), 0.0);
    // The values fit 2v / (1 - 2v): at 0.25 that is 0.5 / 0.5 = 1. The term grows without limit
    // towards 0.5, which is why the denominator has a floor.
    EXPECT_DOUBLE_EQ(ResolvePrimaries::liftTerm(0.25), 1.0);
    // At and beyond 0.5 the denominator stops at 1e-6 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(ResolvePrimaries::liftTerm(0.5), 1e6);
    EXPECT_TRUE(std::isfinite(ResolvePrimaries::liftTerm(0.75)));

    EXPECT_EQ(ResolvePrimaries::gammaPower(0), 1.0);
    // Gamma 0 is the power 1, and equal steps up and down give reciprocal powers, 0.5 and 2.
    EXPECT_DOUBLE_EQ(ResolvePrimaries::gammaPower(0.25), 0.5);
    EXPECT_DOUBLE_EQ(ResolvePrimaries::gammaPower(-0.25), 2.0);

    // The power acts on the magnitude and the sign is put back, since a fractional power of a
    // negative number would be NaN.
    EXPECT_DOUBLE_EQ(ResolvePrimaries::signedPow(-4, 0.5), -2.0);
    EXPECT_DOUBLE_EQ(ResolvePrimaries::signedPow(4, 0.5), 2.0);
    EXPECT_EQ(ResolvePrimaries::signedPow(-3, 1.0), -3.0);

    // The ramp meets 0 and the line x smoothly at +-0.08.
    EXPECT_EQ(ResolvePrimaries::ramp(-0.1), 0.0);
    EXPECT_EQ(ResolvePrimaries::ramp(0.1), 0.1);
    EXPECT_NEAR(ResolvePrimaries::ramp(0.08), 0.08, 1e-15);
    EXPECT_NEAR(ResolvePrimaries::ramp(-0.08), 0.0, 1e-15);
    // Between the two joins the ramp is a parabola, (x + 0.08)^2 / 0.32, so at 0 it gives 0.0064 /
    // 0.32 = 0.02.
    EXPECT_NEAR(ResolvePrimaries::ramp(0), 0.02, 1e-15);
}

// --- contrast -----------------------------------------------------------------------

TEST(ResolvePrimariesContrast, ShapesWithoutTheTable)
{
    // A contrast this close to 1 yields no object at all, so the contrast step can be skipped;
    // 1e-8 away from 1 already counts.
    EXPECT_FALSE(Contrast::make(1.0, 0.4, nullptr));
    EXPECT_FALSE(Contrast::make(1.0 + 1e-10, 0.4, nullptr));
    EXPECT_TRUE(Contrast::make(1.0 + 1e-8, 0.4, nullptr));

    struct Case {
        double contrast;
        double pivot;
        double x;
        double expected;
    };
    const Case cases[] = {
        {0.5, 0.4, 0.8, 0.6},  {0.5, 0.4, 0.0, 0.2},    {-1.0, 0.4, 0.9, 0.4}, // slope clamped at 0
        {1.5, 0.4, 0.8, 1.0},  {1.5, 0.4, 0.2, 0.1},                           // linear without the table
        {2.0, 0.4, 0.39, 0.0}, {2.0, 0.4, 0.41, 1.0},   {2.0, 0.4, 0.4, 0.4},    {5.0, 0.4, -3.0, 0.0},
        {5.0, 0.4, 3.0, 1.0},  {0.5, 0.0, 1.0, 0.5005}, {0.5, 1.0, 0.0, 0.4995}, // pivots 0.001 and 0.999
    };
    // Below 2 the result is pivot + c * (x - pivot): contrast 0.5 at 0.8 gives 0.4 + 0.5 * 0.4 =
    // 0.6. From 2 on it is a step to 0 or 1 that leaves the pivot itself in place. The pivot is
    // held to 0.001..0.999, so contrast 0.5 with pivot 0 gives 0.001 + 0.5 * 0.999 = 0.5005 at 1.
    for (const Case& c : cases) {
        const auto contrast = Contrast::make(c.contrast, c.pivot, nullptr);
        ASSERT_TRUE(contrast) << c.contrast;
        EXPECT_NEAR(contrast->apply(c.x), c.expected, 1e-12) << "contrast " << c.contrast << " at " << c.x;
    }
    EXPECT_EQ(Contrast::make(0.5, 0.0, nullptr)->pivot, 0.001);
    EXPECT_EQ(Contrast::make(0.5, 1.0, nullptr)->pivot, 0.999);
}

TEST(ResolvePrimariesContrast, TablesFromShapes)
{
    const double pivot = 0.4;
    // Identity curves invert to identity responses: the contrast changes nothing.
    const ContrastShapes identity = shapes([](int, double x) { return x; });
    for (const double c : {1.05, 1.5, 1.9}) {
        const auto contrast = Contrast::make(c, pivot, &identity);
        ASSERT_TRUE(contrast && std::holds_alternative<Contrast::Table>(contrast->kind)) << c;
        for (const double x : {0.0, 0.1, 0.39, 0.4, 0.7, 1.0})
            EXPECT_NEAR(contrast->apply(x), x, 1e-6) << c << " at " << x;
        // Beyond the ends the responses continue linearly.
        EXPECT_NEAR(contrast->apply(1.5), 1.5, 1e-5) << c;
    }

    // Near 2 the curves fade towards zero: at 1.95 half the identity remains, which inverts to
    // a response of slope 2.
    const auto nearStep = Contrast::make(1.95, pivot, &identity);
    ASSERT_TRUE(nearStep);
    // Half of the identity, x / 2, inverts to 2x, so 0.3 moves to 0.2 and 0.5 to 0.6.
    EXPECT_NEAR(nearStep->apply(0.3), pivot - 2 * (pivot - 0.3), 1e-5);
    EXPECT_NEAR(nearStep->apply(0.5), pivot + 2 * (0.5 - pivot), 1e-5);

    // Below the pivot the curve pair's first list, above it the second; x^2 inverts to sqrt.
    const ContrastShapes squares = shapes([](int k, double x) { return k % 2 == 0 ? x * x : x; });
    // A contrast barely above 1 selects the first pair almost purely, while still being far enough
    // from 1 to produce a contrast.
    const auto shaped = Contrast::make(1.0 + 1e-6, pivot, &squares);
    ASSERT_TRUE(shaped);
    // The distance below the pivot is (0.4 - 0.1) / 0.4 = 0.75, and the inverse of x^2 gives
    // sqrt(0.75) = 0.866, so the result is about 0.4 - 0.4 * 0.866 = 0.054. The wider tolerance
    // allows for interpolating between samples of a curved list.
    EXPECT_NEAR(shaped->apply(0.1), pivot - pivot * std::sqrt(0.75), 2e-3);
    EXPECT_NEAR(shaped->apply(0.7), 0.7, 1e-6);

    // Contrast 1.25 blends step 2 with step 3 half and half.
    const ContrastShapes steps = shapes([](int k, double x) { return k / 2 == 2 ? x : std::sqrt(x); });
    const auto blended = Contrast::make(1.25, pivot, &steps);
    ASSERT_TRUE(blended);
    const double u = (0.7 - pivot) / (1 - pivot);
    // r = (x + sqrt x)/2 = u  ->  sqrt x = -0.5 + sqrt(0.25 + 2u)
    const double s = -0.5 + std::sqrt(0.25 + 2 * u);
    EXPECT_NEAR(blended->apply(0.7), pivot + (1 - pivot) * s * s, 2e-3);
}

TEST(ContrastShapes, LoadsOnlyFilesOfTheExactSize)
{
    const TempDir dir;
    // Gives each sample a value of its own, k * 1000 + j - 0.5, that a float holds exactly, so a
    // shifted or swapped read cannot go unnoticed.
    const ContrastShapes s = shapes([](int k, double x) { return k * 1000.0 + x * 256.0 - 0.5; });
    const std::string bytes = bytesOf(s);
    // 20 curves of 257 floats at 4 bytes each.
    ASSERT_EQ(bytes.size(), 20'560u);

    const auto loaded = ContrastShapes::load(writeFile(dir, "exact.bin", bytes));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->curves, s.curves);
    EXPECT_EQ(loaded->curves[1][0], 999.5f); // the second list starts at float 257
    EXPECT_EQ(loaded->curves[19][256], 19255.5f);

    // One float too few or too many is enough to refuse the file. Having no header, the data
    // offers only its size to tell that it is the right table.
    EXPECT_FALSE(ContrastShapes::load(writeFile(dir, "short.bin", bytes.substr(0, bytes.size() - 4))));
    EXPECT_FALSE(ContrastShapes::load(writeFile(dir, "long.bin", bytes + std::string(4, '\0'))));
    EXPECT_FALSE(ContrastShapes::load(dir / "missing.bin"));
}

// --- the shipped contrast shapes ----------------------------------------------------

const ContrastShapes& shippedShapes()
{
    // A table of zeros stands in when the bundled one cannot be loaded, so the tests fail on their
    // assertions instead of dereferencing nothing. Being static, it outlives the returned
    // reference.
    static const ContrastShapes none{};
    const auto& bundled = ResolvePrimaries::contrastShapes();
    return bundled ? *bundled : none;
}

TEST(ShippedContrastShapes, AreBundledAtTheirExactSize)
{
    std::error_code error;
    // The overload taking an error code does not throw; if the file cannot be found it returns a
    // value that fails the comparison.
    EXPECT_EQ(std::filesystem::file_size(platform::paths::resource(ContrastShapes::resourceName), error), 20'560u);
    EXPECT_TRUE(ResolvePrimaries::contrastShapes());
}

// Each stored curve rises from 0 to 1; the first pair, contrast 1, is the identity.
TEST(ShippedContrastShapes, EveryCurveRisesFromZeroToOne)
{
    ASSERT_TRUE(ResolvePrimaries::contrastShapes());
    for (int k = 0; k < ContrastShapes::count; ++k) {
        const ContrastShapes::Curve& curve = shippedShapes().curves[size_t(k)];
        EXPECT_EQ(curve.front(), 0.0f) << "curve " << k;
        EXPECT_EQ(curve.back(), 1.0f) << "curve " << k;
        // Strict growth is what makes the curves invertible: a flat stretch would have no single
        // answer.
        for (int j = 1; j < ContrastShapes::samples; ++j)
            ASSERT_GT(curve[size_t(j)], curve[size_t(j - 1)]) << "curve " << k << " sample " << j;
        if (k < 2) {
            for (int j = 0; j < ContrastShapes::samples; ++j)
                EXPECT_NEAR(curve[size_t(j)], j / 256.0, 1e-7) << "curve " << k << " sample " << j;
        }
    }
}

// Every contrast the curves give is monotone and has the contrast as its slope at the pivot, on
// both sides, within 1 %. Between the steps the curves blend; from 1.9 on they fade towards the
// step of contrast 2, so there the slope rises beyond the contrast by design.
TEST(ShippedContrastShapes, SlopeAtThePivotIsTheContrast)
{
    ASSERT_TRUE(ResolvePrimaries::contrastShapes());
    constexpr double h = 1e-5;
    for (const double pivot : {0.435, 0.2, 0.8})
        for (int step = 1; step <= 36; ++step) {
            // Steps of 0.025 cover 1.025 to 1.9, landing both on the stored pairs and between
            // them.
            const double c = 1.0 + step * 0.025;
            const auto contrast = Contrast::make(c, pivot);
            ASSERT_TRUE(contrast && std::holds_alternative<Contrast::Table>(contrast->kind)) << c;
            if (c <= 1.9) {
                // The slope is measured separately on each side because the two sides come from
                // different curves; a mismatch would show as a kink at the pivot.
                EXPECT_NEAR((contrast->apply(pivot + h) - pivot) / h, c, 0.01 * c) << c << " above " << pivot;
                EXPECT_NEAR((pivot - contrast->apply(pivot - h)) / h, c, 0.01 * c) << c << " below " << pivot;
            }
            double previous = contrast->apply(-0.2);
            // Covers -0.2 to 1.2 in steps of 0.005, so the linear continuation beyond both ends
            // has to rise as well.
            for (int i = 1; i <= 280; ++i) {
                const double x = -0.2 + i * (1.4 / 280);
                const double y = contrast->apply(x);
                ASSERT_GT(y, previous) << c << " at " << x;
                previous = y;
            }
        }
}

// Contrast 1.5 over a ramp from black to white: no run of the ramp is clipped to black or white,
// as a straight line of slope 1.5 would clip a sixth of it at each end.
TEST(ShippedContrastShapes, ContrastOneAndAHalfOnARampHasNoClippedRun)
{
    ASSERT_TRUE(ResolvePrimaries::contrastShapes());
    const ResolvePrimaries p = [] {
        ResolvePrimaries primaries;
        primaries.contrast = 1.5;
        return primaries;
    }();
    const ResolvePrimaries::Prepared shaped(p);
    // Passing nullptr leaves the contrast without a table, which makes it the straight line of
    // slope 1.5 used for comparison.
    const ResolvePrimaries::Prepared straight(p, nullptr);
    constexpr int kRamp = 1024;
    int shapedOutside = 0;
    int straightOutside = 0;
    double previous = -1.0;
    for (int i = 0; i <= kRamp; ++i) {
        const double x = double(i) / kRamp;
        const double y = shaped.apply(RGB::splat(x)).x;
        EXPECT_GT(y, previous) << "at " << x;
        previous = y;
        shapedOutside += y < 0.0 || y > 1.0;
        const double line = straight.apply(RGB::splat(x)).x;
        straightOutside += line < 0.0 || line > 1.0;
    }
    EXPECT_EQ(shapedOutside, 0);
    EXPECT_NEAR(shaped.apply(RGB::splat(0.0)).x, 0.0, 1e-12);
    EXPECT_NEAR(shaped.apply(RGB::splat(1.0)).x, 1.0, 1e-12);
    // The line leaves 0..1 below pivot / 3 and above 1 - (1 - pivot) / 3, a third of the ramp in
    // total whatever the pivot. That is about 341 values, well over the 256 asked for.
    EXPECT_GT(straightOutside, kRamp / 4);
}

// --- prepared primaries --------------------------------------------------------------

const RGB kSamples[] = {{0.0, 0.0, 0.0}, {0.18, 0.18, 0.18}, {0.9, 0.2, 0.05}, {1.0, 1.0, 1.0}, {-0.1, 0.5, 1.7}};

TEST(ResolvePrimariesPrepared, NeutralIsIdentity)
{
    const ResolvePrimaries::Prepared prepared(ResolvePrimaries(), nullptr);
    // Settings that change nothing produce no contrast and no matrix, so these steps drop out.
    // Saturation becomes a factor that is 1 when neutral.
    EXPECT_FALSE(prepared.contrast);
    EXPECT_FALSE(prepared.balance);
    EXPECT_EQ(prepared.saturation, 1.0);
    for (const RGB& rgb : kSamples)
        expectNear(prepared.apply(rgb), rgb, 1e-15, "neutral");
}

TEST(ResolvePrimariesPrepared, Adjustments)
{
    struct Case {
        const char* what;
        std::function<void(ResolvePrimaries&)> change;
        RGB input;
        RGB expected;
    };
    // Lift 0.25 takes black to 2 * 0.25 = 0.5 while white stays put. Grey is weighted with 0.21,
    // 0.7 and 0.09 here, not with the weights of luma(). Saturation 100 is a factor of 2 away from
    // that grey. Equal gains of 2 on the channels and the master double a grey once, to 0.4 rather
    // than 0.8, because the master sets the luminance and the channels only the differences in
    // colour.
    const Case cases[] = {
        // With gain 1 the value 1 stays 1 whatever the lift.
        {"lift keeps white",
         [](ResolvePrimaries& p) {
             p.lift = {0.2, 0.2, 0.2, 0.2};
         },
         {1, 1, 1},
         {1, 1, 1}},
        {"lift raises black",
         [](ResolvePrimaries& p) {
             p.lift = {0.25, 0.25, 0.25, 0.25};
         },
         {0, 0, 0},
         {0.5, 0.5, 0.5}},
        {"saturation 0 is grey",
         [](ResolvePrimaries& p) { p.saturation = 0; },
         {0.9, 0.2, 0.05},
         RGB::splat(0.21 * 0.9 + 0.7 * 0.2 + 0.09 * 0.05)},
        {"saturation 100 doubles the chroma",
         [](ResolvePrimaries& p) { p.saturation = 100; },
         {0.5, 0.3, 0.3},
         RGB(0.5, 0.3, 0.3) * 2.0 - (0.21 * 0.5 + 0.79 * 0.3)},
        {"neutral grey under equal gains",
         [](ResolvePrimaries& p) {
             p.gain = {2, 2, 2, 2};
         },
         {0.2, 0.2, 0.2},
         {0.4, 0.4, 0.4}},
    };
    for (const Case& c : cases) {
        ResolvePrimaries p;
        c.change(p);
        expectNear(ResolvePrimaries::Prepared(p, nullptr).apply(c.input), c.expected, 1e-12, c.what);
    }

    const double unit = ResolvePrimaries::offsetUnit;
    // Per-channel changes keep the master's luma: the luminance comes from the master channel.
    ResolvePrimaries gains;
    gains.gain = {2, 1, 0.5, 1};
    // Offsets are centred on 25, so red goes up and blue goes down by 10 units. Unlike the channel
    // gains they do move the luma, by their weighted sum, which is the second term below.
    gains.offset = {35, 25, 15};
    const RGB in{0.3, 0.4, 0.5};
    EXPECT_NEAR(luma(ResolvePrimaries::Prepared(gains, nullptr).apply(in)),
                luma(in) + (0.2126 * 10 - 0.0722 * 10) * unit, 1e-12);

    // Master gain 2 doubles the luma.
    ResolvePrimaries master;
    master.gain = {1, 1, 1, 2};
    EXPECT_NEAR(luma(ResolvePrimaries::Prepared(master, nullptr).apply(in)), 2 * luma(in), 1e-12);

    // Negative values keep their sign under a gamma power.
    ResolvePrimaries gamma;
    gamma.gamma = {0.25, 0.25, 0.25, 0.25};
    // Gamma 0.25 is the power 0.5, so -0.25 becomes minus the square root of 0.25.
    const RGB negative = ResolvePrimaries::Prepared(gamma, nullptr).apply({-0.25, -0.25, -0.25});
    expectNear(negative, RGB::splat(-0.5), 1e-12, "signed gamma");
}

TEST(ResolvePrimariesPrepared, ExtremeValuesStayFinite)
{
    struct Case {
        const char* what;
        std::function<void(ResolvePrimaries&)> change;
    };
    const Case cases[] = {
        {"zero gain",
         [](ResolvePrimaries& p) {
             p.gain = {0, 0, 0, 0};
         }},
        {"negative gain",
         [](ResolvePrimaries& p) {
             p.gain = {-1, -1, -1, -1};
         }},
        {"lift 0.5",
         [](ResolvePrimaries& p) {
             p.lift = {0.5, 0.5, 0.5, 0.5};
         }},
        {"lift -1",
         [](ResolvePrimaries& p) {
             p.lift = {-1, -1, -1, -1};
         }},
        {"gamma extremes",
         [](ResolvePrimaries& p) {
             p.gamma = {10, -10, 10, -10};
         }},
        {"highRange 1",
         [](ResolvePrimaries& p) {
             p.highRange = 1, p.highlight = {1, -1, 1};
         }},
        {"equal ranges",
         [](ResolvePrimaries& p) {
             p.lowRange = p.highRange = 0.5, p.midtone = {5, 5, 5};
         }},
        {"wheels at +-100",
         [](ResolvePrimaries& p) {
             p.shadow = {100, -100, 100}, p.midtone = {-100, 100, -100}, p.highlight = {100, 100, -100};
         }},
        {"contrast 3", [](ResolvePrimaries& p) { p.contrast = 3; }},
        {"contrast 0", [](ResolvePrimaries& p) { p.contrast = 0; }},
        {"saturation 150", [](ResolvePrimaries& p) { p.saturation = 150; }},
        {"balance at the clamps", [](ResolvePrimaries& p) { p.temperature = 1e6, p.tint = -1e6; }},
    };
    // The samples include a negative value and one above 1, so each extreme setting also meets
    // input outside the usual range, where powers and divisions are most likely to give NaN or
    // infinity.
    for (const Case& c : cases) {
        ResolvePrimaries p;
        c.change(p);
        const ResolvePrimaries::Prepared prepared(p, nullptr);
        for (const RGB& rgb : kSamples) {
            const RGB out = prepared.apply(rgb);
            for (size_t ch = 0; ch < 3; ++ch)
                EXPECT_TRUE(std::isfinite(out[ch])) << c.what << " at " << rgb.x << ", " << rgb.y << ", " << rgb.z;
        }
    }
    // A highRange of 1 is used as 0.999.
    ResolvePrimaries top;
    top.highRange = 1;
    EXPECT_EQ(ResolvePrimaries::Prepared(top, nullptr).highRange, 0.999);
}

TEST(ResolvePrimariesPrepared, LogWheelsActWhereTheirRangesAre)
{
    ResolvePrimaries shadows;
    shadows.shadow = {1, 0, 0};
    const ResolvePrimaries::Prepared s(shadows, nullptr);
    // Deep in the shadows the wheel lifts red by the ramp; far above it only the small bias stays.
    EXPECT_NEAR(s.apply({0.1, 0.1, 0.1}).x - 0.1, (0.333 - 0.1) - 0.0075, 1e-12);
    EXPECT_NEAR(s.apply({0.8, 0.8, 0.8}).x - 0.8, -0.0075, 1e-12);
    // Green has a wheel value of 0 and must come out bit for bit unchanged, bias included.
    EXPECT_EQ(s.apply({0.1, 0.1, 0.1}).y, 0.1);

    ResolvePrimaries mid;
    mid.midtone = {0, 0, 1};
    const ResolvePrimaries::Prepared m(mid, nullptr);
    // The midtone wheel is probed at a point 45.6 % of the way from the lower range to the upper,
    // about 0.432, where its gain is 0.177 before the bias.
    const double centre = 0.333 + (0.55 - 0.333) * 0.456;
    EXPECT_NEAR(m.apply(RGB::splat(centre)).z - centre, 0.177 - 0.0075, 1e-12);
}

TEST(ResolvePrimariesPrepared, TooShortListsAreRefused)
{
    ResolvePrimaries p;
    p.lift = {0, 0, 0};
    // The constructor checks the lengths itself, so a record that was decoded but not checked with
    // valid() throws instead of being read past its end.
    EXPECT_THROW(ResolvePrimaries::Prepared(p, nullptr), std::invalid_argument);
    p = ResolvePrimaries();
    p.highlight = {};
    EXPECT_THROW(ResolvePrimaries::Prepared(p, nullptr), std::invalid_argument);
}

// --- the built-in balance ----------------------------------------------------------------

TEST(ResolvePrimariesBalance, Matrices)
{
    // Temperature and tint both at 0 yield no matrix rather than the identity, which lets the step
    // be left out.
    EXPECT_FALSE(ResolvePrimaries::whiteBalance(0, 0));
    ASSERT_TRUE(ResolvePrimaries::whiteBalance(0, 5));
    EXPECT_NE(*ResolvePrimaries::whiteBalance(0, 5), Mat3::identity());

    // Positive temperature warms, negative cools; positive tint leads away from green.
    const RGB white{1, 1, 1};
    const RGB warm = *ResolvePrimaries::whiteBalance(1000, 0) * white;
    const RGB cool = *ResolvePrimaries::whiteBalance(-1000, 0) * white;
    EXPECT_GT(warm.x, warm.z);
    EXPECT_LT(cool.x, cool.z);
    const RGB magenta = *ResolvePrimaries::whiteBalance(0, 50) * white;
    EXPECT_LT(magenta.y, std::min(magenta.x, magenta.z));

    // Beyond the clamps nothing changes.
    EXPECT_EQ(*ResolvePrimaries::whiteBalance(6000, 0), *ResolvePrimaries::whiteBalance(4000, 0));
    EXPECT_EQ(*ResolvePrimaries::whiteBalance(0, -300), *ResolvePrimaries::whiteBalance(0, -100));

    // The correction factors at 250 lie halfway between the rows for 0 and 500.
    const Vec3 half = ResolvePrimaries::temperatureCorrectionAt(250);
    expectNear(half, {1.0001025, 0.9999545, 1.000232}, 1e-12, "halfway");
    // The end rows are compared with a tolerance of 0: at the edge of the table the stored row has
    // to come back unblended.
    expectNear(ResolvePrimaries::temperatureCorrectionAt(-4000), {0.999513, 1.000528, 0.999516}, 0, "first row");
    expectNear(ResolvePrimaries::temperatureCorrectionAt(4000), {1.000809, 0.999168, 0.99452}, 0, "last row");

    // Primaries with a temperature prepare its matrix.
    ResolvePrimaries p;
    p.temperature = 1000;
    // A tint that is not set counts as 0 when the matrix is made.
    EXPECT_EQ(ResolvePrimaries::Prepared(p, nullptr).balance, ResolvePrimaries::whiteBalance(1000, 0));
}

} // namespace
