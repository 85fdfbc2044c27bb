/*
 * Builds the shadow and highlight curve tables by widening nine given samples per strength into
 * 65. On the first request for a table, buildTable passes each knot row through interpolate, which
 * takes its slopes from hermiteSlopes, and the result is kept for later calls. Strength 0 has no
 * knot row, and its curve stays zero.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/model/LocalContrastSettings.hpp"

namespace {

// The spacing must divide curveSamples - 1 evenly: 64 / 8 + 1 gives 9 knots, the last one exactly
// on sample 64.
constexpr int kKnotSpacing = 8;
constexpr int kKnotCount = (LocalContrastSettings::curveSamples - 1) / kKnotSpacing + 1;
using Knots = std::array<double, kKnotCount>;
// The given samples at i = 0, 8, ..., 64 for the strengths other than 0, in strength order.
using KnotRows = std::array<Knots, LocalContrastSettings::strengths.size() - 1>;

// Row 3 belongs to strength 25, not 0, because the zero strength is left out here; buildTable
// depends on that.
constexpr KnotRows kShadowKnots{{
    {0.0000, -0.0891, -0.1342, -0.1491, -0.1414, -0.1179, -0.0834, -0.0426, -0.0088},
    {0.0000, -0.0546, -0.0745, -0.0776, -0.0701, -0.0561, -0.0384, -0.0190, -0.0037},
    {0.0000, -0.0300, -0.0391, -0.0395, -0.0349, -0.0276, -0.0186, -0.0090, -0.0017},
    {0.0000, 0.0329, 0.0395, 0.0379, 0.0325, 0.0249, 0.0166, 0.0078, 0.0005},
    {0.0000, 0.0705, 0.0808, 0.0760, 0.0640, 0.0483, 0.0316, 0.0151, 0.0005},
    {0.0000, 0.1112, 0.1226, 0.1128, 0.0935, 0.0698, 0.0453, 0.0214, 0.0005},
    {0.0000, 0.1537, 0.1641, 0.1480, 0.1211, 0.0896, 0.0578, 0.0270, 0.0005},
}};

constexpr KnotRows kHighlightKnots{{
    {0.0000, -0.0058, -0.0204, -0.0443, -0.0771, -0.1182, -0.1668, -0.2220, -0.2800},
    {0.0000, -0.0039, -0.0129, -0.0275, -0.0469, -0.0708, -0.0985, -0.1295, -0.1606},
    {0.0000, -0.0025, -0.0076, -0.0156, -0.0259, -0.0388, -0.0535, -0.0694, -0.0852},
    {0.0000, 0.0014, 0.0077, 0.0176, 0.0300, 0.0447, 0.0610, 0.0771, 0.1081},
    {0.0000, 0.0042, 0.0181, 0.0394, 0.0662, 0.0964, 0.1284, 0.1764, 0.2249},
    {0.0000, 0.0077, 0.0311, 0.0654, 0.1077, 0.1531, 0.1995, 0.2791, 0.3531},
    {0.0000, 0.0121, 0.0463, 0.0952, 0.1528, 0.2124, 0.2963, 0.3848, 0.4826},
}};

// The index of strength 0, whose curve is all zeros.
constexpr size_t kZeroRow = 3;

// Knot slopes of the monotone piecewise-cubic Hermite interpolant (Fritsch-Carlson): smooth, and it
// never overshoots the given samples, so a curve keeps its sign and its extremes.
Knots hermiteSlopes(const Knots& y)
{
    Knots delta{};
    for (int k = 0; k + 1 < kKnotCount; ++k)
        delta[size_t(k)] = y[size_t(k + 1)] - y[size_t(k)];
    Knots slope{};
    for (int k = 1; k + 1 < kKnotCount; ++k) {
        const double a = delta[size_t(k - 1)];
        const double b = delta[size_t(k)];
        // The harmonic mean of the neighbouring differences leans towards the smaller one, which
        // prevents overshoot. Differences of -0.0891 and -0.0451 give about -0.0599. Where the
        // sign turns, or one side is flat, the slope is 0, so the extreme stays on the knot.
        slope[size_t(k)] = a * b > 0 ? 2.0 * a * b / (a + b) : 0.0;
    }
    // One-sided three-point ends, limited as the interior ones are.
    const auto end = [](double near, double far) {
        const double s = (3.0 * near - far) / 2.0;
        if (s * near <= 0)
            return 0.0;
        // The limit only matters when the two differences have opposite signs and the far one is
        // more than three times the near one.
        return (near * far <= 0 && std::abs(s) > std::abs(3.0 * near)) ? 3.0 * near : s;
    };
    slope[0] = end(delta[0], delta[1]);
    slope[size_t(kKnotCount - 1)] = end(delta[size_t(kKnotCount - 2)], delta[size_t(kKnotCount - 3)]);
    return slope;
}

LocalContrastSettings::Curve interpolate(const Knots& y)
{
    const Knots slope = hermiteSlopes(y);
    LocalContrastSettings::Curve curve{};
    for (int i = 0; i < LocalContrastSettings::curveSamples; ++i) {
        // Sample 64 would start an interval of its own, so it is held in the last one: k = 7 and t
        // = (64 - 56) / 8 = 1.
        const int k = std::min(i / kKnotSpacing, kKnotCount - 2);
        const double t = double(i - k * kKnotSpacing) / kKnotSpacing;
        const double t2 = t * t;
        const double t3 = t2 * t;
        const double h00 = 2 * t3 - 3 * t2 + 1;
        const double h10 = t3 - 2 * t2 + t;
        const double h01 = -2 * t3 + 3 * t2;
        const double h11 = t3 - t2;
        // Slopes are per knot interval, which is also the unit of t.
        const double value =
            h00 * y[size_t(k)] + h10 * slope[size_t(k)] + h01 * y[size_t(k + 1)] + h11 * slope[size_t(k + 1)];
        curve[size_t(i)] = float(value);
    }
    // The given samples exactly.
    for (int k = 0; k < kKnotCount; ++k)
        curve[size_t(k * kKnotSpacing)] = float(y[size_t(k)]);
    return curve;
}

LocalContrastSettings::Table buildTable(const KnotRows& knots)
{
    LocalContrastSettings::Table table{};
    size_t row = 0;
    // The row counter advances only for strengths that have knots, so table[2] takes row 2 and
    // table[4] takes row 3.
    for (size_t s = 0; s < table.size(); ++s)
        if (s != kZeroRow)
            table[s] = interpolate(knots[row++]);
    return table;
}

} // namespace

const LocalContrastSettings::Table& LocalContrastSettings::shadowTable()
{
    // Built once, on first use; callers share the returned reference, which stays valid until the
    // program exits.
    static const Table table = buildTable(kShadowKnots);
    return table;
}

const LocalContrastSettings::Table& LocalContrastSettings::highlightTable()
{
    static const Table table = buildTable(kHighlightKnots);
    return table;
}
