#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/model/SaturationCompressionLUT.hpp"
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

TEST(ResolveGamutLUT, WithoutATableTheInputPassesThrough)
{
    // The bundle ships no table yet; when one ships this keeps the size rule honest.
    const auto& bundled = ResolveGamutLUT::values();
    if (!bundled) {
        const RGB input{0.3, -2.0, 7.0};
        EXPECT_EQ(ResolveGamutLUT::sample(input), input);
    } else {
        EXPECT_EQ(bundled->size(), ResolveGamutLUT::valueCount);
    }
    // A table of the wrong length is never interpolated.
    EXPECT_EQ(ResolveGamutLUT::sample(ResolveGamutLUT::Table(12, 0.5f), RGB(0.2, 0.4, 0.6)), RGB(0.2, 0.4, 0.6));
}

} // namespace
