/*
 * Creates menu items that carry a closure in a child object, and finds that child again to run it.
 */
#include "app/library/MenuAction.hpp"

QAction* menuItem(const QString& title, const QIcon& image, bool enabled, std::function<void()> run, QObject* parent)
{
    auto* item = new QAction(image, title, parent);
    new MenuAction(std::move(run), item);
    item->setEnabled(enabled);
    // Decided once, at creation: enabling the item later does not connect it.
    if (enabled)
        QObject::connect(item, &QAction::triggered, item, [item] { runMenuAction(item); });
    return item;
}

void runMenuAction(const QAction* item)
{
    if (!item)
        return;
    if (const auto* action = item->findChild<MenuAction*>(QString(), Qt::FindDirectChildrenOnly))
        action->run();
}
