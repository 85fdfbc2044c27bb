/*
 * Keeps a floating widget at a corner of its host by recomputing its position whenever either of
 * the two is resized, shown or asked to lay out again. pin() reparents first, because place()
 * computes host coordinates and move() is relative to the parent. The filter object is a child of
 * the floating widget, so it goes when that widget goes. Events are observed and still passed on.
 */
#include "app/flow/FlowPin.hpp"

#include <QEvent>

void FlowPin::pin(QWidget* floating, QWidget* host, Qt::Corner corner, QPoint margin)
{
    floating->setParent(host);
    auto* pin = new FlowPin(floating, host, corner, margin);
    host->installEventFilter(pin);
    floating->installEventFilter(pin);
    pin->place();
}

FlowPin::FlowPin(QWidget* floating, QWidget* host, Qt::Corner corner, QPoint margin)
    : QObject(floating), m_floating(floating), m_host(host), m_corner(corner), m_margin(margin)
{
}

bool FlowPin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        place();
    return QObject::eventFilter(watched, event);
}

void FlowPin::place()
{
    if (!m_floating || !m_host)
        return;
    // Sizing comes first because the right and bottom corners subtract the size: host width 400,
    // margin 10 and widget width 100 give x = 290. A resize caused here can re-enter place()
    // through the filter, which ends once the size has settled.
    m_floating->adjustSize();
    const QSize size = m_floating->size();
    const bool right = m_corner == Qt::TopRightCorner || m_corner == Qt::BottomRightCorner;
    const bool bottom = m_corner == Qt::BottomLeftCorner || m_corner == Qt::BottomRightCorner;
    const int x = right ? m_host->width() - m_margin.x() - size.width() : m_margin.x();
    const int y = bottom ? m_host->height() - m_margin.y() - size.height() : m_margin.y();
    m_floating->move(x, y);
    m_floating->raise();
}
