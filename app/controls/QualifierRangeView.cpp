/*
 * Paints a gradient strip for the current kind and lets the mouse edit the range drawn over it. A
 * press stores the grip together with the pointer's x and a copy of the values; each move works
 * out new values from that stored start, and the release clears both. Painting and dragging take
 * their geometry from the same qualifier_range functions, fed with m_kind, m_values and the
 * widget's width, so the drawn edges and the grabbed ones must keep sharing those inputs.
 */
#include "app/controls/QualifierRangeView.hpp"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/Colors.hpp"

namespace {

using namespace qualifier_range;
using platform::ui::calibratedWhite;

// The number of intervals, not of stops: the loop below runs from 0 to 24 inclusive and sets 25
// colours. The gradient blends straight between neighbouring stops, so fewer of them would make
// the hues between stops less true.
constexpr int kHueStops = 24;
constexpr double kVeil = 0.45;

QLinearGradient stripGradient(Kind kind, double hue, double width)
{
    QLinearGradient gradient(0, 0, width, 0);
    switch (kind) {
    case Kind::hue:
        for (int i = 0; i <= kHueStops; ++i) {
            // The last stop gets kScale itself, so rounding can't push it off the end of the
            // scale. Stop 6 sits at 0.25 of the width and shows a quarter of kScale.
            const double h = i == kHueStops ? kScale : double(i) * kScale / kHueStops;
            gradient.setColorAt(double(i) / kHueStops, QualifierRangeView::hueColor(h, 0.26, 0.5));
        }
        break;
    case Kind::saturation:
        gradient.setColorAt(0, calibratedWhite(0.5));
        gradient.setColorAt(1, QualifierRangeView::hueColor(hue, 0.3, 0.5));
        break;
    case Kind::luminance:
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, calibratedWhite(0.85));
        break;
    }
    return gradient;
}

} // namespace

QualifierRangeView::QualifierRangeView(QWidget* parent) : QWidget(parent) { }

QColor QualifierRangeView::hueColor(double hue, double chroma, double luma)
{
    // Only the hue depends on the arguments; the other two components are fixed, which keeps the
    // strip's colours matched to each other.
    return platform::ui::calibratedHSB(stripHue(hue, chroma, luma), 0.85, 0.97);
}

void QualifierRangeView::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void QualifierRangeView::setValues(const Values& values)
{
    m_values = values;
    update();
}

void QualifierRangeView::setHue(double hue)
{
    m_hue = hue;
    update();
}

void QualifierRangeView::setRangeEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void QualifierRangeView::mousePressEvent(QMouseEvent* event)
{
    // Leaving m_grip and m_start empty here is what makes the moves that follow do nothing.
    if (!m_enabled)
        return;
    const double x = event->position().x();
    m_grip = gripAt(m_kind, m_values, x, width());
    m_start = Start{x, m_values};
}

void QualifierRangeView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_grip || !m_start)
        return;
    // Starts from the values at the press, not from the last step, so rounding and clamping don't
    // build up over a drag.
    setValues(dragged(m_kind, *m_grip, m_start->values, m_start->x, event->position().x(), width()));
    // Runs after m_values is updated, so a callback that reads values() sees the new range.
    if (changed)
        changed(m_values);
}

void QualifierRangeView::mouseReleaseEvent(QMouseEvent*)
{
    m_grip.reset();
    m_start.reset();
}

void QualifierRangeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), stripGradient(m_kind, m_hue, width()));
    if (!m_enabled) {
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, kVeil));
        return;
    }
    if (showsRange(m_kind, m_values, m_enabled))
        drawRange(painter);
}

void QualifierRangeView::drawRange(QPainter& painter) const
{
    // Not flipped: the top of the strip is y 0 here, its bottom the height.
    const double top = 0;
    const double bottom = height();
    painter.save();
    painter.setClipRect(rect());
    for (const double offset : offsets(m_kind)) {
        const Trapezoid t = trapezoid(m_kind, m_values, offset, width());
        painter.fillRect(QRectF(QPointF(t.innerLow, top), QPointF(t.right, bottom)), calibratedWhite(1, 0.18));
        QPainterPath ramps;
        // Each ramp is a triangle standing on the bottom edge. With a height of 20, outerLow 10
        // and innerLow 30, the left one has its corners at (10, 20), (30, 0) and (30, 20).
        ramps.addPolygon(QPolygonF{{t.outerLow, bottom}, {t.innerLow, top}, {t.innerLow, bottom}});
        ramps.closeSubpath();
        ramps.addPolygon(QPolygonF{{t.outerHigh, bottom}, {t.right, top}, {t.right, bottom}});
        ramps.closeSubpath();
        painter.fillPath(ramps, QColor::fromRgbF(0, 0, 0, 0.32f));
        // The outline stays open along the bottom; its last two strokes are the upright lines at
        // the inner edges.
        QPainterPath outline;
        outline.moveTo(t.outerLow, bottom);
        outline.lineTo(t.innerLow, top);
        outline.lineTo(t.right, top);
        outline.lineTo(t.outerHigh, bottom);
        outline.moveTo(t.innerLow, top);
        outline.lineTo(t.innerLow, bottom);
        outline.moveTo(t.right, top);
        outline.lineTo(t.right, bottom);
        painter.strokePath(outline, QPen(QColor::fromRgbF(0, 0, 0, 0.85f), 1.2));
    }
    painter.restore();
}
