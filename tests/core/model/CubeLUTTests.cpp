/*
 * Parses .cube texts held in memory and samples small cubes in double precision. The parsing tests
 * compare the error message, or the absence of one, and then the domain and values that were read.
 * The sampling tests check trilinear and tetrahedral interpolation against values worked out by
 * hand, against cubes that return their input, and against each other where the two must agree.
 * Each test builds its own cubes and the shared texts are constant, so the order of the tests does
 * not matter.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/model/CubeLUT.hpp"

namespace {

// The identity cube of size 2, red fastest.
const std::string kIdentityRows = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

// Parses for the outcome alone and drops the LUT. An empty result means the text was accepted; an
// exception of another type passes through and fails the test.
std::string parseError(const std::string& text)
{
    try {
        CubeLUT::parse(text);
    } catch (const CubeLUT::ParseError& error) {
        return error.errorDescription();
    }
    return "";
}

const std::string kSizeMessage = "No LUT_3D_SIZE between 2 and 129: not a 3D .cube LUT.";
const std::string kValuesMessage = "The LUT has values or a domain that cannot be used.";
const std::string k1DMessage = "This is a 1D LUT. Quorin Pro loads 3D .cube LUTs.";

// One text and the outcome it must have. Accepted and refused files share a table because success
// is simply the empty message.
struct OddFile {
    const char* what;
    std::string text;
    // Empty when the file reads.
    std::string error;
};

TEST(CubeLUTParse, OddFilesReadOrFailWithTheReadersMessage)
{
    // Each row takes six bytes with its line break, so lf.substr(6) is the table without its first
    // row and lf.substr(12) without its first two. Cases that put their own rows in front rely on
    // this.
    const std::string lf = kIdentityRows;
    // Line endings are converted in the rows here and written by hand in the header of each case,
    // so a file uses one kind throughout.
    std::string crlf;
    for (const char c : kIdentityRows)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string crOnly = kIdentityRows;
    for (char& c : crOnly)
        c = c == '\n' ? '\r' : c;

    // A line counts as a row only if it holds exactly three numbers, so a trailing comment leaves
    // 7 rows of 8. Among repeated sizes the last decides: inf then 2 reads, 2 then 9e99 does not.
    // A 1D size is reported even after a complete 3D table, and a size out of range is reported
    // before the rows are counted. Values must fit a float, so 1e39 is refused. Some literals are
    // split because a hexadecimal escape would swallow a digit that follows it.
    const OddFile cases[] = {
        {"plain", "LUT_3D_SIZE 2\n" + lf, ""},
        {"lower-case keyword", "lut_3d_size 2\n" + lf, ""},
        {"fractional size truncates", "LUT_3D_SIZE 2.9\n" + lf, ""},
        {"CRLF", "LUT_3D_SIZE 2\r\n" + crlf, ""},
        {"CR only", "LUT_3D_SIZE 2\r" + crOnly, ""},
        {"line and paragraph separators", "LUT_3D_SIZE 2\xE2\x80\xA8" + std::string("0 0 0\xE2\x80\xA9") + lf.substr(6),
         ""},
        {"tabs, blank lines, comments, indentation",
         "# made by hand\n\n  TITLE \"a b c\"\n\tLUT_3D_SIZE\t2 \n\n# rows\n" + std::string("0\t0 \t 0\n") +
             lf.substr(6),
         ""},
        {"title without quotes", "TITLE my look\nLUT_3D_SIZE 2\n" + lf, ""},
        {"exponents, signs, hexadecimal",
         "LUT_3D_SIZE 2\n0e0 -0 +0\n1E0 0 0\n0 0x1p0 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n", ""},
        {"domain line with two numbers is ignored", "DOMAIN_MIN 0 0\nLUT_3D_SIZE 2\n" + lf, ""},
        {"a later valid size replaces an unusable one", "LUT_3D_SIZE inf\nLUT_3D_SIZE 2\n" + lf, ""},
        {"byte-order mark", "\xEF\xBB\xBFLUT_3D_SIZE 2\n" + lf, ""},
        {"row with trailing comment", "LUT_3D_SIZE 2\n0 0 0 # black\n" + lf.substr(6),
         "The LUT says 2³ but has 7 rows."},
        {"rows of 2 and 4 values are not rows", "LUT_3D_SIZE 2\n0 0\n1 0 0 0\n" + lf.substr(12),
         "The LUT says 2³ but has 6 rows."},
        {"too many rows", "LUT_3D_SIZE 2\n" + lf + "0 0 0\n0 0 0\n", "The LUT says 2³ but has 10 rows."},
        {"large size, few rows", "LUT_3D_SIZE 129\n" + lf, "The LUT says 129³ but has 8 rows."},
        {"1D size", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", k1DMessage},
        {"1D size after a 3D size", "LUT_3D_SIZE 2\n" + lf + "LUT_1D_SIZE 2\n", k1DMessage},
        {"no size", lf, kSizeMessage},
        {"empty text", "", kSizeMessage},
        {"only line breaks", "\n\r\n\n", kSizeMessage},
        {"size without number", "LUT_3D_SIZE\n" + lf, kSizeMessage},
        {"size 0", "LUT_3D_SIZE 0\n", kSizeMessage},
        {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", kSizeMessage},
        {"negative size", "LUT_3D_SIZE -2\n" + lf, kSizeMessage},
        {"size 130", "LUT_3D_SIZE 130\n" + lf, kSizeMessage},
        {"size beyond 64 bits", "LUT_3D_SIZE 1e30\n" + lf, kSizeMessage},
        {"size too large for a double", "LUT_3D_SIZE 1e999\n" + lf, kSizeMessage},
        {"size nan", "LUT_3D_SIZE nan\n" + lf, kSizeMessage},
        {"valid size replaced by a bad one", "LUT_3D_SIZE 2\nLUT_3D_SIZE 9e99\n" + lf, kSizeMessage},
        {"nan row", "LUT_3D_SIZE 2\nnan 0 0\n" + lf.substr(6), kValuesMessage},
        {"value beyond a float", "LUT_3D_SIZE 2\n1e39 0 0\n" + lf.substr(6), kValuesMessage},
        {"value beyond a double", "LUT_3D_SIZE 2\n1e999 0 0\n" + lf.substr(6), kValuesMessage},
        // Hexadecimal digits weigh four binary places each against the binary exponent.
        {"hexadecimal value below a double",
         "LUT_3D_SIZE 2\n0x0." + std::string(1000, '0') + "1p2000 0 0\n" + lf.substr(6), ""},
        {"hexadecimal value beyond a double",
         "LUT_3D_SIZE 2\n0x1" + std::string(399, '0') + "p-400 0 0\n" + lf.substr(6), kValuesMessage},
        {"empty blue domain", "DOMAIN_MIN 0 0 1\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n" + lf, kValuesMessage},
        {"inverted input range", "LUT_3D_INPUT_RANGE 1 0\nLUT_3D_SIZE 2\n" + lf, kValuesMessage},
        {"infinite domain", "DOMAIN_MAX inf 1 1\nLUT_3D_SIZE 2\n" + lf, kValuesMessage},
    };
    // The two long hexadecimal cases work out as follows. A 1 in the 1001st place after the point
    // weighs 2^-4004, and p2000 raises it to 2^-2004, too small for a double, so it reads as 0 and
    // is accepted. A 1 with 399 zeros after it is 2^1596, and p-400 leaves 2^1196, beyond the
    // largest double, so it is refused.
    for (const OddFile& c : cases)
        EXPECT_EQ(parseError(c.text), c.error) << c.what;
}

TEST(CubeLUTParse, ReadsDomainAndValuesInFileOrder)
{
    // The first row is replaced by three notations, decimal exponent, hexadecimal and negative,
    // which must read as 0.05, 0.25 and -0.25. Negative values are therefore allowed in the table.
    const CubeLUT lut = CubeLUT::parse("DOMAIN_MIN -1 0 0.5\nDOMAIN_MAX 1 2 4\nLUT_3D_SIZE 2\n"
                                       "0.5e-1 0x1p-2 -0.25\n" +
                                       kIdentityRows.substr(6));
    EXPECT_EQ(lut.size(), 2);
    EXPECT_EQ(lut.domainMin(), Vec3(-1.0, 0.0, 0.5));
    EXPECT_EQ(lut.domainMax(), Vec3(1.0, 2.0, 4.0));
    // 2 * 2 * 2 points of three channels each. It stops the test on a mismatch, since the lines
    // below index into the vector.
    ASSERT_EQ(lut.values().size(), 24u);
    EXPECT_FLOAT_EQ(lut.values()[0], 0.05f);
    EXPECT_FLOAT_EQ(lut.values()[1], 0.25f);
    EXPECT_FLOAT_EQ(lut.values()[2], -0.25f);
    // Value 3 is the red of the second row, "1 0 0", which shows that rows are stored one after
    // another with their channels together.
    EXPECT_FLOAT_EQ(lut.values()[3], 1.0f);

    // This keyword takes one pair of numbers and applies it to all three channels.
    const CubeLUT ranged = CubeLUT::parse("LUT_3D_INPUT_RANGE 0 2\nLUT_3D_SIZE 2\n" + kIdentityRows);
    EXPECT_EQ(ranged.domainMin(), Vec3::splat(0.0));
    EXPECT_EQ(ranged.domainMax(), Vec3::splat(2.0));
}

TEST(CubeLUTParse, MemberwiseConstructionRefusesAMismatchedTable)
{
    // Size 2 needs 24 values, so 23 is one short. In the next line the count does match, 1 * 1 * 1
    // * 3, and the size itself is refused: one point spans no interval.
    EXPECT_THROW(CubeLUT(2, Vec3::splat(0), Vec3::splat(1), std::vector<float>(23)), std::invalid_argument);
    EXPECT_THROW(CubeLUT(1, Vec3::splat(0), Vec3::splat(1), std::vector<float>(3)), std::invalid_argument);
    EXPECT_NO_THROW(CubeLUT(2, Vec3::splat(0), Vec3::splat(1), std::vector<float>(24)));
}

// A size-2 cube whose red output is 1 only at the far corner, green is the red input and blue is 1
// only at the red corner.
CubeLUT cornerCube()
{
    std::vector<float> values;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                // The product is 1 only where all three indices are 1. Trilinear then returns the
                // product of the fractions and tetrahedral the smallest of them, so red tells the
                // two methods apart.
                values.push_back(float(i * j * k));
                values.push_back(float(i));
                values.push_back(i == 1 && j == 0 && k == 0 ? 1.0f : 0.0f);
            }
    return CubeLUT(2, Vec3::splat(0.0), Vec3::splat(1.0), std::move(values));
}

// The limit is absolute and tighter than float precision: 0.03 rounded to a float is already off
// by more than 1e-12, so the sampling has to stay in double throughout.
void expectNear(const RGB& actual, const RGB& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << what;
}

TEST(CubeLUTSampling, MatchesHandComputedValues)
{
    const CubeLUT lut = cornerCube();
    struct Case {
        const char* what;
        RGB input;
        RGB trilinear;
        RGB tetrahedral;
    };
    // The first six inputs put the fractions in each possible order, one for each tetrahedron of
    // the cell. For 0.5, 0.3, 0.2 trilinear gives red 0.5 * 0.3 * 0.2 = 0.03 and blue 0.5 * 0.7 *
    // 0.8 = 0.28. Tetrahedral blue is the red fraction less the larger of the other two, 0.5 - 0.3
    // = 0.2, and 0 when red is not the largest.
    const Case cases[] = {
        // Trilinear: red fr fg fb, blue fr (1 - fg)(1 - fb). Tetrahedral: red min(fr, fg, fb).
        {"fr > fg > fb", {0.5, 0.3, 0.2}, {0.03, 0.5, 0.28}, {0.2, 0.5, 0.2}},
        {"fr > fb > fg", {0.5, 0.2, 0.3}, {0.03, 0.5, 0.28}, {0.2, 0.5, 0.2}},
        {"fb > fr > fg", {0.3, 0.2, 0.5}, {0.03, 0.3, 0.12}, {0.2, 0.3, 0.0}},
        {"fb > fg > fr", {0.2, 0.3, 0.5}, {0.03, 0.2, 0.07}, {0.2, 0.2, 0.0}},
        {"fg > fb > fr", {0.2, 0.5, 0.3}, {0.03, 0.2, 0.07}, {0.2, 0.2, 0.0}},
        {"fg > fr > fb", {0.3, 0.5, 0.2}, {0.03, 0.3, 0.12}, {0.2, 0.3, 0.0}},
        {"outside the domain clamps", {2.0, -1.0, 0.5}, {0.0, 1.0, 0.5}, {0.0, 1.0, 0.5}},
        {"not a number counts as 0", {NAN, 1.0, 1.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
        {"the top corner", {1.0, 1.0, 1.0}, {1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}},
    };
    for (const Case& c : cases) {
        expectNear(lut.sample(c.input), c.trilinear, c.what);
        expectNear(lut.sampleTetrahedral(c.input), c.tetrahedral, c.what);
    }
}

TEST(CubeLUTSampling, IdentityCubeReturnsItsInputAndRangeMapsToTheLattice)
{
    const CubeLUT identity = CubeLUT::parse("LUT_3D_SIZE 2\n" + kIdentityRows);
    // The identity is linear, so both methods must return the input whatever tetrahedron is
    // chosen. The components differ within each colour, so exchanged channels would show.
    for (const RGB& rgb : {RGB{0.1, 0.7, 0.4}, RGB{0.9, 0.05, 0.5}, RGB{0.0, 1.0, 0.25}}) {
        expectNear(identity.sample(rgb), rgb, "trilinear");
        expectNear(identity.sampleTetrahedral(rgb), rgb, "tetrahedral");
    }
    expectNear(identity.sample({-0.5, 1.5, 0.5}), {0.0, 1.0, 0.5}, "clamped");

    // Size 3 over 0...2: the lattice value is its index, so 1.0 lands on the middle point.
    std::string text = "LUT_3D_INPUT_RANGE 0 2\nLUT_3D_SIZE 3\n";
    // Red is the innermost index here too. With any other nesting the rows would describe a cube
    // with exchanged axes.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                text += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(k) + "\n";
    const CubeLUT ranged = CubeLUT::parse(text);
    expectNear(ranged.sample({1.0, 1.0, 1.0}), {1.0, 1.0, 1.0}, "middle");
    // The domain of width 2 covers two intervals, so 0.5 lies halfway between points 0 and 1, and
    // 3.0 is clamped to the last point, 2.
    expectNear(ranged.sampleTetrahedral({0.5, 1.5, 3.0}), {0.5, 1.5, 2.0}, "ranged");
}

TEST(CubeLUTSampling, InterpolationsAgreeOnLatticePointsAndCellEdges)
{
    constexpr int n = 4;
    std::vector<float> values;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // The formulas mix the indices and are not linear, so the methods generally differ
                // inside a cell and agree only where the test looks.
                values.push_back(float(std::sin(i + 2.0 * j) + k * k));
                values.push_back(float(i * j - k));
                values.push_back(float(std::cos(3.0 * i - j * k)));
            }
    const CubeLUT lut(n, Vec3::splat(0.0), Vec3::splat(1.0), std::move(values));
    // A third has no exact binary form, so a point may fall a rounding error beside its lattice
    // point, perhaps in the next cell. Both methods are continuous across cells, so the tolerance
    // absorbs this.
    const double step = 1.0 / (n - 1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const RGB point{i * step, j * step, k * step};
                expectNear(lut.sampleTetrahedral(point), lut.sample(point), "lattice point");
                // Along each edge leaving the point only one fraction is not 0.
                for (int axis = 0; axis < 3; ++axis) {
                    RGB along = point;
                    // Moves 0.37 of a cell along one axis, off the middle so that exchanged
                    // weights would show. At the last index the limit of 1.0 returns the lattice
                    // point itself instead of leaving the domain.
                    along[size_t(axis)] = std::min(along[size_t(axis)] + 0.37 * step, 1.0);
                    // With two fractions at 0 both methods reduce to the same linear blend of the
                    // edge's two end points.
                    expectNear(lut.sampleTetrahedral(along), lut.sample(along), "cell edge");
                }
            }
}

} // namespace
