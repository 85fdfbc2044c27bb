/*
 * Computes scope layouts from a view's size alone, without any stored state. Fixed margins are
 * taken off the bounds to get the graticule areas, which traceBoxes splits into bands, while
 * panelPixelSize repeats the same arithmetic in pixels. Levels are fractions of the scale from 0
 * to 1, so they fit an area of any height or width.
 */
#include "app/preview/ScopeGeometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace scope {

namespace {

// Each loss is the sum of two opposite margins: 40 is 31 left and 9 right, 37 is 13 below and 24
// above, 34 is 22 below and 12 above. Change a margin and its loss together.
constexpr double kAreaLeft = 31;
constexpr double kAreaWidthLoss = 40;
constexpr double kWaveformBottom = 13;
constexpr double kWaveformHeightLoss = 37;
constexpr double kHistogramBottom = 22;
constexpr double kHistogramHeightLoss = 34;
constexpr double kBoxGap = 8;
constexpr double kVectorMargin = 24;
constexpr double kTargetLevel = 0.75;
constexpr double kTenBitTop = 1023;

// Measures the bottom margin up from the lower edge because y grows downwards. A 400 x 300 view
// with the waveform margins gives left 31, top 300 - 13 - 263 = 24, width 360 and height 263.
QRectF areaOf(const QSizeF& bounds, double bottom, double heightLoss)
{
    const double width = bounds.width() - kAreaWidthLoss;
    const double height = bounds.height() - heightLoss;
    if (!(width > 0 && height > 0))
        return {};
    return {kAreaLeft, bounds.height() - bottom - height, width, height};
}

std::vector<Level> tenBitLevels()
{
    std::vector<Level> levels;
    // Steps of 128 would end at 1024, which is no 10-bit code, so the loop stops at 896 and the
    // top level is added as 1023.
    for (int code = 0; code <= 896; code += 128)
        levels.push_back({code / kTenBitTop, QString::number(code)});
    levels.push_back({1, "1023"});
    return levels;
}

int peakOf(const std::vector<int>& bins)
{
    int peak = 0;
    // Adding 2 to the index rather than subtracting it from the unsigned size avoids a wrap on
    // short lists. Fewer than five bins give 0.
    for (std::size_t i = 2; i + 2 < bins.size(); ++i)
        peak = std::max(peak, bins[i]);
    return peak;
}

} // namespace

QRectF waveformArea(const QSizeF& bounds) { return areaOf(bounds, kWaveformBottom, kWaveformHeightLoss); }

QRectF histogramArea(const QSizeF& bounds) { return areaOf(bounds, kHistogramBottom, kHistogramHeightLoss); }

std::vector<QRectF> traceBoxes(preview::VideoScope mode, const QRectF& area)
{
    if (mode != preview::VideoScope::parade)
        return {area};
    // Three boxes and two gaps fill the area exactly: a width of 376 gives boxes of 120 at offsets
    // 0, 128 and 256.
    const double width = (area.width() - 2 * kBoxGap) / 3;
    std::vector<QRectF> boxes;
    for (int i = 0; i < 3; ++i)
        boxes.emplace_back(area.left() + i * (width + kBoxGap), area.top(), width, area.height());
    return boxes;
}

std::vector<Level> waveformLevels(bool tenBit)
{
    if (tenBit)
        return tenBitLevels();
    std::vector<Level> levels;
    for (int value = 0; value <= 100; value += 10)
        levels.push_back({value / 100.0, value % 20 == 0 ? QString::number(value) : QString()});
    return levels;
}

std::vector<Level> histogramLevels(bool tenBit)
{
    if (tenBit)
        return tenBitLevels();
    std::vector<Level> levels;
    for (int value = 0; value <= 100; value += 20)
        levels.push_back({value / 100.0, QString::number(value)});
    return levels;
}

std::optional<QRectF> vectorSquare(const QSizeF& bounds)
{
    // The margin is shared by both sides, 12 each. A 400 x 300 view gets a square of 276 centred
    // at (200, 150).
    const double side = std::min(bounds.width(), bounds.height()) - kVectorMargin;
    if (!(side > 0))
        return std::nullopt;
    QRectF square(0, 0, side, side);
    square.moveCenter(QPointF(bounds.width() / 2, bounds.height() / 2));
    return square;
}

// The limits take over below a radius of about 178 and above about 356; a radius of 200 gives 9.
double targetSide(double radius) { return std::clamp(0.045 * radius, 8.0, 16.0); }

std::vector<VectorTarget> vectorTargets(const QRectF& square, bool zoom)
{
    struct Bar {
        const char* label;
        std::array<double, 3> rgb;
    };
    static constexpr std::array<Bar, 6> bars{{{"R", {1, 0, 0}},
                                              {"MG", {1, 0, 1}},
                                              {"B", {0, 0, 1}},
                                              {"CY", {0, 1, 1}},
                                              {"G", {0, 1, 0}},
                                              {"YL", {1, 1, 0}}}};
    const double factor = zoom ? 2 : 1;
    const double radius = square.width() / 2;
    const QPointF centre = square.center();
    std::vector<VectorTarget> targets;
    for (const Bar& bar : bars) {
        const auto [r, g, b] = bar.rgb;
        // Rec. 709 colour differences, where a chroma of 0.5 reaches the square's edge. Red in a
        // square of 276 lands at dx -23.7 and dy 103.5, a distance of 106. That is within 138 - 8
        // = 130, so it is kept.
        const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
        const double dx = square.width() * factor * (b - y) / 1.8556 * kTargetLevel;
        const double dy = square.height() * factor * (r - y) / 1.5748 * kTargetLevel;
        if (std::hypot(dx, dy) > radius - targetSide(radius))
            continue;
        // Chroma grows upwards on the screen.
        targets.push_back({bar.label, centre + QPointF(dx, -dy), std::atan2(-dy, dx) * 180 / M_PI});
    }
    return targets;
}

QSize panelPixelSize(preview::VideoScope mode, const QSizeF& bounds, double scale)
{
    const int bands = mode == preview::VideoScope::parade ? 3 : 1;
    // The parade gives up two gaps before dividing: 400 points at scale 2 become 344 / 3 * 2,
    // rounded to 229 pixels. Views smaller than the margins go negative here and are raised to 0
    // below.
    const double width = std::round(scale * (bounds.width() - kAreaWidthLoss - (bands - 1) * kBoxGap) / bands);
    const double height = std::round(scale * (bounds.height() - kWaveformHeightLoss));
    return {int(std::max(width, 0.0)), int(std::max(height, 0.0))};
}

QString signalText(preview::VideoScope mode, const std::optional<preview::ScopeTrace>& trace)
{
    if (!trace || trace->highBin < 0)
        return "No Signal";
    // Vectorscope levels hold chroma, so a range in percent would not describe brightness.
    if (mode == preview::VideoScope::vectorscope)
        return "Active Chroma Signal";
    return QString::number(trace->minimum()) + " a " + QString::number(trace->maximum()) + " percent";
}

QString scopeLabel(preview::VideoScope mode)
{
    if (mode == preview::VideoScope::waveform)
        return "Luma Waveform";
    return QString::fromStdString(preview::title(mode));
}

int histogramPeak(const preview::CurveHistogram& histogram)
{
    int peak = peakOf(histogram.luma);
    for (const std::vector<int>& bins : histogram.bins)
        peak = std::max(peak, peakOf(bins));
    return peak;
}

} // namespace scope
