// Which window the user sees: the main window for a project from Final Cut, else the welcome
// window, whose drop view waits for a timeline.

#include <QMainWindow>
#include <QVBoxLayout>

#include "app/shell/App.hpp"
#include "app/timeline/ProjectFacts.hpp"
#include "app/timeline/TimelineDropView.hpp"
#include "app/timeline/WelcomeText.hpp"

namespace {

constexpr int kWaitingWidth = 1000;
constexpr int kWaitingHeight = 620;

bool isVisible(const QWidget* widget) { return widget != nullptr && widget->isVisible(); }

} // namespace

void AppDelegate::updateWaitingView()
{
    waitingDetail->setText(QString::fromStdString(WelcomeText::instructions(project)));
    if (!windowsReady)
        return;
    if (!welcomeWindow) {
        welcomeWindow = std::make_unique<QWidget>();
        welcomeWindow->setWindowTitle("Quorin Pro");
        auto* fill = new QVBoxLayout(welcomeWindow.get());
        fill->setContentsMargins(0, 0, 0, 0);
        TimelineDropView* waiting = makeDropView();
        waiting->setObjectName("waitingView");
        waiting->setMinimumSize(kWaitingWidth, kWaitingHeight);
        waitingDetail->setWordWrap(true);
        waitingDetail->setAlignment(Qt::AlignCenter);
        (new QVBoxLayout(waiting))->addWidget(waitingDetail.get());
        fill->addWidget(waiting);
        watchWindow(welcomeWindow.get());
    }
    if (!ProjectFacts::fromFinalCut(project)) {
        if (window && !window->isFullScreen())
            window->hide();
        if (!welcomeWindow->isVisible() && !introHidden)
            introHidden = true;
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
