/*
 * Filters key and mouse events and gives some of them an application-wide meaning. eventFilter()
 * sorts them by type and passes them to one handler per gesture; a handler that returns true keeps
 * the event from its widget. The Space, drag and release handlers share the pan flag and the
 * anchor, both held by reference, and each cursor they push must be matched by one pop. What a
 * gesture does is left to the host.
 */
#include "app/shell/LaunchEventMonitor.hpp"

#include <QAbstractSpinBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The keypad modifier is left out, so a key on the numeric keypad still counts as plain.
constexpr Qt::KeyboardModifiers kCommandKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool plain(const QKeyEvent& key) { return (key.modifiers() & kCommandKeys) == Qt::NoModifier; }

bool editsText(const QWidget* focus)
{
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
        qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

// Window coordinates give a drag one origin, even when its events arrive at different widgets.
QPointF windowPosition(const QWidget* receiver, const QMouseEvent& mouse)
{
    return receiver->mapTo(receiver->window(), mouse.position());
}

} // namespace

LaunchEventMonitor::LaunchEventMonitor(bool& panningFlow, std::optional<QPointF>& panAnchor, Host& host,
                                       QObject* parent)
    : QObject(parent), m_panningFlow(panningFlow), m_panAnchor(panAnchor), m_host(host)
{
}

bool LaunchEventMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // Each event is seen at the widget it goes to; the window objects that hand it on are skipped.
    const QEvent::Type type = event->type();
    const bool keys = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if ((!keys && !mouse) || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (type == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        return spaceDown(receiver, key) || deleteKey(receiver, key);
    }
    if (type == QEvent::KeyRelease)
        return spaceUp(static_cast<const QKeyEvent&>(*event));
    // Tried before the focus rule, so a click that belongs to a pan does not take the focus from
    // the flow panel.
    if (panDrag(receiver, *event))
        return true;
    if (type == QEvent::MouseButtonPress)
        clickOutsideCanvas(receiver, static_cast<const QMouseEvent&>(*event));
    return false;
}

bool LaunchEventMonitor::spaceDown(QWidget* receiver, const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Space || !plain(key))
        return false;
    QWidget* window = receiver->window();
    QWidget* main = m_host.mainWindow();
    // The host may have no video window; a null one matches nothing.
    if (window != main && (window == nullptr || window != m_host.videoWindow()))
        return false;
    // In a text field or spin box, Space has to reach the field as typing.
    if (editsText(window->focusWidget()))
        return false;
    // Repeats and further presses are swallowed without pushing a second open hand.
    if (m_panningFlow)
        return true;
    if (window == main && m_host.pointerOverCanvas()) {
        m_panningFlow = true;
        QGuiApplication::setOverrideCursor(Qt::OpenHandCursor);
        return true;
    }
    // Holding Space toggles playback once, yet its repeats are still consumed so that a focused
    // button does not react to them.
    if (!key.isAutoRepeat())
        m_host.togglePlayback();
    return true;
}

bool LaunchEventMonitor::spaceUp(const QKeyEvent& key)
{
    // Neither modifiers nor the window are checked, so a pan also ends if Shift went down
    // meanwhile or the release arrives elsewhere. With no pan running, the release passes through.
    if (key.key() != Qt::Key_Space || !m_panningFlow)
        return false;
    // A key repeat arrives as a release and a press; the pan ends only with the real release.
    if (key.isAutoRepeat())
        return true;
    endPan();
    return true;
}

void LaunchEventMonitor::endPan()
{
    if (!m_panningFlow)
        return;
    m_panningFlow = false;
    // A set anchor means that a drag has pushed the closed hand on top, so two cursors are popped
    // instead of one.
    if (m_panAnchor) {
        m_panAnchor.reset();
        QGuiApplication::restoreOverrideCursor();
    }
    QGuiApplication::restoreOverrideCursor();
}

bool LaunchEventMonitor::panDrag(QWidget* receiver, QEvent& event)
{
    // The cast below relies on eventFilter() having dealt with key events already.
    if (!m_panningFlow || receiver->window() != m_host.mainWindow())
        return false;
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    const QPointF at = windowPosition(receiver, mouse);
    switch (event.type()) {
    case QEvent::MouseMove:
        if (m_panAnchor) {
            // The host gets the step since the last event, not since the press: from (100, 50) to
            // (110, 45) it is (10, -5), and the anchor then moves along.
            m_host.pan(at - *m_panAnchor);
            m_panAnchor = at;
        }
        break;
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it has to start a drag as well. The
    // anchor test keeps the cursor from being pushed twice.
    case QEvent::MouseButtonDblClick:
        if (mouse.button() == Qt::LeftButton && !m_panAnchor) {
            m_panAnchor = at;
            QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
        }
        break;
    case QEvent::MouseButtonRelease:
        // Only the drag ends here; the pan stays armed until Space is released.
        if (mouse.button() == Qt::LeftButton && m_panAnchor) {
            m_panAnchor.reset();
            QGuiApplication::restoreOverrideCursor();
        }
        break;
    default: break;
    }
    // No view of the main window sees the mouse while Space is held.
    return true;
}

bool LaunchEventMonitor::flowPanelFocused(QWidget* window) const
{
    QWidget* document = m_host.flowDocument();
    return window != nullptr && window == m_host.mainWindow() && document != nullptr &&
        window->focusWidget() == document;
}

bool LaunchEventMonitor::deleteKey(QWidget* receiver, const QKeyEvent& key)
{
    if ((key.key() != Qt::Key_Backspace && key.key() != Qt::Key_Delete) || !plain(key))
        return false;
    // Elsewhere the key is not consumed and keeps its usual effect.
    if (!flowPanelFocused(receiver->window()))
        return false;
    m_host.deleteSelectedFlows();
    return true;
}

// The click is only observed: eventFilter() returns false afterwards, so its target still receives
// it.
void LaunchEventMonitor::clickOutsideCanvas(QWidget* receiver, const QMouseEvent& click)
{
    QWidget* window = receiver->window();
    QWidget* canvas = m_host.canvas();
    if (canvas == nullptr || canvas->window() != window || !flowPanelFocused(window))
        return;
    // Tested by position rather than by receiver, so a click on a child within the canvas counts
    // as inside.
    const QPointF inCanvas = canvas->mapFrom(window, windowPosition(receiver, click));
    // The focus widget cannot be null here, as flowPanelFocused() found it to be the flow
    // document.
    if (!QRectF(canvas->rect()).contains(inCanvas))
        window->focusWidget()->clearFocus();
}
