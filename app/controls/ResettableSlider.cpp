/*
 * Accepts a left double-click before running onReset; other buttons, or an empty onReset, fall
 * through to ValueSlider.
 */
#include "app/controls/ResettableSlider.hpp"

#include <QMouseEvent>

void ResettableSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onReset) {
        event->accept();
        onReset();
        return;
    }
    ValueSlider::mouseDoubleClickEvent(event);
}
