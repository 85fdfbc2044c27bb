/*
 * Wraps a content widget in a row of fixed height that reacts to the mouse. Enter and leave events
 * flip one flag and ask for a repaint, and painting turns that flag and the fixed selection into a
 * wash. A press runs the closure at once, without waiting for the release.
 */
#include "app/library/HoverRow.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kRadius = 5;
constexpr int kTrailingInset = 8;

} // namespace

HoverRow::HoverRow(QWidget* content, bool selected, double height, double leading, QWidget* parent)
    : QWidget(parent), m_selected(selected)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(leading), 0, kTrailingInset, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 1, Qt::AlignVCenter);
    // Fractions are dropped: a height of 31.5 gives 31.
    setFixedHeight(int(height));
    setAttribute(Qt::WA_Hover);
}

double HoverRow::fillAlpha(bool selected, bool hovering)
{
    if (selected)
        return hovering ? 0.12 : 0.09;
    return hovering ? 0.06 : 0;
}

void HoverRow::paintEvent(QPaintEvent*)
{
    const double alpha = fillAlpha(m_selected, m_hovering);
    // A row neither selected nor hovered has alpha 0 and needs no painter.
    if (alpha <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, float(alpha)));
}

void HoverRow::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void HoverRow::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

void HoverRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting keeps the press from travelling on to the parent widget. A press that a control
    // inside the row accepts does not arrive here.
    event->accept();
    if (onClick)
        onClick();
}
