#pragma once
// Conversions between CIE xy, CIE 1960 uv and XYZ with Y = 1, shared by both white-balance models.

#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/Vec3.hpp"

namespace ColorEngine {

// A CIE 1960 chromaticity.
struct UV {
    double u = 0.0;
    double v = 0.0;
    friend constexpr bool operator==(const UV&, const UV&) = default;
};

constexpr UV uv(Chromaticity c)
{
    const double d = -2.0 * c.x + 12.0 * c.y + 3.0;
    return {4.0 * c.x / d, 6.0 * c.y / d};
}

constexpr Chromaticity xy(UV c)
{
    const double d = 2.0 * c.u - 8.0 * c.v + 4.0;
    return {3.0 * c.u / d, 2.0 * c.v / d};
}

constexpr Vec3 xyz(Chromaticity c) { return {c.x / c.y, 1.0, (1.0 - c.x - c.y) / c.y}; }

} // namespace ColorEngine
