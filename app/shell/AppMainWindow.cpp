// The main window and its layout.

#include <QHBoxLayout>
#include <QMainWindow>
#include <QVBoxLayout>

#include "app/controls/SharedUI.hpp"
#include "app/shell/App.hpp"
#include "app/timeline/TimelineDropView.hpp"
#include "platform/ui/Colors.hpp"

namespace {

constexpr int kContentWidth = 1440;
constexpr int kContentHeight = 900;
constexpr int kMinimumWidth = 1300;
constexpr int kMinimumHeight = 810;
constexpr double kLogoHeight = 28;
constexpr int kHeaderMargin = 12;

// The window's content, a drop view for Final Cut projects: the calibrated dark background
// everything else is placed on.
QWidget* makeContentView(QWidget* content)
{
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, platform::ui::panelBackground());
    content->setPalette(palette);
    return content;
}

// The header row: the logo at the left, room for the update button and the panel toggles.
StackView* makeHeader()
{
    StackView* header = stack({logoView(kLogoHeight)}, false, 6);
    header->addFlexibleSpace();
    return header;
}

} // namespace

void AppDelegate::makeMainWindow()
{
    window = std::make_unique<QMainWindow>();
    window->setWindowTitle("Quorin Pro");
    // Kept when closed, so that it can be shown again.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The menu bar sits inside the window here: the sizes are the content's, below it.
    int menuHeight = 0;
    if (mainMenu) {
        menuHeight = mainMenu->sizeHint().height();
        window->setMenuBar(mainMenu.release());
    }
    window->resize(kContentWidth, kContentHeight + menuHeight);
    window->setMinimumSize(kMinimumWidth, kMinimumHeight + menuHeight);
    watchWindow(window.get());

    QWidget* content = makeContentView(makeDropView());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kHeaderMargin, kHeaderMargin / 2, kHeaderMargin, kHeaderMargin);
    column->addWidget(makeHeader());
    column->addStretch(1);
    // The flow panel along the bottom of the window, below the player.
    column->addWidget(makeFlowArea());
    refreshFlow(true);
    window->setCentralWidget(content);
}

void AppDelegate::placeDivider() { }
