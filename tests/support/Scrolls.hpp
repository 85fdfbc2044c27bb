#pragma once
// A mouse-wheel scroll over a widget as the window system delivers one: spontaneous, so that the
// application hands it to the widget's parents when the widget leaves it, and gives the focus to
// widgets that take it from the wheel.

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace testing_support {

// `notches` wheel steps over the widget's centre: positive scrolls up, negative down.
inline void scrollOver(QWidget* widget, int notches)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent scroll(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&scroll);
    // Straight to the application: sendEvent would mark the event as sent from code.
    qApp->notify(widget, &scroll);
}

} // namespace testing_support
