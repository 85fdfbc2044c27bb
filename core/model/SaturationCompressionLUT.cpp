/*
 * Turns a colour into a 3D table lookup. The table is read from the bundle on first use and kept
 * for the life of the program; each sample then finds the grid cell around the colour, picks one
 * of the cell's six tetrahedra and blends its four corners. When no table of the right length is
 * there, the colour comes back unchanged. The two Rec.709 curve functions stand apart from the
 * lookup.
 */
#include "core/model/SaturationCompressionLUT.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/ResourceTable.hpp"
#include "platform/paths/Paths.hpp"

namespace ResolveGamutLUT {

namespace {

// Highest cell origin, 63, so that the corner one step further stays at grid index 64. An input of
// 1.0 lands in cell 63 with fraction 1, not in a cell past the grid.
constexpr int kLastCell = size - 2;
constexpr float kMaxCode = 65535.0f;

// The comparison is false for NaN, which therefore becomes 0 and never reaches the conversion to
// int.
double clamp01(double v) { return v > 0 ? std::min(v, 1.0) : 0.0; }

} // namespace

std::optional<Table> load(const std::filesystem::path& file)
{
    const auto bytes = resource_table::readExact(file, byteCount);
    if (!bytes)
        return std::nullopt;
    Table table(valueCount);
    for (std::size_t i = 0; i < valueCount; ++i)
        table[i] = float(resource_table::littleEndian16(*bytes, 2 * i)) / kMaxCode;
    return table;
}

const std::optional<Table>& values()
{
    // The result is kept even when loading fails, so a missing file is not tried again until the
    // next start.
    static const std::optional<Table> table = [] { return load(platform::paths::resource(resourceName)); }();
    return table;
}

RGB sample(const RGB& rgb)
{
    const auto& table = values();
    return table ? sample(*table, rgb) : rgb;
}

RGB sample(const Table& table, const RGB& rgb)
{
    if (table.size() != valueCount)
        return rgb;
    const double last = size - 1;
    const Vec3 f{clamp01(rgb.x) * last, clamp01(rgb.y) * last, clamp01(rgb.z) * last};
    const int ir = std::min(int(f.x), kLastCell);
    const int ig = std::min(int(f.y), kLastCell);
    const int ib = std::min(int(f.z), kLastCell);
    const detail::Tetrahedron t = detail::tetrahedron(f.x - ir, f.y - ig, f.z - ib);
    Vec3 result;
    for (size_t k = 0; k < 4; ++k) {
        const auto& [r, g, b] = t.corners[k];
        // Blue is the slowest index and red the fastest: corner (1, 0, 0) starts 3 floats after
        // the cell's origin, corner (0, 1, 0) 195 floats after it.
        const std::size_t at = (std::size_t((ib + b) * size + (ig + g)) * size + std::size_t(ir + r)) * 3;
        result += t.weights[k] * Vec3{table[at], table[at + 1], table[at + 2]};
    }
    return result;
}

double oetf(double x) { return x < 0.018 ? 4.5 * x : 1.099 * std::pow(x, 0.45) - 0.099; }

// Splits at 0.081, which is 4.5 * 0.018, the value where oetf() leaves its linear part. Negative
// values take the linear part in both directions.
double inverseOETF(double x) { return x < 0.081 ? x / 4.5 : std::pow((x + 0.099) / 1.099, 1.0 / 0.45); }

namespace detail {

Tetrahedron tetrahedron(double dr, double dg, double db)
{
    // The path c000, p1, p2, c111 through the cell follows the fractions from largest to smallest.
    using Corner = std::array<int, 3>;
    Corner p1;
    Corner p2;
    double f1 = 0.0;
    double f2 = 0.0;
    double f3 = 0.0;
    if (dr > dg && dg > db)
        p1 = {1, 0, 0}, p2 = {1, 1, 0}, f1 = dr, f2 = dg, f3 = db;
    else if (dr > db && db >= dg)
        p1 = {1, 0, 0}, p2 = {1, 0, 1}, f1 = dr, f2 = db, f3 = dg;
    else if (db >= dr && dr > dg)
        p1 = {0, 0, 1}, p2 = {1, 0, 1}, f1 = db, f2 = dr, f3 = dg;
    else if (db > dg && dg >= dr)
        p1 = {0, 0, 1}, p2 = {0, 1, 1}, f1 = db, f2 = dg, f3 = dr;
    else if (dg >= db && db > dr)
        p1 = {0, 1, 0}, p2 = {0, 1, 1}, f1 = dg, f2 = db, f3 = dr;
    else
        p1 = {0, 1, 0}, p2 = {1, 1, 0}, f1 = dg, f2 = dr, f3 = db;
    // Each branch leaves f1 >= f2 >= f3, so no weight is negative and the four add up to 1.
    // Fractions 0.7, 0.2, 0.5 take the second branch and give weights 0.3, 0.2, 0.3, 0.2. With
    // equal fractions the corners between get weight 0, so the branch taken for a tie does not
    // change the result.
    return {{Corner{0, 0, 0}, p1, p2, Corner{1, 1, 1}}, {1.0 - f1, f1 - f2, f2 - f3, f3}};
}

} // namespace detail

} // namespace ResolveGamutLUT
