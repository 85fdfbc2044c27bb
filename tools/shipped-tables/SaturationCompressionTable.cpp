/*
 * Builds a colour lookup table whose interpolated result, not just its grid points, follows
 * displayCode closely. The grid starts as exact function values, and repeated correction rounds
 * then interpolate inside each cell, compare with displayCode and spread the error back to the
 * corners used. The two end corners are restored after the last round, and the result is narrowed
 * to floats and finally packed as 16-bit codes.
 */
#include "tools/shipped-tables/SaturationCompressionTable.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/ColorSpaceTransform.hpp"
#include "core/model/TransferFunction.hpp"
#include "tools/shipped-tables/GamutCompression.hpp"

namespace shipped_tables {

namespace {

constexpr int kSize = ResolveGamutLUT::size;
constexpr int kCells = kSize - 1;
// Rounds of the fit, and samples per cell edge that each round compares with the function.
constexpr int kFitRounds = 6;
constexpr int kFitSamples = 2;
constexpr double kMaxCode = 65535.0;

const Mat3 kToRec709 = ColorEngine::rec709.inverse() * ColorEngine::davinci;

// A NaN fails the comparison and so becomes 0.
double clamp01(double v) { return v > 0.0 ? std::min(v, 1.0) : 0.0; }

// Index of a point's first channel, red varying fastest: one step in r moves 3 values, one step in
// g moves 65 x 3 = 195.
std::size_t offset(int r, int g, int b) { return (std::size_t(b * kSize + g) * kSize + std::size_t(r)) * 3; }

using Grid = std::vector<double>;

// The function at every grid point.
Grid pointValues()
{
    Grid grid(ResolveGamutLUT::valueCount);
    for (int b = 0; b < kSize; ++b)
        for (int g = 0; g < kSize; ++g)
            for (int r = 0; r < kSize; ++r) {
                const RGB v = displayCode(RGB{double(r), double(g), double(b)} / double(kCells));
                for (size_t c = 0; c < 3; ++c)
                    grid[offset(r, g, b) + c] = v[c];
            }
    return grid;
}

// One round of residual correction: each grid point moves by the weighted mean of the errors
// of interpolation at the samples of the cells around it.
void correct(Grid& grid)
{
    // Corrections are gathered apart from the grid, so every sample of a round is measured against
    // the same unchanged values, whatever the cell order.
    Grid shift(grid.size(), 0.0);
    std::vector<double> weight(grid.size() / 3, 0.0);
    for (int ib = 0; ib < kCells; ++ib)
        for (int ig = 0; ig < kCells; ++ig)
            for (int ir = 0; ir < kCells; ++ir)
                for (int s = 0; s < kFitSamples * kFitSamples * kFitSamples; ++s) {
                    // The digits of s in base kFitSamples pick the sample, at 0.25 or 0.75 along
                    // each edge: s = 5 gives dr = 0.75, dg = 0.25, db = 0.75.
                    const double dr = (s % kFitSamples + 0.5) / kFitSamples;
                    const double dg = (s / kFitSamples % kFitSamples + 0.5) / kFitSamples;
                    const double db = (s / (kFitSamples * kFitSamples) + 0.5) / kFitSamples;
                    const auto t = ResolveGamutLUT::detail::tetrahedron(dr, dg, db);
                    std::size_t at[4];
                    RGB interpolated;
                    for (size_t k = 0; k < 4; ++k) {
                        const auto& [r, g, b] = t.corners[k];
                        at[k] = offset(ir + r, ig + g, ib + b);
                        interpolated += t.weights[k] * RGB{grid[at[k]], grid[at[k] + 1], grid[at[k] + 2]};
                    }
                    const RGB error = displayCode(RGB{ir + dr, ig + dg, ib + db} / double(kCells)) - interpolated;
                    for (size_t k = 0; k < 4; ++k) {
                        // There is one weight per grid point but three values, hence the division
                        // by 3.
                        weight[at[k] / 3] += t.weights[k];
                        for (size_t c = 0; c < 3; ++c)
                            shift[at[k] + c] += t.weights[k] * error[c];
                    }
                }
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (weight[i / 3] > 0.0)
            grid[i] = clamp01(grid[i] + shift[i] / weight[i / 3]);
}

} // namespace

RGB displayCode(const RGB& davinciCode)
{
    // Static because finding the limits searches the source cube's faces, too costly to repeat for
    // each colour.
    static const GamutCompression compression = GamutCompression::between(kToRec709);
    const TransferFunction& intermediate = transfer::function(Transfer::intermediate);
    RGB toned;
    for (size_t c = 0; c < 3; ++c)
        toned[c] = ColorSpaceTransform::davinciToneMap(intermediate.decode(clamp01(davinciCode[c])));
    const RGB v = compression.apply(kToRec709 * toned);
    using ResolveGamutLUT::oetf;
    return {oetf(clamp01(v.x)), oetf(clamp01(v.y)), oetf(clamp01(v.z))};
}

ResolveGamutLUT::Table saturationCompressionValues()
{
    Grid grid = pointValues();
    // Kept because the rounds overwrite the grid in place, and they move the end corners too.
    const Grid exact = grid;
    for (int round = 0; round < kFitRounds; ++round)
        correct(grid);
    // Black and white stay exact.
    for (const std::size_t at : {offset(0, 0, 0), offset(kCells, kCells, kCells)})
        std::copy_n(exact.begin() + std::ptrdiff_t(at), 3, grid.begin() + std::ptrdiff_t(at));
    return ResolveGamutLUT::Table(grid.begin(), grid.end());
}

std::string saturationCompressionBytes()
{
    const ResolveGamutLUT::Table values = saturationCompressionValues();
    std::string bytes;
    bytes.reserve(ResolveGamutLUT::byteCount);
    for (const float v : values) {
        // Rounds to the nearest code: 0.5 gives 32767.5, which becomes 32768 and is stored as
        // bytes 0x00, 0x80.
        const auto code = std::uint16_t(std::lround(clamp01(v) * kMaxCode));
        bytes.push_back(char(code & 0xff));
        bytes.push_back(char(code >> 8));
    }
    return bytes;
}

} // namespace shipped_tables
