// The main window's layout: the player's divider and its kept share, showing and hiding the flow
// panel, the side panels and the clip strip, the header's panel toggles, the grading tool tabs and
// the two titles of the player's tool bar.

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include "app/preview/PlayerGeometry.hpp"
#include "app/shell/App.hpp"
#include "app/shell/PanelIcons.hpp"
#include "app/shell/PanelLayout.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

// These indices are positions in the list that configurePanelToggles hands to the bar, so the two
// must keep the same order. Swapping one without the other makes a setter update another panel's
// button.
constexpr int kClipsToggle = 0;
constexpr int kFlowToggle = 1;
constexpr int kGroupsToggle = 2;
constexpr int kStillsToggle = 3;
constexpr int kInspectorToggle = 4;
// Sizes of the grading tool selector: six segments of 40 make it 240 wide and 26 high.
constexpr int kSegmentWidth = 40;
constexpr int kSegmentHeight = 26;
constexpr double kSegmentSymbol = 16;
constexpr double kDetachSymbol = 12;

platform::Defaults& defaults() { return platform::Defaults::standard(); }

// One grading tool; its place in kToolTabs is at once its segment, its page index and the argument
// of makeGradingPage.
struct ToolTab {
    const char* title;
    const char* symbol;
    // The builder of the page; the page is a placeholder until that builder exists.
    const char* builder;
};

constexpr std::array<ToolTab, 6> kToolTabs{{
    {"Primaries", "circle.lefthalf.filled", "makeWheels"},
    {"Custom Curves", "chart.xyaxis.line", "makeCurveControls"},
    {"Hue Curves", "camera.filters", "makeHueCurveControls"},
    {"HSL Mask", "eyedropper.halffull", "makeQualifierPalette"},
    {"Advanced White Balance", "thermometer.medium", "makeAdvancedBalance"},
    {"Shape Mask", "circle.dashed.rectangle", "makeMaskWindow"},
}};

// isHidden reads the widget's own hidden state, so a panel isn't taken for hidden merely because
// its window is not on screen yet.
bool hiddenOrAbsent(const QWidget* view) { return view == nullptr || view->isHidden(); }

// True while the user drags with the left mouse button.
bool leftMouseDragging() { return QApplication::mouseButtons().testFlag(Qt::LeftButton); }

} // namespace

// Wraps a view in a container with side margins, cut to whole pixels. The layout makes the view a
// child of the container, which has no parent itself until the caller places it.
QWidget* AppDelegate::previewPane(QWidget* view, double leading, double trailing)
{
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(int(leading), 0, int(trailing), 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    return container;
}

// Turns the kept share into a divider position for the present width. Before the first layout the
// width can be 0 and there is nothing to place, so showMainWindow activates the layout first and
// then calls this.
void AppDelegate::placeDivider()
{
    if (!previewPanel->hasPanes() || previewPanel->width() <= 0)
        return;
    // A hidden flow panel takes no room: the player already has the whole width.
    if (previewPanel->flowPane()->isHidden())
        return;
    // Moving the divider may report a resize back to splitViewDidResizeSubviews. The flag makes
    // that report return early, so a rounded or limited position doesn't replace the user's share.
    placingDivider = true;
    previewPanel->setDividerPosition(panels::dividerPosition(previewPanel->width(), flowDividerShare));
    placingDivider = false;
}

// Keeps the share the user chose by dragging. Resizes that come without a pressed left button,
// such as those from a layout pass, leave the stored share alone, so the proportion survives them.
void AppDelegate::splitViewDidResizeSubviews()
{
    if (placingDivider || !leftMouseDragging())
        return;
    // Also rules out a zero width before the division below.
    if (!previewPanel->hasPanes() || previewPanel->flowPane()->isHidden() || previewPanel->width() <= 0)
        return;
    // The cast makes this a floating-point division: a divider at 720 in a width of 1200 gives
    // 0.6.
    flowDividerShare = double(previewPanel->dividerPosition()) / previewPanel->width();
    defaults().set("PlayerShare", flowDividerShare);
}

// Fills the bar in the order of the toggle indices. The tips describe shown panels; the setters
// replace them through panelToggles->set when a panel changes.
void AppDelegate::configurePanelToggles()
{
    // The callbacks are kept by the bar, so they hold a weak pointer and do nothing once the
    // controller is gone.
    QPointer<AppDelegate> weak(this);
    auto call = [weak](void (AppDelegate::*action)()) {
        return [weak, action] {
            if (weak)
                (weak.data()->*action)();
        };
    };
    panelToggles->configure({
        {panels::reelIcon(), "Hide Timeline Clips", call(&AppDelegate::toggleClipsPanel)},
        {panels::panelIcon("flowchart", "Flow Panel"), "Hide Flow Panel (Ctrl+5)", call(&AppDelegate::toggleFlowPanel)},
        {panels::panelIcon("film", "Clip Groups"), "Hide Clip Groups", call(&AppDelegate::toggleGroupsPanel)},
        {panels::panelIcon("photo.stack", "Stills"), "Hide Stills (Ctrl+6)", call(&AppDelegate::toggleStills)},
        {panels::panelIcon("sidebar.right", "Inspector"), "Hide Inspector (Ctrl+4)",
         call(&AppDelegate::toggleInspector)},
    });
}

// Applies the stored layout through the same setters the buttons use, so views, buttons and tips
// agree. The setters also write their setting back, so the stills, clips and groups keys exist
// after the first run even if the user touched nothing.
void AppDelegate::restorePanels()
{
    // Read before any panel is changed, because placing the divider depends on this share.
    if (const auto share = defaults().doubleValue("PlayerShare"))
        flowDividerShare = panels::restoredShare(*share);
    // The flow panel and the inspector are touched just when stored as hidden; otherwise they stay
    // as they were built.
    if (defaults().boolValue("FlowPanelHidden").value_or(false))
        setFlowPanel(false);
    if (defaults().boolValue("InspectorHidden").value_or(false))
        setInspector(false);
    // Missing or not a Bool: the stills panel starts hidden.
    setStills(!defaults().boolValue("StillsHidden").value_or(true));
    // The keys store "hidden" while the setters take "visible", hence the negation. A missing key
    // leaves the clips shown.
    setClipsPanel(!defaults().boolValue("ClipsHidden").value_or(false));
    // Missing: the groups panel starts hidden.
    setGroupsPanel(!defaults().boolValue("GroupsHidden").value_or(true));
}

// Without panes this returns before the button and the stored setting change, so an earlier choice
// is kept.
void AppDelegate::setFlowPanel(bool visible)
{
    if (!previewPanel->hasPanes())
        return;
    previewPanel->flowPane()->setHidden(!visible);
    QString tip;
    if (!visible) {
        placeDivider();
        QPointer<AppDelegate> weak(this);
        // Runs after the current event is handled, when the split has had a chance to settle. The
        // controller may be gone by then, so the pointer is tested first.
        platform::dispatch::mainAsync([weak] {
            if (!weak)
                return;
            weak->placeDivider();
            weak->previewPanel->update();
        });
        tip = "Show Flow Panel (Ctrl+5)";
    } else {
        // Brings the divider back to the kept share: with 0.6 and a width of 1000 it lands at 600.
        previewPanel->setDividerPosition(int(previewPanel->width() * flowDividerShare));
        tip = "Hide Flow Panel (Ctrl+5)";
    }
    panelToggles->set(kFlowToggle, visible, tip);
    defaults().set("FlowPanelHidden", !visible);
}

// The button and the stored setting change even when the sidebar doesn't exist.
void AppDelegate::setInspector(bool visible)
{
    if (sidebar)
        sidebar->setHidden(!visible);
    // The three side panels share one resize handle. Its state is worked out after the panel has
    // changed, since the test reads the views themselves; setStills and setGroupsPanel do the
    // same.
    sidebarHandle->setHidden(
        panels::handleHidden(hiddenOrAbsent(sidebar), hiddenOrAbsent(stillsView), hiddenOrAbsent(groupsView)));
    panelToggles->set(kInspectorToggle, visible, visible ? "Hide Inspector (Ctrl+4)" : "Show Inspector (Ctrl+4)");
    defaults().set("InspectorHidden", !visible);
}

void AppDelegate::setStills(bool visible)
{
    if (stillsView)
        stillsView->setHidden(!visible);
    sidebarHandle->setHidden(
        panels::handleHidden(hiddenOrAbsent(sidebar), hiddenOrAbsent(stillsView), hiddenOrAbsent(groupsView)));
    panelToggles->set(kStillsToggle, visible, visible ? "Hide Stills (Ctrl+6)" : "Show Stills (Ctrl+6)");
    defaults().set("StillsHidden", !visible);
}

void AppDelegate::setGroupsPanel(bool visible)
{
    if (groupsView)
        groupsView->setHidden(!visible);
    sidebarHandle->setHidden(
        panels::handleHidden(hiddenOrAbsent(sidebar), hiddenOrAbsent(stillsView), hiddenOrAbsent(groupsView)));
    panelToggles->set(kGroupsToggle, visible, visible ? "Hide Clip Groups" : "Show Clip Groups");
    defaults().set("GroupsHidden", !visible);
    // Reloaded on showing, after the view is unhidden; hiding the panel skips that work.
    if (visible)
        reloadGroupsPanel();
}

// The thin dividers belong to the strip and follow it, or lines would remain around an empty
// space. They are weakly held, so those already deleted are skipped.
void AppDelegate::setClipsPanel(bool visible)
{
    clipsArea->setHidden(!visible);
    for (const QPointer<QFrame>& divider : clipsDividers)
        if (divider)
            divider->setHidden(!visible);
    panelToggles->set(kClipsToggle, visible, visible ? "Hide Timeline Clips" : "Show Timeline Clips");
    defaults().set("ClipsHidden", !visible);
}

// The toggles read the state from the view, not from the stored setting, so they flip what the
// user sees. An absent panel counts as hidden, and its toggle therefore asks to show it.
void AppDelegate::toggleFlowPanel()
{
    if (previewPanel->hasPanes())
        setFlowPanel(previewPanel->flowPane()->isHidden());
}

void AppDelegate::toggleInspector() { setInspector(hiddenOrAbsent(sidebar)); }

void AppDelegate::toggleStills() { setStills(hiddenOrAbsent(stillsView)); }

void AppDelegate::toggleGroupsPanel() { setGroupsPanel(hiddenOrAbsent(groupsView)); }

void AppDelegate::toggleClipsPanel() { setClipsPanel(clipsArea->isHidden()); }

// Gives the side panels one common width within the limits. The member keeps the fraction while
// the widgets get whole pixels: an allowed 260.7 is stored as such and shown as 260.
void AppDelegate::setSidebarWidth(double width)
{
    sidebarWidth = std::clamp(width, sidebarMinimum, sidebarMaximum);
    for (QWidget* panel : {sidebar.data(), stillsView.data(), groupsView.data()})
        if (panel)
            panel->setFixedWidth(int(sidebarWidth));
}

// Builds the selector and the pages in one loop over kToolTabs, so segment i and page i belong to
// the same tool. Both are returned without a parent for the caller to place; the members set here
// don't own them.
AppDelegate::GradingTabs AppDelegate::makeGradingTabs()
{
    auto* selector = new ToolSelector;
    selector->setAccessibleName("Color Tools");
    selector->setToolTip(
        "Color tools: Primaries, Custom Curves, Hue Curves, HSL Mask, Advanced White Balance and Shape Mask");
    selector->setSegmentCount(int(kToolTabs.size()));
    std::vector<QImage> symbols;
    auto* pages = new QTabWidget;
    // The selector replaces the tab bar; the tab titles are still set because auditControls prints
    // them.
    pages->tabBar()->hide();
    pages->setDocumentMode(true);
    for (std::size_t i = 0; i < kToolTabs.size(); ++i) {
        const ToolTab& tab = kToolTabs[i];
        symbols.push_back(platform::ui::symbolPixmap(tab.symbol, kSegmentSymbol, Qt::black).toImage());
        selector->setSegmentToolTip(int(i), tab.title);
        QWidget* page = makeGradingPage(int(i));
        page->setObjectName(tab.builder);
        pages->addTab(previewPane(page, 0, 0), tab.title);
    }
    selector->setSymbols(std::move(symbols));
    // changeGradingTab: the inspector's handler switches the pages.
    selector->action = [this, selector] { changeGradingTab(selector->selectedSegment()); };
    // Segment, title label and page are each set to the first tool here, so that they agree from
    // the start.
    selector->setSelectedSegment(0);
    selector->setFixedSize(kSegmentWidth * int(kToolTabs.size()), kSegmentHeight);
    // The edit marks cover the selector exactly and let its clicks through.
    auto* overlay = new QHBoxLayout(selector);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(toolMarks);
    toolSelector = selector;
    activeGradingTool->setText(kToolTabs[0].title);
    gradingTabs = pages;
    pages->setCurrentIndex(0);
    return {selector, pages};
}

void AppDelegate::updateZoomTitle() { zoomMenu->setText(player::zoomTitle(player()->zoom(), player()->percent())); }

// A non-null videoWindow means detached, so call this after that pointer is set or cleared. The
// button shows just a symbol, so the tip also serves as its accessible name.
void AppDelegate::updateDetachButton()
{
    const bool detached = videoWindow != nullptr;
    const char* symbol = detached ? "arrow.down.right.and.arrow.up.left" : "arrow.up.left.and.arrow.down.right";
    const QString tip =
        detached ? "Bring the video back to the player" : "Open the video in its own window (for another monitor)";
    detachButton->setIcon(platform::ui::symbolIcon(symbol, kDetachSymbol));
    detachButton->setToolTip(tip);
    detachButton->setAccessibleName(tip);
}
