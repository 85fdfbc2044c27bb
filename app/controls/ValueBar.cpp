/*
 * Paints a horizontal gradient chosen by the style, darkens it and puts a white marker at the
 * fraction. The setters store their value as given and ask for a repaint; markerRect brings the
 * fraction into range when it is drawn.
 */
#include "app/controls/ValueBar.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Colors.hpp"

namespace {

constexpr double kMarkerWidth = 3;
constexpr double kCornerRadius = 1;
// Seven hues divided by 6 in colors() run from 0 to 1, so both ends are the same red. Changing
// this number means changing that divisor too.
constexpr int kRainbowHues = 7;

} // namespace

using platform::ui::calibratedHSB;
using platform::ui::calibratedRGB;
using platform::ui::calibratedWhite;

ValueBar::ValueBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ValueBar::setStyle(Style style)
{
    m_style = style;
    update();
}

void ValueBar::setFraction(double fraction)
{
    m_fraction = fraction;
    update();
}

std::vector<QColor> ValueBar::colors(Style style)
{
    switch (style) {
    case Style::luminance: return {calibratedWhite(0.2), calibratedWhite(0.9)};
    case Style::rainbow: {
        std::vector<QColor> hues;
        for (int i = 0; i < kRainbowHues; ++i)
            hues.push_back(calibratedHSB(double(i) / 6.0, 0.8, 0.95));
        return hues;
    }
    case Style::temperature:
        return {calibratedRGB(0.25, 0.5, 1.0), calibratedWhite(0.75), calibratedRGB(1.0, 0.6, 0.2)};
    case Style::tint: return {calibratedRGB(0.3, 0.85, 0.4), calibratedWhite(0.75), calibratedRGB(0.9, 0.3, 0.85)};
    }
    // Reached only by a value outside the enum; paintEvent then adds no stops.
    return {};
}

QRectF ValueBar::markerRect(const QRectF& bounds, double fraction)
{
    // NaN is handled first because clamp would pass it through, every comparison with it being
    // false.
    const double f = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
    // The marker is centred on its place, then pushed back inside the bar. In a bar from 0 to 100,
    // a fraction of 0.5 gives x 48.5, while 1 gives 98.5, which is limited to 97.
    double x = bounds.left() + bounds.width() * f - kMarkerWidth / 2;
    x = std::max(x, bounds.left());
    x = std::min(x, bounds.right() - kMarkerWidth);
    return QRectF(x, bounds.top(), kMarkerWidth, bounds.height());
}

void ValueBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
    const std::vector<QColor> stops = colors(m_style);
    // Spreads the stops evenly, three colours landing at 0, 0.5 and 1. A single colour goes to 0,
    // which avoids dividing by zero.
    for (size_t i = 0; i < stops.size(); ++i)
        gradient.setColorAt(stops.size() > 1 ? double(i) / double(stops.size() - 1) : 0.0, stops[i]);
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, gradient);
    // Black at 77 of 255, about 30 percent, dims the gradient. The marker is painted afterwards
    // and keeps its full white.
    painter.fillPath(shape, QColor(0, 0, 0, 77));
    painter.fillRect(markerRect(bounds, m_fraction), Qt::white);
}
