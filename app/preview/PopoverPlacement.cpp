/*
 * Computes a popover's corner from its anchor and the screen, and applies it through an event
 * filter that runs again whenever the popover is resized. Moves of the anchor do not trigger it.
 */
#include "app/preview/PopoverPlacement.hpp"

#include <QEvent>
#include <QScreen>
#include <algorithm>

namespace popover_placement {

QPoint place(const QRect& anchor, QSize popover, const QRect& screen)
{
    // QRect::center rounds down: an anchor at 0 of width 100 gives 49, so 1 is added, and a
    // popover of width 40 starts at 30.
    const int left = anchor.center().x() + 1 - popover.width() / 2;
    // The inner max keeps the clamp's bounds in order when the popover is wider than the screen;
    // it then starts at the left edge.
    const int x = screen.isEmpty() ? left
                                   : std::clamp(left, screen.left(), std::max(screen.left(), screen.right() + 1 -
                                                                                                 popover.width()));
    const int above = anchor.top() - popover.height();
    const bool roomAbove = screen.isEmpty() || above >= screen.top();
    const bool roomBelow = screen.isEmpty() || anchor.bottom() + 1 + popover.height() <= screen.bottom() + 1;
    return {x, roomAbove || !roomBelow ? above : anchor.bottom() + 1};
}

} // namespace popover_placement

PopoverAnchor::PopoverAnchor(QWidget* popover, QWidget* anchor) : QObject(popover), m_popover(popover), m_anchor(anchor)
{
    popover->installEventFilter(this);
    place();
}

bool PopoverAnchor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popover && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void PopoverAnchor::place()
{
    // The QPointer is null once the anchor is destroyed.
    if (!m_anchor)
        return;
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen* screen = m_anchor->screen();
    m_popover->move(popover_placement::place(anchor, m_popover->size(), screen ? screen->availableGeometry() : QRect()));
}
