// The committed tables are what the generator makes now, so neither can drift from the other.

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/model/ResourceTable.hpp"
#include "tools/shipped-tables/ContrastEase.hpp"
#include "tools/shipped-tables/SaturationCompressionTable.hpp"

namespace {

// The directory is fixed at build time, so the tests don't depend on the working directory.
const std::filesystem::path kCommitted = QUORIN_RESOURCE_SOURCE_DIR;

TEST(ShippedTables, TheCommittedGamutLUTIsTheGeneratorsOutput)
{
    const auto committed =
        resource_table::readExact(kCommitted / ResolveGamutLUT::resourceName, ResolveGamutLUT::byteCount);
    ASSERT_TRUE(committed) << "missing or of the wrong size; regenerate with tools/shipped-tables";
    const std::string generated = shipped_tables::saturationCompressionBytes();
    // This must hold before the loop, which reads two bytes of the generated string for every
    // value.
    ASSERT_EQ(generated.size(), ResolveGamutLUT::byteCount);
    // Another maths library may round a last bit differently, which can move a code by one.
    int failures = 0;
    // Stops after five mismatches, so a table that differs throughout doesn't flood the report.
    for (std::size_t i = 0; i < ResolveGamutLUT::valueCount && failures < 5; ++i) {
        // Value i occupies bytes 2i and 2i + 1. Both codes are held as int so that their
        // difference can be negative.
        const int want = resource_table::littleEndian16(generated, 2 * i);
        const int have = resource_table::littleEndian16(*committed, 2 * i);
        if (std::abs(want - have) > 1) {
            ++failures;
            ADD_FAILURE() << "value " << i << ": committed " << have << ", generator " << want
                          << "; regenerate with tools/shipped-tables";
        }
    }
}

TEST(ShippedTables, TheCommittedContrastShapesAreTheGeneratorsOutput)
{
    const auto committed = ContrastShapes::load(kCommitted / ContrastShapes::resourceName);
    ASSERT_TRUE(committed) << "missing or of the wrong size; regenerate with tools/shipped-tables";
    // Loading checks the size of the committed file only, so the size of the generator's bytes is
    // checked separately.
    EXPECT_EQ(shipped_tables::contrastShapesBytes().size(), ContrastShapes::byteCount);
    const ContrastShapes generated = shipped_tables::contrastShapes();
    // The assertion ends the test at the first sample out of tolerance, unlike the table test
    // above, which gathers several.
    for (int k = 0; k < ContrastShapes::count; ++k)
        for (int j = 0; j < ContrastShapes::samples; ++j)
            ASSERT_NEAR(committed->curves[size_t(k)][size_t(j)], generated.curves[size_t(k)][size_t(j)], 1e-7)
                << "curve " << k << " sample " << j << "; regenerate with tools/shipped-tables";
}

// The stored curves are the inverses of the documented response.
TEST(ShippedTables, ContrastCurvesInvertTheResponse)
{
    for (const double c : {1.0, 1.3, 1.9})
        for (const double u : {0.0, 0.01, 0.4, 1.0}) {
            // Applying the response and then the curve must bring back u, including both ends of
            // the range.
            EXPECT_NEAR(shipped_tables::contrastCurve(c, shipped_tables::contrastResponse(c, u)), u, 1e-15);
            // For a tiny input the ratio of output to input is the slope at zero, which must equal
            // c: with c = 1.3, an input of 1e-7 gives about 1.3e-7.
            const double h = 1e-7;
            EXPECT_NEAR(shipped_tables::contrastResponse(c, h) / h, c, 1e-5);
        }
}

} // namespace
