#pragma once
// The built-in gamut matrices and the fixed colour-science constants beside them. Every matrix
// maps linear RGB to CIE XYZ with the D65 white; all are computed at compile time.

#include <array>
#include <span>
#include <stdexcept>

#include "core/model/Mat3.hpp"
#include "core/model/Vec3.hpp"

namespace ColorEngine {

// A CIE xy chromaticity.
struct Chromaticity {
    double x = 0.0;
    double y = 0.0;
    friend constexpr bool operator==(const Chromaticity&, const Chromaticity&) = default;
};

// The XYZ of D65 at Y = 1, the white every matrix maps RGB (1, 1, 1) to.
inline constexpr Vec3 kD65WhiteXYZ{0.9504559270516716, 1.0, 1.0890577507598784};

// RGB-to-XYZ matrix from the chromaticities of red, green and blue (further pairs are ignored),
// scaled so that RGB (1, 1, 1) gives the D65 white. Fewer than three pairs throws.
constexpr Mat3 matrix(std::span<const Chromaticity> primaries)
{
    if (primaries.size() < 3)
        throw std::invalid_argument("A gamut matrix needs the chromaticities of three primaries.");
    const auto column = [](Chromaticity p) { return Vec3{p.x / p.y, 1.0, (1.0 - p.x - p.y) / p.y}; };
    const Mat3 p = Mat3::columns(column(primaries[0]), column(primaries[1]), column(primaries[2]));
    const Vec3 s = p.inverse() * kD65WhiteXYZ;
    return p * Mat3::diagonal(s);
}

namespace primaries {
inline constexpr std::array<Chromaticity, 3> rec709{{{0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}}};
inline constexpr std::array<Chromaticity, 3> rec2020{{{0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046}}};
inline constexpr std::array<Chromaticity, 3> davinci{{{0.8, 0.313}, {0.1682, 0.9877}, {0.079, -0.1155}}};
inline constexpr std::array<Chromaticity, 3> sony{{{0.766, 0.275}, {0.225, 0.8}, {0.089, -0.087}}};
inline constexpr std::array<Chromaticity, 3> appleWide{{{0.725, 0.301}, {0.221, 0.814}, {0.068, -0.076}}};
} // namespace primaries

inline constexpr Mat3 rec709 = matrix(primaries::rec709);
inline constexpr Mat3 rec2020 = matrix(primaries::rec2020);
inline constexpr Mat3 davinci = matrix(primaries::davinci);
// S-Gamut3.Cine (the gamut case `sgamut3cine`, not `sony`).
inline constexpr Mat3 sony = matrix(primaries::sony);
inline constexpr Mat3 appleWide = matrix(primaries::appleWide);

inline constexpr Chromaticity d65{0.3127, 0.329};

// The Bradford cone-response matrix that white balance adapts through.
inline constexpr Mat3 bradford =
    Mat3::rows({0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296});

// Linear Rec.709 RGB to S-Gamut3.Cine RGB, and back.
inline constexpr Mat3 rec709ToSony = sony.inverse() * rec709;
inline constexpr Mat3 sonyTo709 = rec709.inverse() * sony;

} // namespace ColorEngine
