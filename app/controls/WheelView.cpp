/*
 * Turns pointer positions into a point of the unit disc and paints that point as a ball over a hue
 * disc and ring. Left presses and drags run through dragTo and valueAt, a double-click resets the
 * value, and both paths end in report, which schedules a repaint before it calls the callback.
 * Painting and pointer mapping share one geometry function and one centre, so the ball appears
 * where the pointer is.
 */
#include "app/controls/WheelView.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/ui/Colors.hpp"

namespace {

// Times kWedgeDegrees this must make 360; change the two together, or the circle gets a gap or
// laps itself.
constexpr int kWedges = 180;
constexpr double kWedgeDegrees = 2.0;
constexpr double kWedgeOverlap = 0.2; // closes the seams between wedges

using platform::ui::calibratedHSB;
using platform::ui::calibratedWhite;

} // namespace

WheelView::WheelView(QWidget* parent) : QWidget(parent) { }

void WheelView::setValue(const Wheel& value)
{
    m_value = value;
    update();
}

// A 200 by 200 view gives side 100, margin 9, radius 91, ring 7 and ball 5. In a tiny view the
// lower limits can push the radius below zero (side 3 less margin 4 is -1), which valueAt and
// paintEvent both guard against.
WheelView::Geometry WheelView::geometry(double width, double height)
{
    Geometry g;
    g.side = std::min(width, height) / 2;
    g.margin = std::max(std::round(g.side * 0.09), 4.0);
    g.radius = g.side - g.margin;
    g.ring = std::max(std::round(g.radius * 0.08), 3.0);
    g.ball = std::max(std::round(g.radius * 0.055), 3.5);
    return g;
}

Wheel WheelView::valueAt(const QPointF& point, const QPointF& center, double radius, const Wheel& current)
{
    const double d = std::max(radius, 1.0);
    double u = (point.x() - center.x()) / d;
    double v = (center.y() - point.y()) / d;
    const double length = std::hypot(u, v);
    if (length > 1) {
        u /= length;
        v /= length;
    }
    Wheel value = current;
    value.x = u;
    value.y = v;
    return value;
}

void WheelView::report()
{
    update();
    if (changed)
        changed(m_value);
}

void WheelView::dragTo(const QPointF& point)
{
    const Geometry g = geometry(width(), height());
    m_value = valueAt(point, QRectF(rect()).center(), g.radius, m_value);
    report();
}

void WheelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragTo(event->position());
}

void WheelView::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry no single button, so the held ones are tested.
    if (event->buttons() & Qt::LeftButton)
        dragTo(event->position());
}

void WheelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the first click as an ordinary press, so `changed` has already reported that
    // point when the reset follows.
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    m_value = Wheel();
    report();
}

void WheelView::paintEvent(QPaintEvent*)
{
    const Geometry g = geometry(width(), height());
    if (g.radius <= kMinDrawnRadius)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = g.radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(calibratedWhite(0.035));
    painter.drawEllipse(c, g.side, g.side);

    const QRectF disc(c.x() - (r - g.ring), c.y() - (r - g.ring), 2 * (r - g.ring), 2 * (r - g.ring));
    // A pen is centred on its arc, so half a ring inwards makes the stroke fill r - ring to r.
    const double ringRadius = r - g.ring / 2;
    const QRectF ring(c.x() - ringRadius, c.y() - ringRadius, 2 * ringRadius, 2 * ringRadius);
    // Qt's angles run counter-clockwise from the positive x axis, as the wheel's do: red at the right.
    for (int i = 0; i < kWedges; ++i) {
        const double start = kWedgeDegrees * i;
        // Qt takes sixteenths of a degree: a wedge starts 32 after the one before and spans
        // round(35.2) = 35, an overlap of 3.
        const int start16 = int(std::lround(start * 16));
        const int span16 = int(std::lround((kWedgeDegrees + kWedgeOverlap) * 16));
        painter.setPen(Qt::NoPen);
        painter.setBrush(calibratedHSB(start / 360.0, 0.9, 0.3));
        painter.drawPie(disc, start16, span16);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(calibratedHSB(start / 360.0, 0.85, 1.0), g.ring, Qt::SolidLine, Qt::FlatCap));
        painter.drawArc(ring, start16, span16);
    }

    painter.setPen(QPen(QColor(255, 255, 255, 71), 0.75));
    const double reach = r - g.ring;
    painter.drawLine(QPointF(c.x() - reach, c.y()), QPointF(c.x() + reach, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - reach), QPointF(c.x(), c.y() + reach));

    const QPointF ball(c.x() + r * m_value.x, c.y() - r * m_value.y);
    painter.setBrush(Qt::black);
    painter.setPen(QPen(calibratedWhite(0.88), 1.5));
    painter.drawEllipse(ball, g.ball, g.ball);
}
