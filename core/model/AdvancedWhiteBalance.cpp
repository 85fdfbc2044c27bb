/*
 * Turns channel offsets in stops into diagonal gains and maps them to and from a two-axis wheel.
 * setWheel writes offsets that sum to zero and wheel subtracts the mean, so a wheel point survives
 * the round trip, but a shift common to all channels is lost once the wheel is written back.
 */
#include "core/model/AdvancedWhiteBalance.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/JsonFields.hpp"

namespace {

constexpr double kSqrt3 = 1.7320508;
constexpr double kHalfSqrt3 = 0.8660254;
constexpr double kMinLuminance = 1e-6;

} // namespace

AdvancedWhiteBalance::WheelPosition AdvancedWhiteBalance::wheel() const
{
    const double mean = (red + green + blue) / 3.0;
    // Green and blue sit at plus and minus half the root of 3 times y, so their difference is y
    // times that root: y = 1 gives 0.866 and -0.866, and 1.732 / 1.732 is 1 again.
    return {red - mean, ((green - mean) - (blue - mean)) / kSqrt3};
}

void AdvancedWhiteBalance::setWheel(double x, double y)
{
    red = x;
    green = -x / 2.0 + kHalfSqrt3 * y;
    blue = -x / 2.0 - kHalfSqrt3 * y;
}

std::optional<Mat3> AdvancedWhiteBalance::matrix(const Mat3& /*rgbToXYZ*/, const Vec3& luminance) const
{
    if (isNeutral())
        return std::nullopt;
    const Vec3 gains{std::exp2(intensity * red), std::exp2(intensity * green), std::exp2(intensity * blue)};
    // With weights that sum to 1, offsets of 1 in every channel give gains of 2, a sum of 2 and a
    // scale of 0.5: no change. The floor prevents division by zero.
    const double scale = std::exp2(master) / std::max(dot(luminance, gains), kMinLuminance);
    return Mat3::diagonal(gains * scale);
}

bool AdvancedWhiteBalance::valid() const
{
    for (const double v : {red, green, blue, master, intensity})
        if (!std::isfinite(v))
            return false;
    return true;
}

namespace {

// The stored fields, in the order they are read.
constexpr auto kAdvancedWhiteBalanceFields = std::tuple{
    json::required("red", &AdvancedWhiteBalance::red),
    json::required("green", &AdvancedWhiteBalance::green),
    json::required("blue", &AdvancedWhiteBalance::blue),
    json::required("master", &AdvancedWhiteBalance::master),
    json::required("intensity", &AdvancedWhiteBalance::intensity),
};

} // namespace

json::Value json::Coding<AdvancedWhiteBalance>::encode(const AdvancedWhiteBalance& b)
{
    return encodeFields(b, kAdvancedWhiteBalanceFields);
}

AdvancedWhiteBalance json::Coding<AdvancedWhiteBalance>::decode(const Value& value)
{
    return decodeFields<AdvancedWhiteBalance>(value, kAdvancedWhiteBalanceFields);
}
