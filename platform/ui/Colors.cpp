/*
 * Builds the interface's colours from fractions, forcing each component into the range Qt accepts
 * before it makes a QColor; the named colours are fixed calls of the same functions.
 */
#include "platform/ui/Colors.hpp"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

// Infinity gives 0 as NaN does, not 1.
double unit(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

} // namespace

QColor calibratedWhite(double white, double alpha)
{
    return QColor::fromRgbF(unit(white), unit(white), unit(white), unit(alpha));
}

QColor calibratedRGB(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(unit(red), unit(green), unit(blue), unit(alpha));
}

// Hue wraps round while the other components are clamped: 1.25 becomes 0.25 and -0.25 becomes
// 0.75.
QColor calibratedHSB(double hue, double saturation, double brightness, double alpha)
{
    // Hue 1 is red again, as 0 is.
    double h = std::isfinite(hue) ? hue - std::floor(hue) : 0.0;
    return QColor::fromHsvF(float(h), float(unit(saturation)), float(unit(brightness)), float(unit(alpha)));
}

QColor labelColor() { return calibratedWhite(1.0, 0.85); }

QColor secondaryLabelColor() { return calibratedWhite(1.0, 0.55); }

QColor tertiaryLabelColor() { return calibratedWhite(1.0, 0.26); }

QColor accentColor() { return calibratedRGB(0.49, 0.78, 0.70); }

QColor panelBackground() { return calibratedWhite(0.075); }

} // namespace platform::ui
