/*
 * Builds left-button mouse events and delivers them with QApplication::sendEvent, which returns
 * after the widget has handled them, so a test can check the result on the next line.
 */
#pragma once
// Mouse events sent straight to a widget, with the window position the widgets read drags from.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace testing_support {

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButtons held,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt names the button that caused an event apart from those held down; a move is caused by
    // none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const QPointF inWindow = widget->mapTo(widget->window(), position);
    QMouseEvent event(type, position, inWindow, widget->mapToGlobal(position), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
}
inline void drag(QWidget* widget, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
}
// The held set is empty because Qt leaves the released button out of it.
inline void release(QWidget* widget, QPointF at) { sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton); }
// Follows Qt's own order, in which the double-click event takes the place of the second press.
inline void doubleClick(QWidget* widget, QPointF at)
{
    press(widget, at);
    release(widget, at);
    sendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    release(widget, at);
}

} // namespace testing_support
