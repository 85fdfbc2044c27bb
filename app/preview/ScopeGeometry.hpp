#pragma once
// The layout of one scope view as plain functions of its size (widget coordinates: y grows
// downwards): the graticule areas and boxes, the scale levels, the vectorscope's square and targets,
// the panel's pixel size and the spoken value.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "app/preview/CurveHistogram.hpp"
#include "app/preview/ScopeTrace.hpp"

namespace scope {

// Pixels per point assumed while a view has no window.
inline constexpr double windowlessScale = 2;

struct Level {
    double fraction = 0;
    // Unlabelled levels have an empty label.
    QString label;
};

// The waveform and parade graticule, and the histogram's; empty when the view is too small.
QRectF waveformArea(const QSizeF& bounds);
QRectF histogramArea(const QSizeF& bounds);
// One box for the waveform, three side by side for the parade.
std::vector<QRectF> traceBoxes(preview::VideoScope mode, const QRectF& area);
// Levels of the waveform and parade scale: every 10 % (labelled at every 20 %) or the 10-bit codes.
std::vector<Level> waveformLevels(bool tenBit);
// Positions of the histogram scale, all labelled.
std::vector<Level> histogramLevels(bool tenBit);
// The vectorscope's square: the largest centred square 24 points inside; none when it has no side.
std::optional<QRectF> vectorSquare(const QSizeF& bounds);

struct VectorTarget {
    QString label;
    QPointF position;
    // The angle of the target seen from the centre, in degrees (screen orientation).
    double angle = 0;
};
// The 75 % colour-bar targets that lie inside the circle, in the order R, MG, B, CY, G, YL.
std::vector<VectorTarget> vectorTargets(const QRectF& square, bool zoom);
// Side of a target's box for a circle of radius `radius`.
double targetSide(double radius);

// The pixels of one waveform or parade band's graticule area at a backing scale.
QSize panelPixelSize(preview::VideoScope mode, const QSizeF& bounds, double scale);
// The scope's accessibility value for a trace, or "No Signal".
QString signalText(preview::VideoScope mode, const std::optional<preview::ScopeTrace>& trace);
// Its accessibility label.
QString scopeLabel(preview::VideoScope mode);

// The histogram's peak: the largest count of the luma and colour lists, leaving out the two lowest
// and the two highest bins of each.
int histogramPeak(const preview::CurveHistogram& histogram);

} // namespace scope
