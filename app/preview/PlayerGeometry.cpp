/*
 * Computes the player's layout as a chain of rectangles: the area above the scrubber, the image
 * fitted into it, that fit magnified by the zoom, and the legend over whatever part stays visible.
 * A second pair of functions converts between zoom and per cent of source pixels, and the rest
 * size safe frames and legend rows. No state is kept, so callers pass each result on to the next
 * step.
 */
#include "app/preview/PlayerGeometry.hpp"

#include <algorithm>
#include <charconv>

namespace player {

namespace {

constexpr double kActionSafe = 0.9;
constexpr double kTitleSafe = 0.8;
constexpr double kLegendShare = 0.1;
constexpr double kLegendFontShare = 0.2;
constexpr double kLegendFontMinimum = 8;
constexpr double kLegendFontMaximum = 11;
constexpr double kPaleLuma = 0.45;

bool knownWidth(const std::optional<QSizeF>& source) { return source && source->width() > 0; }

QRectF safeFrame(const QRectF& bounds, double share)
{
    // A share of 0.9 on a width of 1000 insets each side by 50 + 0.5, leaving 899.
    const double a = 1 - share;
    const double dx = bounds.width() * a / 2 + 0.5;
    const double dy = bounds.height() * a / 2 + 0.5;
    return bounds.adjusted(dx, dy, -dx, -dy);
}

} // namespace

QRectF pictureArea(const QSizeF& bounds)
{
    return {0, 0, bounds.width(), std::max(bounds.height() - barHeight - barGap, 0.0)};
}

QRectF scrubberRect(const QSizeF& bounds) { return {0, bounds.height() - barHeight, bounds.width(), barHeight}; }

QRectF fitRect(const QRectF& bounds, const QSizeF& image)
{
    // Written as a negated test so that NaN sizes also return the bounds instead of reaching the
    // divisions.
    if (!(image.width() > 0 && image.height() > 0 && bounds.width() > 0 && bounds.height() > 0))
        return bounds;
    const double s = std::min(bounds.height() / image.height(), bounds.width() / image.width());
    QRectF fitted(0, 0, image.width() * s, image.height() * s);
    fitted.moveCenter(bounds.center());
    return fitted;
}

QRectF pictureRect(const QRectF& fit, double zoom)
{
    QRectF picture(0, 0, fit.width() * zoom, fit.height() * zoom);
    picture.moveCenter(fit.center());
    return picture;
}

QRectF legendRect(const QRectF& picture, const QRectF& viewport)
{
    const QRectF visible = picture.intersected(viewport);
    if (visible.isEmpty())
        return {};
    // A visible width of 500 gives 72, 1000 gives 100 and 2000 gives 120. The minimum holds even
    // where less than 72 is visible, so the column may then reach past the picture.
    const double width = std::min(std::max(visible.width() * kLegendShare, legendMinimumWidth), legendMaximumWidth);
    return {visible.left(), visible.top(), width, visible.height()};
}

std::optional<double> percent(double fitWidth, double zoom, const std::optional<QSizeF>& source, double scale)
{
    if (!knownWidth(source))
        return std::nullopt;
    // A fit 960 wide at zoom 1 and scale 2 covers 1920 pixels, 50 % of a 3840 source.
    return scale * (fitWidth * zoom) / source->width() * 100;
}

std::optional<double> zoomForPercent(double percent, double fitWidth, const std::optional<QSizeF>& source, double scale)
{
    if (!knownWidth(source) || !(fitWidth > 0))
        return std::nullopt;
    // The inverse of percent: 100 % of a 3840 source at scale 2 and fit 960 gives zoom 2.
    return percent / 100 * source->width() / scale / fitWidth;
}

QString zoomTitle(double zoom, const std::optional<double>& percent)
{
    if (zoom == 1)
        return "Fit";
    // As printf's "%.0f": the exact value rounded, halves to even.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, percent.value_or(zoom * 100), std::chars_format::fixed, 0);
    return QString::fromLatin1(text, int(end.ptr - text)) + "%";
}

std::array<QRectF, 2> safeZoneRects(const QRectF& bounds)
{
    return {safeFrame(bounds, kActionSafe), safeFrame(bounds, kTitleSafe)};
}

LegendRows legendRows(double height, int count)
{
    if (count <= 0)
        return {};
    const double row = height / count;
    // Rows 30, 50 and 80 high get font sizes 8, 10 and 11.
    return {row, std::min(std::max(row * kLegendFontShare, kLegendFontMinimum), kLegendFontMaximum)};
}

QRectF legendRow(const QRectF& bounds, int count, int index)
{
    const double h = legendRows(bounds.height(), count).rowHeight;
    return {bounds.left(), bounds.top() + h * index, bounds.width(), h};
}

bool legendTextIsBlack(const QColor& row)
{
    const QColor srgb = row.toRgb();
    // Weighs the encoded components directly: pure green gives 0.7152 and black text, pure red
    // 0.2126 and white.
    return 0.2126 * srgb.redF() + 0.7152 * srgb.greenF() + 0.0722 * srgb.blueF() > kPaleLuma;
}

} // namespace player
