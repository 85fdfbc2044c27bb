/*
 * Turns pointer movement into steps for the owner to apply.
 */
#include "app/shell/SidebarResizeHandle.hpp"

#include <QMouseEvent>

SidebarResizeHandle::SidebarResizeHandle(QWidget* parent) : QWidget(parent) { setCursor(Qt::SizeHorCursor); }

void SidebarResizeHandle::mousePressEvent(QMouseEvent* event) { m_last = event->scenePosition().x(); }

void SidebarResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    // Window coordinates, because the handle itself moves as the panels resize: from 500 to 492
    // reports -8, wherever the handle now is.
    const double x = event->scenePosition().x();
    if (dragged)
        dragged(x - m_last);
    m_last = x;
}

void SidebarResizeHandle::mouseReleaseEvent(QMouseEvent*)
{
    if (finished)
        finished();
}
