/*
 * Paints a checkable button from three flags: its kind, checked and enabled. look() turns them
 * into colours on each paint and nothing is cached, so a repaint is enough to show a new state.
 */
#include "app/controls/MatteToggle.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/controls/SharedUI.hpp"
#include "platform/ui/Colors.hpp"

namespace {

constexpr double kBoxWidth = 20;
constexpr double kBoxHeight = 16;
constexpr double kDimmed = 0.45;

} // namespace

MatteToggle::MatteToggle(bool inverts, QWidget* parent) : QAbstractButton(parent), m_inverts(inverts)
{
    setCheckable(true);
    setFixedSize(kWidth, kHeight);
}

// Only the box colour is dimmed when disabled. The filled look keeps its near-black glyph opaque,
// while the outlined look shares one colour between frame and glyph, so both fade.
MatteToggle::Look MatteToggle::look(bool inverts, bool on, bool enabled)
{
    QColor c = on ? accent() : platform::ui::calibratedWhite(0.45);
    c.setAlphaF(enabled ? 1.0f : float(kDimmed));
    if (inverts)
        return {c, platform::ui::calibratedWhite(0.09), true};
    return {c, c, false};
}

void MatteToggle::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void MatteToggle::paintEvent(QPaintEvent*)
{
    const Look shown = look(m_inverts, isChecked(), isEnabled());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half of the 1.2 outline, so the stroke's outer edge lands on the 20 by 16 box,
    // which sits 1 point inside the widget.
    const QRectF box = QRectF((width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight)
                           .adjusted(0.6, 0.6, -0.6, -0.6);
    QPainterPath frame;
    frame.addRoundedRect(box, 3, 3);
    if (shown.filled)
        painter.fillPath(frame, shown.box);
    else
        painter.strokePath(frame, QPen(shown.box, 1.2));
    // Widget y grows downwards: the apex is near the box's top.
    const QPointF apex(box.center().x(), box.top() + 2.5);
    const QPointF leftFoot(box.left() + 3, box.bottom() - 2.5);
    const QPointF rightFoot(box.right() - 3, box.bottom() - 2.5);
    const QPointF middleFoot(box.center().x(), box.bottom() - 2.5);
    QPainterPath solid;
    solid.addPolygon(QPolygonF{apex, leftFoot, middleFoot});
    solid.closeSubpath();
    painter.fillPath(solid, shown.glyph);
    // This path stays open: the solid half already supplies the vertical edge from the middle foot
    // to the apex.
    QPainterPath outlined;
    outlined.moveTo(apex);
    outlined.lineTo(rightFoot);
    outlined.lineTo(middleFoot);
    QPen pen(shown.glyph, 1.1);
    // Qt's default bevel join would cut off the corner at the right foot.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(outlined, pen);
}
