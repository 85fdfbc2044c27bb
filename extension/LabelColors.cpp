/*
 * Derives dimmer text colours by replacing the alpha of the palette's window text colour, so they
 * follow whatever theme the palette of the calling widget carries.
 */
#include "extension/LabelColors.hpp"

namespace extension {
namespace {

constexpr double kSecondaryAlpha = 0.5;
constexpr double kTertiaryAlpha = 0.26;

QColor faded(const QPalette& palette, double alpha)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QColor secondaryLabelColor(const QPalette& palette) { return faded(palette, kSecondaryAlpha); }

QColor tertiaryLabelColor(const QPalette& palette) { return faded(palette, kTertiaryAlpha); }

} // namespace extension
