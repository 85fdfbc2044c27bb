/*
 * Converts between the stored balance and what the panel shows: field numbers, ball position and
 * swatch colour. The functions keep no state; committed() undoes the scaling of displayed().
 */
#include "app/controls/BalanceMaths.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/TransferFormulas.hpp"
#include "platform/ui/NumberText.hpp"

namespace balance_maths {

namespace {

constexpr double kLinearMidGray = 0.21404114048223255; // sRGB 0.5 decoded
constexpr double kZeroBelow = 0.005;

double encoded(double linear)
{
    // NaN is caught first because clamp() would pass it through.
    const double c = std::isnan(linear) ? 0.0 : std::clamp(linear, 0.0, 1.0);
    return ColorEngine::encodeSRGB(c);
}

} // namespace

double displayed(const AdvancedWhiteBalance& value, int tag)
{
    switch (tag) {
    case 0: return value.master;
    case 1: return value.red * value.intensity;
    case 2: return value.green * value.intensity;
    default: return value.blue * value.intensity;
    }
}

std::string fieldText(double v) { return platform::ui::formatFixed(std::abs(v) < kZeroBelow ? 0.0 : v, 2); }

AdvancedWhiteBalance committed(AdvancedWhiteBalance value, int tag, std::string text)
{
    const double v = platform::ui::parseNumber(text).value_or(0.0);
    // Typing 0.6 at intensity 1.2 stores 0.5. At intensity 0 the divisor is 0.05, so it stores 12.
    const double gain = v / std::max(value.intensity, kLeastIntensity);
    if (tag == 0)
        value.master = v;
    else if (tag == 1)
        value.red = gain;
    else if (tag == 2)
        value.green = gain;
    else
        value.blue = gain;
    return value;
}

Wheel ball(const AdvancedWhiteBalance& value)
{
    const AdvancedWhiteBalance::WheelPosition p = value.wheel();
    const double r = std::hypot(p.x, p.y);
    // Shortens the vector without turning it: (3, 4) has length 5 and becomes (0.6, 0.8).
    const double scale = r > 1 ? 1 / r : 1.0;
    return {p.x * scale, p.y * scale, 0};
}

double roundedIntensity(double v) { return std::round(v * 100) / 100; }

std::array<double, 3> editedGray(const AdvancedWhiteBalance& value)
{
    Vec3 linear{kLinearMidGray, kLinearMidGray, kLinearMidGray};
    // Without a matrix the gray passes through unchanged. The product is taken in linear light, so
    // encoding comes afterwards.
    if (const std::optional<Mat3> m = value.matrix(ColorEngine::rec709, kRec709Luma))
        linear = *m * linear;
    return {encoded(linear.x), encoded(linear.y), encoded(linear.z)};
}

} // namespace balance_maths
