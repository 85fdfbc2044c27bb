#pragma once
// Distance-based gamut compression after the reference gamut compression published with ACES
// 1.3: each channel's distance from the achromatic axis (the largest channel) is compressed
// beyond a threshold so that the farthest colour the source gamut can hold lands just inside the
// destination gamut. Colours nearer the axis than the threshold are left exactly as they are.

#include <array>

#include "core/model/Mat3.hpp"
#include "core/model/Vec3.hpp"

namespace shipped_tables {

struct GamutCompression {
    // Per channel (red, green, blue: the cyan, magenta and yellow distances): distances below
    // the threshold stay; the limit is the distance that lands on the gamut boundary.
    std::array<double, 3> threshold{};
    std::array<double, 3> limit{};
    // The curve's knee: higher is harder (nearer a clip at the boundary).
    double power = 1.2;

    // The compression taking source-gamut RGB, through `toTarget`, into the target gamut.
    static GamutCompression between(const Mat3& toTarget);

    // Linear target-gamut RGB, compressed; the largest channel (the achromatic value) stays.
    RGB apply(const RGB& rgb) const;
    // One compressed distance.
    double distance(double d, int channel) const;
};

// The largest distance from the achromatic axis, per channel, of any colour of non-negative
// source RGB carried into the target by `toTarget`.
std::array<double, 3> farthestDistances(const Mat3& toTarget);

} // namespace shipped_tables
