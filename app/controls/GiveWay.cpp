#include "app/controls/GiveWay.hpp"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace give_way {

int width(const std::vector<Item>& items, const std::vector<bool>& gone, int spacing)
{
    int total = 0;
    int shown = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!gone[i]) {
            total += items[i].width;
            ++shown;
        }
    return total + spacing * std::max(shown - 1, 0);
}

std::vector<bool> hidden(const std::vector<Item>& items, int available, int spacing)
{
    std::vector<bool> gone(items.size(), false);
    for (int order = 0; width(items, gone, spacing) > available; ++order) {
        const auto next =
            std::find_if(items.begin(), items.end(), [order](const Item& item) { return item.order == order; });
        if (next == items.end())
            break;
        gone[std::size_t(next - items.begin())] = true;
    }
    return gone;
}

} // namespace give_way

GiveWay::GiveWay(QWidget* row, std::vector<QWidget*> yielding) : QObject(row), m_row(row)
{
    for (QWidget* view : yielding)
        m_yielding.emplace_back(view);
    row->installEventFilter(this);
    for (QWidget* view : yielding)
        view->installEventFilter(this);
}

bool GiveWay::eventFilter(QObject* watched, QEvent* event)
{
    const bool rowResized = watched == m_row && event->type() == QEvent::Resize;
    // Another view of the row shown or hidden by its owner changes what fits.
    const bool rowChanged = watched == m_row && event->type() == QEvent::LayoutRequest;
    if ((rowResized || rowChanged) && !m_applying)
        apply();
    return QObject::eventFilter(watched, event);
}

void GiveWay::apply()
{
    auto* layout = qobject_cast<QBoxLayout*>(m_row->layout());
    if (!layout)
        return;
    m_applying = true;
    // Every view that stands in the row, or would but for giving way, with its place in the order.
    std::vector<QWidget*> views;
    std::vector<give_way::Item> items;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* view = layout->itemAt(i)->widget();
        if (!view)
            continue;
        const bool given = std::find(m_given.begin(), m_given.end(), view) != m_given.end();
        if (view->isHidden() && !given)
            continue;
        const auto place = std::find(m_yielding.begin(), m_yielding.end(), view);
        views.push_back(view);
        // A view of a fixed size may have no size hint of its own.
        items.push_back({std::max(view->sizeHint().width(), view->minimumWidth()),
                         place == m_yielding.end() ? -1 : int(place - m_yielding.begin())});
    }
    const QMargins margins = layout->contentsMargins();
    const int sides = margins.left() + margins.right();
    // The row asks only for the room of the views that stay; the others give way instead.
    const std::vector<bool> all = give_way::hidden(items, 0, layout->spacing());
    m_row->setMinimumWidth(std::max(1, sides + give_way::width(items, all, layout->spacing())));
    const std::vector<bool> gone = give_way::hidden(items, m_row->width() - sides, layout->spacing());
    m_given.clear();
    for (std::size_t i = 0; i < views.size(); ++i) {
        views[i]->setHidden(gone[i]);
        if (gone[i])
            m_given.emplace_back(views[i]);
    }
    m_applying = false;
}
