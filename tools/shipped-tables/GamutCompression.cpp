#include "tools/shipped-tables/GamutCompression.hpp"

#include <algorithm>
#include <cmath>

namespace shipped_tables {

namespace {

// Distances below this stay: colours whose smallest channel is at least a fifth of the largest.
constexpr double kThreshold = 0.8;
// The knee of the compression curve (the ACES reference uses the same).
constexpr double kPower = 1.2;
// The limit lies this much beyond the farthest source colour, so that even that colour stays
// strictly inside the target instead of touching its boundary. From DaVinci Wide Gamut into
// Rec.709 the farthest distances are 1.7766, 1.3340 and 1.3452 (red, green, blue), which gives
// limits of 1.8122, 1.3607 and 1.3721.
constexpr double kLimitMargin = 1.02;
// Steps per edge of the source cube's faces searched for the farthest colour.
constexpr int kFaceSteps = 512;

double largest(const RGB& v) { return std::max({v.x, v.y, v.z}); }

} // namespace

std::array<double, 3> farthestDistances(const Mat3& toTarget)
{
    // Distances do not change with scale, so the faces of the unit cube hold every direction.
    std::array<double, 3> farthest{};
    for (int face = 0; face < 3; ++face)
        for (int i = 0; i <= kFaceSteps; ++i)
            for (int j = 0; j <= kFaceSteps; ++j) {
                RGB source;
                source[size_t(face)] = 1.0;
                source[size_t((face + 1) % 3)] = double(i) / kFaceSteps;
                source[size_t((face + 2) % 3)] = double(j) / kFaceSteps;
                const RGB v = toTarget * source;
                const double a = largest(v);
                for (size_t c = 0; c < 3; ++c)
                    farthest[c] = std::max(farthest[c], (a - v[c]) / a);
            }
    return farthest;
}

GamutCompression GamutCompression::between(const Mat3& toTarget)
{
    GamutCompression g;
    const std::array<double, 3> farthest = farthestDistances(toTarget);
    for (size_t c = 0; c < 3; ++c) {
        g.threshold[c] = kThreshold;
        g.limit[c] = std::max(farthest[c], 1.0) * kLimitMargin;
    }
    g.power = kPower;
    return g;
}

double GamutCompression::distance(double d, int channel) const
{
    const double t = threshold[size_t(channel)];
    const double l = limit[size_t(channel)];
    if (d < t)
        return d;
    // The scale that makes the limit land on distance 1.
    const double s = (l - t) / std::pow(std::pow((1.0 - t) / (l - t), -power) - 1.0, 1.0 / power);
    const double n = (d - t) / s;
    return t + s * n / std::pow(1.0 + std::pow(n, power), 1.0 / power);
}

RGB GamutCompression::apply(const RGB& rgb) const
{
    const double a = largest(rgb);
    if (!(a > 0.0))
        return {0.0, 0.0, 0.0};
    RGB out;
    for (size_t c = 0; c < 3; ++c)
        out[c] = a - distance((a - rgb[c]) / a, int(c)) * a;
    return out;
}

} // namespace shipped_tables
