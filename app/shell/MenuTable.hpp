#pragma once
// Menus built from tables: one row per item (a title, its key, what it does), separators between.
// An item without an action is shown disabled: its command belongs to a part of the application
// that is not there yet.

#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <functional>
#include <vector>

struct MenuRow {
    QString title;
    QKeySequence key;
    std::function<void()> action;
    bool separator = false;

    static MenuRow line() { return {{}, {}, {}, true}; }
};

// Adds the rows to the menu, in order; returns the actions made (separators excluded).
std::vector<QAction*> addRows(QMenu* menu, const std::vector<MenuRow>& rows);

// Sends an editing command ("cut", "copy", "paste", "selectAll") to the widget with the keyboard
// focus, when it has such a command; nothing otherwise.
void sendToFocusedWidget(const char* command);
