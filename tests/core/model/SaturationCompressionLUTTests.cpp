#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/model/ColorSpaceTransformStep.hpp"
#include "core/model/SaturationCompressionLUT.hpp"
#include "core/model/TransferFunction.hpp"
#include "platform/paths/Paths.hpp"
#include "tests/core/model/ExpectRGB.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using testing_support::TempDir;

constexpr int kSize = ResolveGamutLUT::size;

// A grid point's output as the file stores it, a 16-bit code per channel.
using Generator = std::function<std::array<std::uint16_t, 3>(int r, int g, int b)>;

std::string lutBytes(const Generator& generate)
{
    std::string bytes;
    bytes.reserve(ResolveGamutLUT::byteCount);
    for (int b = 0; b < kSize; ++b)
        for (int g = 0; g < kSize; ++g)
            for (int r = 0; r < kSize; ++r)
                for (const std::uint16_t v : generate(r, g, b)) {
                    bytes.push_back(char(v & 0xff));
                    bytes.push_back(char(v >> 8));
                }
    return bytes;
}

std::filesystem::path writeFile(const TempDir& dir, const std::string& name, const std::string& bytes)
{
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// An uneven table: each channel a different smooth non-linear function of the grid indices.
std::array<std::uint16_t, 3> uneven(int r, int g, int b)
{
    const auto code = [](double v) { return std::uint16_t(std::lround(v * 65535.0)); };
    return {code(std::pow(r / 64.0, 2.0)), code((g * b) / 4096.0), code(std::sin(r * 0.05 + b * 0.03) * 0.5 + 0.5)};
}

RGB gridPoint(const ResolveGamutLUT::Table& table, int r, int g, int b)
{
    const size_t at = size_t(((b * kSize + g) * kSize + r) * 3);
    return {table[at], table[at + 1], table[at + 2]};
}

TEST(ResolveGamutLUT, LoadsOnlyFilesOfTheExactSize)
{
    const TempDir dir;
    const std::string bytes = lutBytes(uneven);
    ASSERT_EQ(bytes.size(), 1'647'750u);

    EXPECT_TRUE(ResolveGamutLUT::load(writeFile(dir, "exact.bin", bytes)));
    EXPECT_FALSE(ResolveGamutLUT::load(writeFile(dir, "short.bin", bytes.substr(0, bytes.size() - 1))));
    EXPECT_FALSE(ResolveGamutLUT::load(writeFile(dir, "long.bin", bytes + '\0')));
    EXPECT_FALSE(ResolveGamutLUT::load(writeFile(dir, "empty.bin", "")));
    EXPECT_FALSE(ResolveGamutLUT::load(dir / "missing.bin"));
    EXPECT_FALSE(ResolveGamutLUT::load(dir.path()));
}

TEST(ResolveGamutLUT, DecodesLittleEndianCodesRedFastest)
{
    const TempDir dir;
    // Codes that differ in both bytes and in position show byte order and axis order.
    const auto table = ResolveGamutLUT::load(writeFile(dir, "lut.bin", lutBytes([](int r, int g, int b) {
                                                           return std::array<std::uint16_t, 3>{
                                                               std::uint16_t(r * 1000 + 1), std::uint16_t(g * 1000 + 2),
                                                               std::uint16_t(b * 1000 + 3)};
                                                       })));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), ResolveGamutLUT::valueCount);
    EXPECT_EQ((*table)[0], 1.0f / 65535.0f);
    EXPECT_EQ((*table)[3], 1001.0f / 65535.0f); // r = 1 follows r = 0
    expectNear(gridPoint(*table, 7, 40, 64), {7001.0 / 65535, 40002.0 / 65535, 64003.0 / 65535}, 1e-7, "point");
}

TEST(ResolveGamutLUT, SampleEndsAndNaN)
{
    const TempDir dir;
    const auto table = ResolveGamutLUT::load(writeFile(dir, "lut.bin", lutBytes(uneven)));
    ASSERT_TRUE(table);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        RGB input;
        RGB expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, gridPoint(*table, 0, 0, 0)},
        {{1, 1, 1}, gridPoint(*table, 64, 64, 64)},
        {{2, 5, 1e9}, gridPoint(*table, 64, 64, 64)},
        {{-1, -0.5, -1e9}, gridPoint(*table, 0, 0, 0)},
        {{nan, 1, nan}, gridPoint(*table, 0, 64, 0)},
        {{1, 0, 0.5}, gridPoint(*table, 64, 0, 32)},
        {{10.0 / 64, 20.0 / 64, 30.0 / 64}, gridPoint(*table, 10, 20, 30)},
    };
    for (const Case& c : cases)
        expectNear(ResolveGamutLUT::sample(*table, c.input), c.expected, 1e-12, "sample");
}

TEST(ResolveGamutLUT, TetrahedraShareEdgesAndFaces)
{
    const TempDir dir;
    const auto table = ResolveGamutLUT::load(writeFile(dir, "lut.bin", lutBytes(uneven)));
    ASSERT_TRUE(table);
    const ResolveGamutLUT::Table& t = *table;
    // Inside cell (20, 30, 40), points on the edges from the cell's first corner are linear
    // between the edge's two corners, whichever tetrahedron holds them.
    const int r0 = 20, g0 = 30, b0 = 40;
    const RGB origin = gridPoint(t, r0, g0, b0);
    const auto at = [&](double dr, double dg, double db) {
        return ResolveGamutLUT::sample(t, {(r0 + dr) / 64.0, (g0 + dg) / 64.0, (b0 + db) / 64.0});
    };
    struct Edge {
        int dr, dg, db;
    };
    const Edge edges[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    for (const Edge& e : edges) {
        const RGB end = gridPoint(t, r0 + e.dr, g0 + e.dg, b0 + e.db);
        for (const double f : {0.25, 0.5, 0.75})
            expectNear(at(e.dr * f, e.dg * f, e.db * f), origin + f * (end - origin), 1e-6,
                       "edge " + std::to_string(e.dr) + std::to_string(e.dg) + std::to_string(e.db));
    }
    // Across each boundary between two tetrahedra (two fractions equal) the result is continuous.
    const double d = 1e-9;
    const RGB pairs[][2] = {
        {{0.6 + d, 0.6 - d, 0.2}, {0.6 - d, 0.6 + d, 0.2}}, // dr = dg
        {{0.6 + d, 0.2, 0.6 - d}, {0.6 - d, 0.2, 0.6 + d}}, // dr = db
        {{0.2, 0.6 + d, 0.6 - d}, {0.2, 0.6 - d, 0.6 + d}}, // dg = db
    };
    for (const auto& pair : pairs)
        expectNear(at(pair[0].x, pair[0].y, pair[0].z), at(pair[1].x, pair[1].y, pair[1].z), 1e-7, "boundary");
}

TEST(ResolveGamutLUT, ATableOfTheWrongLengthIsNeverInterpolated)
{
    EXPECT_EQ(ResolveGamutLUT::sample(ResolveGamutLUT::Table(12, 0.5f), RGB(0.2, 0.4, 0.6)), RGB(0.2, 0.4, 0.6));
}

// --- the shipped table -------------------------------------------------------------

// The display transform whose gamut mapping the table stands for, from DaVinci Wide Gamut.
ColorSpaceTransform compressingDisplay(bool ootf)
{
    ColorSpaceTransform t = ColorSpaceTransform::output;
    t.inputGamut = Gamut::davinci;
    t.inputTransfer = Transfer::intermediate;
    t.forwardOOTF = ootf;
    t.gamutMapping = GamutMapping::saturationCompression;
    return t;
}

// Linear Rec.709 of the tone-curve path before its display tail.
RGB plainLinear(const ColorEngine::CSTStep& plain, const RGB& code)
{
    RGB toned;
    for (size_t c = 0; c < 3; ++c)
        toned[c] = ColorSpaceTransform::davinciToneMap(plain.input().decode(code[c]));
    return plain.fromDaVinci() * toned;
}

double largest(const RGB& v) { return std::max({v.x, v.y, v.z}); }
double smallest(const RGB& v) { return std::min({v.x, v.y, v.z}); }

TEST(ShippedGamutLUT, IsBundledAtItsExactSize)
{
    std::error_code error;
    EXPECT_EQ(std::filesystem::file_size(platform::paths::resource(ResolveGamutLUT::resourceName), error), 1'647'750u);
    const auto& bundled = ResolveGamutLUT::values();
    ASSERT_TRUE(bundled);
    EXPECT_EQ(bundled->size(), ResolveGamutLUT::valueCount);
    // Black and white are exact.
    expectNear(ResolveGamutLUT::sample({0, 0, 0}), RGB(0, 0, 0), 0.0, "black");
    expectNear(ResolveGamutLUT::sample({1, 1, 1}), RGB(1, 1, 1), 0.0, "white");
}

TEST(ShippedGamutLUT, DisplayTransformsWithTheToneMappingTakeTheLUTPath)
{
    for (const Transfer display : {Transfer::gamma24, Transfer::gamma22, Transfer::gamma26, Transfer::srgb}) {
        ColorSpaceTransform t = compressingDisplay(true);
        t.outputTransfer = display;
        EXPECT_TRUE(t.usesGamutLUT()) << transfer::name(display);
        EXPECT_TRUE(ColorEngine::CSTStep(t).usesGamutLUT()) << transfer::name(display);
    }
    // The table stands for one tone mapping, into one gamut, for display encodings only.
    ColorSpaceTransform soft = compressingDisplay(true);
    soft.toneMapping = ToneMapping::soft;
    ColorSpaceTransform p3 = compressingDisplay(true);
    p3.outputGamut = Gamut::p3;
    ColorSpaceTransform scene = compressingDisplay(true);
    scene.outputTransfer = Transfer::linear;
    ColorSpaceTransform unmapped = compressingDisplay(true);
    unmapped.gamutMapping = std::nullopt;
    for (const ColorSpaceTransform& t : {soft, p3, scene, unmapped})
        EXPECT_FALSE(ColorEngine::CSTStep(t).usesGamutLUT());
}

// Colours the compression leaves alone come out as the tone-curve path gives them, up to what a
// 65-point grid can hold: those well inside Rec.709 (the smallest channel at least 40 % of the
// largest, nothing above 0.95, where the clamp of the highlights bends the function).
TEST(ShippedGamutLUT, ColoursInsideRec709AreThePlainConversion)
{
    constexpr int kSteps = 57;
    constexpr double kSmallestShare = 0.4;
    constexpr double kBrightest = 0.95;
    for (const bool ootf : {true, false}) {
        const ColorEngine::CSTStep lut(compressingDisplay(ootf));
        const ColorEngine::CSTStep plain(compressingDisplay(ootf), nullptr);
        ASSERT_TRUE(lut.usesGamutLUT());
        ASSERT_FALSE(plain.usesGamutLUT());
        int compared = 0;
        double worst = 0.0;
        for (int i = 0; i < kSteps * kSteps * kSteps; ++i) {
            const RGB code = RGB{double(i % kSteps), double(i / kSteps % kSteps), double(i / (kSteps * kSteps))} /
                double(kSteps - 1);
            const RGB linear = plainLinear(plain, code);
            if (!(largest(linear) > 0) || largest(linear) > kBrightest ||
                smallest(linear) < kSmallestShare * largest(linear))
                continue;
            ++compared;
            // With the OOTF the display codes are the table's own; without it they are a gamma
            // encoding of Rec.709 light, which is what is compared then.
            const RGB a = ootf ? lut.apply(code) : lut.output().decode(lut.apply(code));
            const RGB b = ootf ? plain.apply(code) : plain.output().decode(plain.apply(code));
            for (size_t c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(a[c] - b[c]));
        }
        EXPECT_GT(compared, 2000) << "ootf " << ootf;
        EXPECT_LT(worst, 1e-3) << "ootf " << ootf << " over " << compared;
    }
}

// From grey to each DaVinci Wide Gamut primary, far outside Rec.709, the colour moves steadily
// towards the boundary and stays inside: no channel clips, as the tone-curve path does.
TEST(ShippedGamutLUT, SaturatedPrimariesLandInsideWithoutAHardEdge)
{
    constexpr int kRamp = 64;
    const ColorEngine::CSTStep lut(compressingDisplay(false));
    const ColorEngine::CSTStep plain(compressingDisplay(false), nullptr);
    for (size_t primary = 0; primary < 3; ++primary)
        for (const double level : {0.25, 0.35, 0.45, 0.7, 1.0}) {
            const auto ramp = [&](const ColorEngine::CSTStep& step, int i) {
                RGB code = RGB::splat(level * (1.0 - double(i) / kRamp));
                code[primary] = level;
                return step.apply(code);
            };
            const std::string what = "primary " + std::to_string(primary) + " at " + std::to_string(level);
            const RGB grey = ramp(lut, 0);
            const RGB end = ramp(lut, kRamp);
            // The plain conversion clips the other channels at 0; the table keeps them inside.
            for (size_t c = 0; c < 3; ++c)
                if (c != primary) {
                    EXPECT_EQ(ramp(plain, kRamp)[c], 0.0) << what;
                    EXPECT_GT(end[c], 0.0) << what;
                }
            RGB previous = grey;
            for (int i = 1; i <= kRamp; ++i) {
                const RGB v = ramp(lut, i);
                for (size_t c = 0; c < 3; ++c) {
                    EXPECT_GE(v[c], 0.0) << what;
                    EXPECT_LE(v[c], 1.0) << what;
                    const double step = v[c] - previous[c];
                    EXPECT_GE(step * (end[c] - grey[c]), 0.0) << what << ": channel " << c << " turns at " << i;
                    // Below the highlights' clamp every channel keeps moving: no flat run.
                    if (level < 0.5) {
                        EXPECT_NE(step, 0.0) << what << ": channel " << c << " stops at " << i;
                    }
                }
                previous = v;
            }
        }
}

} // namespace
