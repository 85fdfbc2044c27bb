/*
 * Sets a row's maximum width from its container's width, again at construction, on each mode
 * change and on each resize of the container.
 */
#include "app/inspector/PaletteWidthRule.hpp"

#include <QEvent>
#include <QLayout>

PaletteWidthRule::PaletteWidthRule(QWidget* view, QWidget* container, bool floating)
    : QObject(view), m_view(view), m_container(container), m_floating(floating)
{
    // No alignment in the container's layout: the row takes the whole width it is given.
    if (QLayout* layout = container->layout())
        layout->setAlignment(view, Qt::Alignment());
    container->installEventFilter(this);
    apply();
}

void PaletteWidthRule::setFloating(bool floating)
{
    m_floating = floating;
    apply();
}

bool PaletteWidthRule::eventFilter(QObject* watched, QEvent* event)
{
    // The container already has its new size when this event arrives, so apply can read width().
    // The event is passed on, not consumed.
    if (watched == m_container && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}

void PaletteWidthRule::apply()
{
    if (!m_view || !m_container)
        return;
    // The docked value lifts the cap again; floating in a container 801 wide gives 400.
    m_view->setMaximumWidth(m_floating ? std::max(0, m_container->width() / 2) : QWIDGETSIZE_MAX);
}
