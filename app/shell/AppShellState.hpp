#pragma once
// The controller's state that the application shell owns: the controller itself (dirty flag,
// autosave, status line), the main window and its layout, the event monitors' pan, the welcome and
// about windows. One struct per concern; a later change adds its field to the struct of the concern
// that gives it its meaning.

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QWidget>
#include <memory>
#include <optional>

#include "app/controls/SharedUI.hpp"
#include "app/controls/StackView.hpp"
#include "app/controls/ToolSelector.hpp"
#include "app/shell/LaunchEventMonitor.hpp"
#include "app/shell/PanelToggleBar.hpp"
#include "app/shell/PreviewSplitView.hpp"
#include "app/shell/SidebarResizeHandle.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "platform/dispatch/WorkItem.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Kept.hpp"
#include "platform/ui/WheelGuard.hpp"

namespace app_state {

using platform::ui::Kept;

// The controller's lifecycle: the dirty flag and its autosave, the render queue, the status line.
struct Controller {
    // The pending autosave; cancelled and replaced by each change.
    std::shared_ptr<platform::dispatch::WorkItem> autosave;
    // When the first change that no save has written yet was made (monotonic seconds).
    std::optional<double> unsavedSince;
    // The render queue; only render scheduling submits to it.
    platform::dispatch::SerialQueue queue{"mirandel.preview"};
    // The latest status message of many parts; no window shows it.
    Kept<QLabel> status{label("", 11)};

protected:
    // Read with dirty(), set with setDirty(): setting true re-arms the autosave.
    bool m_dirty = false;
};

// The launch: the main window and the menu bar it carries.
struct Launch {
    // Made before every control of the controller, so that it sees each of them polished: a scroll
    // over a control without the focus edits nothing.
    platform::ui::WheelGuard wheelGuard;
    std::unique_ptr<QMainWindow> window;
    // Built before the window exists, given to it when it is made.
    std::unique_ptr<QMenuBar> mainMenu;
};

// Pan of the flow canvas with the space bar.
struct EventMonitors {
    bool panningFlow = false;
    std::optional<QPointF> panAnchor;
    // Declared after the pan state it changes and its host, so it goes first.
    std::unique_ptr<LaunchEventMonitor::Host> eventMonitorHost;
    std::unique_ptr<LaunchEventMonitor> eventMonitor;
};

// The main window's panels and their visibility.
struct MainWindowLayout {
    Kept<PreviewSplitView> previewPanel{new PreviewSplitView};
    Kept<PanelToggleBar> panelToggles{new PanelToggleBar};
    QPointer<QWidget> sidebar;
    QPointer<QWidget> stillsView;
    Kept<SidebarResizeHandle> sidebarHandle{new SidebarResizeHandle};
    // The width the three side panels share.
    double sidebarWidth = 0;
    // The player's share of the preview split's width.
    double flowDividerShare = 0.6;
    // True while the application moves the divider itself; resize reports are ignored then.
    bool placingDivider = false;
    Kept<QWidget> clipsArea{new QWidget};
    std::vector<QPointer<QFrame>> clipsDividers;
    QPointer<QTabWidget> gradingTabs;
    // The grading tool selector: one segment per tab page, the edit marks laid over it.
    QPointer<ToolSelector> toolSelector;
    Kept<QLabel> activeGradingTool{caption("")};
};

// The welcome (drop) window and its intro.
struct Welcome {
    std::unique_ptr<QWidget> welcomeWindow;
    Kept<QLabel> waitingDetail{label("", 13)};
    Kept<QWidget> introBox{new QWidget};
    Kept<QWidget> dropBox{new QWidget};
    Kept<StackView> waitingHint{new StackView};
    Kept<QPushButton> introButton{new QPushButton("")};
    // The window's content and drop target.
    QPointer<QWidget> waitingView;
    bool windowsReady = false;
    bool mainWindowShown = false;
    bool introHidden = true;
};

// The about window.
struct About {
    std::unique_ptr<QWidget> aboutWindow;
};

} // namespace app_state
