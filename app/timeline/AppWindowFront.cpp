// Which window the user sees: the main window for a project from Final Cut, else the welcome
// window, whose drop view waits for a timeline.

#include <QMainWindow>

#include "app/shell/App.hpp"
#include "app/timeline/ProjectFacts.hpp"
#include "app/timeline/WelcomeText.hpp"

namespace {

bool isVisible(const QWidget* widget) { return widget != nullptr && widget->isVisible(); }

} // namespace

void AppDelegate::updateWaitingView()
{
    waitingDetail->setText(QString::fromStdString(WelcomeText::instructions(project)));
    if (!windowsReady)
        return;
    if (!welcomeWindow)
        makeWaitingView();
    if (!ProjectFacts::fromFinalCut(project)) {
        if (window && !window->isFullScreen())
            window->hide();
        if (!welcomeWindow->isVisible() && !introHidden) {
            introHidden = true;
            layoutIntro();
        }
        welcomeWindow->show();
        welcomeWindow->raise();
        welcomeWindow->activateWindow();
        return;
    }
    if (!isVisible(window.get()))
        showMainWindow();
    welcomeWindow->hide();
}

void AppDelegate::bringAppWindowFront()
{
    if (!windowsReady)
        return;
    if (!isVisible(welcomeWindow.get()) && (isVisible(window.get()) || mainWindowShown)) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    updateWaitingView();
}
