// The welcome window and the hand-over to the main window.

#include <QMainWindow>

#include "app/shell/App.hpp"

void AppDelegate::showMainWindow()
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
    mainWindowShown = true;
}
