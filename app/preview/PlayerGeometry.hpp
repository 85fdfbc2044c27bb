#pragma once
// Where the player puts its picture, overlays, scrubber and legend rows, as plain functions of the
// sizes involved (widget coordinates: y grows downwards). The views only apply what these return.

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <optional>

namespace player {

// The scrubber bar at the bottom and the gap above it.
inline constexpr double barHeight = 22;
inline constexpr double barGap = 6;
// The legend column: a tenth of the visible picture, within these bounds.
inline constexpr double legendMinimumWidth = 72;
inline constexpr double legendMaximumWidth = 120;
// Pixels per point assumed while a view has no window.
inline constexpr double windowlessScale = 2;

// The room above the scrubber bar; never of negative height.
QRectF pictureArea(const QSizeF& bounds);
QRectF scrubberRect(const QSizeF& bounds);
// The picture's rectangle at zoom 1: the image fitted into the bounds, centred; the bounds
// themselves without an image or room.
QRectF fitRect(const QRectF& bounds, const QSizeF& image);
// The fitted rectangle magnified around its centre.
QRectF pictureRect(const QRectF& fit, double zoom);
// The legend column along the left edge of the visible part of the picture; empty when none shows.
QRectF legendRect(const QRectF& picture, const QRectF& viewport);
// The shown size in per cent of the source's pixels; none without a known source width.
std::optional<double> percent(double fitWidth, double zoom, const std::optional<QSizeF>& source, double scale);
// The zoom that shows the source at `percent`; none when the source or the fitted width is unknown.
std::optional<double> zoomForPercent(double percent, double fitWidth, const std::optional<QSizeF>& source,
                                     double scale);
// The zoom menu's title: "Fit" at zoom 1, else the shown size in per cent.
QString zoomTitle(double zoom, const std::optional<double>& percent);

// The action-safe (90 %) and the title-safe (80 %) frames, on pixel centres.
std::array<QRectF, 2> safeZoneRects(const QRectF& bounds);

struct LegendRows {
    double rowHeight = 0;
    double fontSize = 0;
};
LegendRows legendRows(double height, int count);
// Row `index` (0 at the top) of `count` rows.
QRectF legendRow(const QRectF& bounds, int count, int index);
// Black text on pale rows, white on dark ones.
bool legendTextIsBlack(const QColor& row);

} // namespace player
