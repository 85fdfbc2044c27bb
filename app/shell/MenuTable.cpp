/*
 * Turns menu tables into Qt actions and passes editing commands by name to whichever widget has
 * the focus, so a menu row needs no knowledge of that widget.
 */
#include "app/shell/MenuTable.hpp"

#include <QAction>
#include <QApplication>
#include <QMetaObject>
#include <QWidget>

std::vector<QAction*> addRows(QMenu* menu, const std::vector<MenuRow>& rows)
{
    std::vector<QAction*> actions;
    for (const MenuRow& row : rows) {
        if (row.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(row.title);
        action->setShortcut(row.key);
        action->setEnabled(bool(row.action));
        // The function is copied into the connection because the rows belong to the caller and may
        // be gone when the item is chosen.
        if (row.action)
            QObject::connect(action, &QAction::triggered, action, [run = row.action] { run(); });
        actions.push_back(action);
    }
    return actions;
}

void sendToFocusedWidget(const char* command)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr)
        return;
    const QMetaObject* meta = focused->metaObject();
    // The lookup needs a full signature, "copy()" for "copy", while invokeMethod below takes the
    // bare name.
    if (meta->indexOfMethod(QMetaObject::normalizedSignature((std::string(command) + "()").c_str())) < 0)
        return;
    QMetaObject::invokeMethod(focused, command);
}
