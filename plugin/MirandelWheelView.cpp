/*
 * Draws a colour wheel and turns mouse and accessibility input into writes of one point parameter.
 * Input paths meet in applyPosition, which asks the host first and moves the puck only on success.
 * readPosition goes the other way, from the parameter to the puck, without running the change
 * callback. The mouse code and the painting share radius() and the same flip of y, so the puck
 * lands under the pointer.
 */
#include "plugin/MirandelWheelView.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/ui/Colors.hpp"
#include "platform/ui/NumberText.hpp"
#include "plugin/EffectParameterIDs.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelParameterAccess.hpp"

using namespace platform::fxplug;

namespace {

constexpr int kSectors = 120;
constexpr double kSectorDegrees = 3.0;
// The sectors start 3 degrees apart, 120 of them making the full 360, but each spans 3.1, so
// neighbours overlap by 0.1 degree and no antialiased seam shows between them.
constexpr double kSectorSpan = 3.1;

// A slider to assistive technology: the wheel's name, its position, and x moved by a step.
class WheelAccessible final : public QAccessibleWidget {
public:
    explicit WheelAccessible(MirandelWheelView* wheel) : QAccessibleWidget(wheel, QAccessible::Slider) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString::fromUtf8(MirandelCatalog::MirandelWheelName(wheel()->index()).data());
        if (t == QAccessible::Value)
            return wheel()->accessibleValue();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    // Names other than the two offered are ignored.
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            wheel()->accessibilityIncrement();
        else if (name == decreaseAction())
            wheel()->accessibilityDecrement();
    }

private:
    MirandelWheelView* wheel() const { return static_cast<MirandelWheelView*>(widget()); }
};

// Qt offers objects of other classes here too; null leaves those to other factories.
QAccessibleInterface* wheelAccessible(const QString&, QObject* object)
{
    if (auto* wheel = dynamic_cast<MirandelWheelView*>(object))
        return new WheelAccessible(wheel);
    return nullptr;
}

QString fixed(double value) { return QString::fromStdString(platform::ui::formatFixed(value, 2)); }

} // namespace

MirandelWheelView::MirandelWheelView(PROAPIAccessing* manager, size_t index, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_index(index)
{
    // The static's initialiser runs once per process, with the first wheel built, so further
    // wheels do not install the factory again.
    static const bool installed = (QAccessible::installFactory(&wheelAccessible), true);
    (void)installed;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MirandelWheelView::readPosition()
{
    // 0.5 is the middle of the parameter's 0...1 range: if the read never fills x and y, 2 * 0.5 -
    // 1 gives 0, the centre.
    double x = 0.5, y = 0.5;
    MirandelParameterAccess::MirandelRead(m_manager, this, [&](const FxParameterRetrievalAPI_v6& api, const FxTime& t) {
        api.getXValue(x, y, EffectParameterIDs::MirandelWheelID(m_index), t);
    });
    m_position = {2.0 * x - 1.0, 2.0 * y - 1.0};
    update();
}

// Falls to zero or below when the shorter edge is 14 pixels or less (14 / 2 - 7 = 0). Callers
// return then, which also avoids a division by zero.
double MirandelWheelView::radius() const { return std::min(width(), height()) / 2.0 - kInset; }

void MirandelWheelView::updateFromPoint(QPointF point, bool reset)
{
    const double r = radius();
    if (r <= 0.0)
        return;
    QPointF p(0.0, 0.0);
    if (!reset) {
        const QPointF centre(width() / 2.0, height() / 2.0);
        // Widget y grows downwards, so it is subtracted the other way round. In a 214 by 214 view
        // r is 100 and the centre (107, 107): the point (207, 7) gives (1, 1), of length 1.414,
        // and is scaled back to about (0.707, 0.707), keeping its direction.
        p = {(point.x() - centre.x()) / r, (centre.y() - point.y()) / r};
        const double length = std::hypot(p.x(), p.y());
        if (length > 1.0)
            p /= length;
    }
    applyPosition(p);
}

bool MirandelWheelView::applyPosition(QPointF position)
{
    // Stays false if the write callback is not run, so a write that never reached the host counts
    // as refused.
    bool accepted = false;
    MirandelParameterAccess::MirandelWrite(m_manager, this, [&](FxParameterSettingAPI_v5& api, const FxTime& t) {
        // Maps -1...1 onto 0...1, the inverse of readPosition: -1 becomes 0 and 0.5 becomes 0.75.
        accepted = api.setXValue((position.x() + 1.0) / 2.0, (position.y() + 1.0) / 2.0,
                                 EffectParameterIDs::MirandelWheelID(m_index), t);
    });
    if (!accepted)
        return false;
    m_position = position;
    update();
    // Runs after m_position is set, so the callback can already read the new position.
    if (m_changed)
        m_changed();
    return true;
}

QString MirandelWheelView::accessibleValue() const
{
    return QStringLiteral("X ") + fixed(m_position.x()) + QStringLiteral(" · Y ") + fixed(m_position.y());
}

void MirandelWheelView::nudge(double dx)
{
    // Stops at the end of the range: from x = 0.95 a step of 0.1 gives 1.0. y is passed on
    // unchanged.
    applyPosition({std::clamp(m_position.x() + dx, -1.0, 1.0), m_position.y()});
}

void MirandelWheelView::accessibilityIncrement() { nudge(kAccessibilityStep); }
void MirandelWheelView::accessibilityDecrement() { nudge(-kAccessibilityStep); }

void MirandelWheelView::paintEvent(QPaintEvent*)
{
    const double r = radius();
    if (r <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(platform::ui::calibratedWhite(0.12));
    painter.drawEllipse(c, r, r);

    const QRectF inner(c.x() - (r - 2.0), c.y() - (r - 2.0), 2.0 * (r - 2.0), 2.0 * (r - 2.0));
    const QRectF rim(c.x() - r, c.y() - r, 2.0 * r, 2.0 * r);
    for (int i = 0; i < kSectors; ++i) {
        // The angle serves as the hue as well. Qt measures arcs counter-clockwise from three
        // o'clock, so red lies at the right and sector 40, at 120 degrees, is green at the upper
        // left.
        const double h = kSectorDegrees * i;
        QColor colour = platform::ui::calibratedHSB(h / 360.0, 0.86, 0.95);
        QPainterPath sector(c);
        sector.arcTo(inner, h, kSectorSpan);
        sector.closeSubpath();
        QColor faint = colour;
        faint.setAlphaF(0.16f);
        painter.setPen(Qt::NoPen);
        painter.fillPath(sector, faint);
        QPainterPath arc;
        // Starts the path on the rim; without it arcTo would first draw a line from the path's
        // origin to the arc.
        arc.arcMoveTo(rim, h);
        arc.arcTo(rim, h, kSectorSpan);
        painter.strokePath(arc, QPen(colour, 3.0));
    }

    painter.setPen(QPen(platform::ui::calibratedWhite(1.0, 0.13), 1.0));
    painter.drawLine(QPointF(c.x() - r + 8.0, c.y()), QPointF(c.x() + r - 8.0, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - r + 8.0), QPointF(c.x(), c.y() + r - 8.0));

    // Undoes the mapping of updateFromPoint, y flipped again, and is drawn last so that the puck
    // lies above the cross lines.
    const QPointF puck(c.x() + m_position.x() * r, c.y() - m_position.y() * r);
    painter.setPen(QPen(Qt::white, 2.0));
    painter.setBrush(Qt::black);
    painter.drawEllipse(puck, 5.0, 5.0);
}

void MirandelWheelView::mousePressEvent(QMouseEvent* event) { updateFromPoint(event->position(), false); }

// Replaces Qt's default, which would treat the second click as another press and put the puck
// under the pointer.
void MirandelWheelView::mouseDoubleClickEvent(QMouseEvent*) { updateFromPoint({}, true); }

void MirandelWheelView::mouseMoveEvent(QMouseEvent* event)
{
    // Move events carry the held buttons in buttons(); button() is empty for them.
    if (event->buttons() & Qt::LeftButton)
        updateFromPoint(event->position(), false);
}
