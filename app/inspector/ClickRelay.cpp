/*
 * Filters a view's mouse events, remembering where the left button went down and calling `clicked`
 * if it comes up close by. The view is the relay's parent, so Qt deletes the relay with it.
 */
#include "app/inspector/ClickRelay.hpp"

#include <QEvent>
#include <QLineF>
#include <QMouseEvent>

ClickRelay::ClickRelay(QWidget* view) : QObject(view) { view->installEventFilter(this); }

bool ClickRelay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            m_pressed = mouse->position();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_pressed) {
            // Straight-line distance: a move of 3 by 2 is about 3.6 and a click, 3 by 3 is about
            // 4.2 and a drag.
            const bool click = QLineF(*m_pressed, mouse->position()).length() < kDragDistance;
            // Cleared before the callback, so one press yields at most one click even if the
            // callback leads to further events.
            m_pressed.reset();
            if (click && clicked)
                clicked(mouse->position());
        }
    }
    return QObject::eventFilter(watched, event);
}
