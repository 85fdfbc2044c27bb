/*
 * Checks the colour matrices from their derivation to the white balance built on them.
 * MatrixFromPrimaries supplies the built-in gamuts, GamutMatrix also reads others from the camera
 * profiles, and both are held against the core's matrices. The chromaticity conversions and the
 * Planckian locus are tested with single values. The balance tests then use the working matrix and
 * its luminance row, shared as constants by several tests. Order matters in two places: profile
 * numbers and float output run column by column, while the expected tables here are written row by
 * row.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/model/CameraProfiles.hpp"
#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/Gamut.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelMatrices.hpp"
#include "plugin/MirandelProfiles.hpp"

using namespace MirandelCatalog;

namespace {

using Rows = std::array<std::array<double, 3>, 3>;

// Takes the caller's line number, because a failure inside the loops would otherwise not show
// which table was wrong.
void expectRows(const Mat3& actual, const Rows& expected, double tolerance, int line)
{
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(actual(r, c), expected[r][c], tolerance) << "row " << r << " column " << c << ", line " << line;
}

const Mat3 kWorking = MatrixFromPrimaries(DaVinciPrimaries);
// The middle row turns RGB into Y, so it holds the luminance weights of the working space.
const Vec3 kLuma = kWorking.row(1);

} // namespace

TEST(MirandelMatrices, DerivationFromPrimaries)
{
    // RGB (1, 1, 1) gives the white point scaled to Y = 1: for x 0.3127 and y 0.329, X is 0.3127 /
    // 0.329 = 0.95046 and Z is 0.3583 / 0.329 = 1.08906.
    const Vec3 white = MatrixFromPrimaries(Rec709Primaries) * Vec3{1, 1, 1};
    EXPECT_NEAR(white.x, 0.9504559270516716, 1e-15);
    EXPECT_NEAR(white.y, 1.0, 1e-15);
    EXPECT_NEAR(white.z, 1.0890577507598784, 1e-15);
    // The tolerance is half a unit in the eighth decimal, as the table is rounded there. Each row
    // sums to the white point above; the second, for example, gives 1.
    expectRows(kWorking,
               {{{0.70062239, 0.14877482, 0.10105872},
                 {0.27411851, 0.87363190, -0.14775041},
                 {-0.09896291, -0.13789533, 1.32591599}}},
               5e-9, __LINE__);
}

// Each catalogue matrix is the core's matrix of the same gamut, within single precision.
TEST(MirandelMatrices, GamutMatricesAgreeWithTheCore)
{
    const auto gamuts = gamut::allCases();
    for (size_t g = 0; g < kGamutCount; ++g) {
        // Gamut indices mean the same in the catalogue and the core, so one index picks both
        // matrices.
        Mat3 plugin;
        ASSERT_TRUE(GamutMatrix(g, plugin)) << MirandelGamutNames()[g];
        const std::optional<Mat3> core = gamut::matrix(gamuts[g]);
        ASSERT_TRUE(core) << MirandelGamutNames()[g];
        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(plugin(r, c), (*core)(r, c), 1e-7 * std::max(1.0, std::fabs((*core)(r, c))))
                    << MirandelGamutNames()[g];
    }
    // The built-in primaries are the core's own.
    EXPECT_EQ(MatrixFromPrimaries(DaVinciPrimaries), ColorEngine::davinci);
    EXPECT_EQ(MatrixFromPrimaries(GamutMatrixPrimaries::sonyCine), ColorEngine::sony);
    EXPECT_EQ(MatrixFromPrimaries(GamutMatrixPrimaries::rec2020), ColorEngine::rec2020);
    EXPECT_EQ(MatrixFromPrimaries(GamutMatrixPrimaries::appleWide), ColorEngine::appleWide);
}

TEST(MirandelMatrices, GamutMatrixRefusals)
{
    // A recognisable matrix, so that a refused call that still wrote something is noticed further
    // down.
    Mat3 matrix = Mat3::diagonal({2, 2, 2});
    std::string problem;
    // Index 22 is one past the last gamut and is refused even with profiles at hand.
    EXPECT_FALSE(GamutMatrix(22, matrix, Profiles(), &problem));
    EXPECT_EQ(problem, "no gamut 22");

    CameraProfiles eight;
    eight.matrices["S-Gamut"] = std::vector<double>(8, 0.5);
    // Gamut 13 reads its matrix from the profiles, and eight numbers are not padded to nine.
    EXPECT_FALSE(GamutMatrix(13, matrix, &eight, &problem));
    EXPECT_EQ(problem, "the camera profiles' matrix \"S-Gamut\" has 8 numbers instead of 9");
    EXPECT_EQ(matrix, Mat3::diagonal({2, 2, 2})) << "nothing written";

    // Nine numbers are read column by column.
    CameraProfiles nine;
    nine.matrices["S-Gamut"] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(GamutMatrix(13, matrix, &nine));
    // The first three numbers form column 0, so 2 ends up in row 1, column 0. Reading by rows
    // would transpose the matrix.
    EXPECT_EQ(matrix.column(0), (Vec3{1, 2, 3}));
    EXPECT_EQ(matrix.column(2), (Vec3{7, 8, 9}));
}

TEST(MirandelMatrices, FloatMatrixIsColumnByColumn)
{
    const Mat3 m = Mat3::rows({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    // The second float is 4, the next entry down the first column, not 2, its neighbour in the
    // row.
    EXPECT_EQ(FloatMatrix(m), (FloatMatrix3{1, 4, 7, 2, 5, 8, 3, 6, 9}));
}

TEST(MirandelMatrices, Chromaticity)
{
    const auto uv = UVFromXY({0.3127, 0.329});
    // The denominator of the 1960 uv conversion, here 6.3226, which gives u of about 0.1978 and v
    // of about 0.3122.
    const double d = -2 * 0.3127 + 12 * 0.329 + 3;
    EXPECT_DOUBLE_EQ(uv.u, 4 * 0.3127 / d);
    EXPECT_DOUBLE_EQ(uv.v, 6 * 0.329 / d);
    const auto back = XYFromUV(uv);
    EXPECT_NEAR(back.x, 0.3127, 1e-15);
    EXPECT_NEAR(back.y, 0.329, 1e-15);
    // X is x / y = 0.5, Y is fixed at 1, and Z is (1 - x - y) / y = 0.25 / 0.5 = 0.5.
    EXPECT_EQ(XYZFromXY({0.25, 0.5}), (Vec3{0.5, 1.0, 0.5}));
    const auto locus = PlanckianUV(6504);
    // The black-body point at 6504 K is not the daylight white tested above: u is 0.2005 here
    // against 0.1978 there.
    EXPECT_NEAR(locus.u, 0.2004740390198106, 1e-12);
    EXPECT_NEAR(locus.v, 0.31029562474071304, 1e-12);
}

TEST(MirandelMatrices, BalanceMatrix)
{
    // Neutral settings must leave colours alone; the small tolerance allows for rounding on the
    // way through the matrices.
    expectRows(BalanceMatrix(kWorking, kLuma, 0, 0), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1e-12, __LINE__);
    expectRows(BalanceMatrix(kWorking, kLuma, 0.5, 0),
               {{{1.062283, 0.047987, -0.046711}, {0.008223, 0.989105, -0.052324}, {0.022853, 0.038354, 0.731529}}},
               5e-7, __LINE__);
    expectRows(BalanceMatrix(kWorking, kLuma, 0, 0.5),
               {{{1.034811, 0.037717, -0.000232}, {0.002294, 0.960072, 0.029094}, {-0.004170, -0.017503, 1.105309}}},
               5e-7, __LINE__);
    // Below 20 mired the temperature stays at 50,000 K.
    EXPECT_EQ(BalanceMatrix(kWorking, kLuma, -1.4, 0.2), BalanceMatrix(kWorking, kLuma, -3.0, 0.2));
    // -1.3 is still short of the limit, so the equality above shows the clamp and not a control
    // without effect.
    EXPECT_NE(BalanceMatrix(kWorking, kLuma, -1.3, 0.2), BalanceMatrix(kWorking, kLuma, -1.4, 0.2));
}

TEST(MirandelMatrices, BalanceKeepsTheLuminanceOfANeutral)
{
    for (const double temperature : {-1.0, -0.3, 0.0, 0.25, 1.0})
        for (const double tint : {-1.0, 0.0, 0.7}) {
            const Vec3 neutral = BalanceMatrix(kWorking, kLuma, temperature, tint) * Vec3{1, 1, 1};
            // White has luminance 1 before the balance, as the weights sum to 1, and must keep it
            // for any mix of temperature and tint.
            EXPECT_NEAR(dot(kLuma, neutral), 1.0, 1e-12) << temperature << ", " << tint;
        }
    // Warmer: white moves towards red and away from blue.
    const Vec3 warm = BalanceMatrix(kWorking, kLuma, 0.5, 0) * Vec3{1, 1, 1};
    EXPECT_GT(warm.x, warm.z);
}
