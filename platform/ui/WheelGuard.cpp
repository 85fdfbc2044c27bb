#include "platform/ui/WheelGuard.hpp"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

namespace platform::ui {

WheelGuard::WheelGuard()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool WheelGuard::guards(const QObject* widget)
{
    // Scroll bars are what the column scrolls with.
    const bool slider = qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
    return slider || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Polish && type != QEvent::Wheel) || !guards(watched))
        return false;
    auto* control = static_cast<QWidget*>(watched);
    if (type == QEvent::Polish) {
        // Pop-ups take the focus from a scroll by default, which would let the same scroll edit.
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (control->hasFocus())
        return false;
    // Left unaccepted, the scroll is delivered to the control's parents instead.
    event->ignore();
    return true;
}

} // namespace platform::ui
