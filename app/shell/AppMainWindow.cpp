// The main window and the view tree below its header: the scope area, the player with its tool bar
// and transport beside the flow panel, the side panels, the clip strip and the grading row.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/controls/GiveWay.hpp"
#include "app/controls/SharedUI.hpp"
#include "app/shell/App.hpp"
#include "app/timeline/TimelineDropView.hpp"
#include "app/shell/AttachedLine.hpp"
#include "app/shell/PanelLayout.hpp"
#include "app/shell/Updates.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"
#include "platform/ui/Symbols.hpp"

namespace {

// Builds the main window from the outside in: makeMainWindow places a header and one column on the
// content widget, and the make... helpers each return a widget for the caller's layout. The player
// column and flow area become the panes of previewPanel before makeMainRow puts that panel beside
// the side panels, and the grading tabs exist before makeBottomBlock arranges them. makeMenu has
// to run earlier, because the menu bar is taken over here. Afterwards control comes back through
// button signals and stored callbacks, which call the controller's methods.
constexpr int kContentWidth = 1440;
constexpr int kContentHeight = 900;
constexpr int kMinimumWidth = 1300;
constexpr int kMinimumHeight = 810;
constexpr double kLogoHeight = 28;
constexpr int kMarginSide = 22;
constexpr int kMarginTop = 18;
constexpr int kMarginBottom = 20;
constexpr int kOuterSpacing = 14;
constexpr int kColumnSpacing = 13;
constexpr double kHeaderSymbol = 13;
constexpr int kToolBarHeight = 22;
constexpr int kTimeBarHeight = 28;
constexpr int kSplitMinimumHeight = 220;
constexpr int kHandleWidth = 16;
constexpr int kSidePanelGap = 12;
// A clip card's height; the clip scroll view is 8 higher.
constexpr int kClipCardHeight = 122;
constexpr int kTabAreaMinimum = 290;
constexpr int kPagesTop = 35;
constexpr int kToolTitleCentre = 13;
constexpr int kSelectorHeight = 26;
constexpr int kBottomSpacing = 14;
constexpr double kBottomShare = 0.34;
constexpr double kDividerWhite = 0.22;
constexpr int kPlayerInset = 10;
constexpr int kFlowInset = 12;

// One row of the zoom menu. The percent goes to chooseZoom as it stands, and "Fit" carries 0
// because it has no fixed percentage.
struct ZoomItem {
    const char* title;
    double percent;
};
constexpr std::array<ZoomItem, 9> kZoomItems{{{"Fit", 0},
                                              {"12.5%", 12.5},
                                              {"25%", 25},
                                              {"50%", 50},
                                              {"75%", 75},
                                              {"100% (Actual Size)", 100},
                                              {"150%", 150},
                                              {"200%", 200},
                                              {"300%", 300}}};

struct TransportItem {
    const char* symbol;
    const char* tip;
    void (AppDelegate::*action)();
};

// The window's content, a drop view for Final Cut projects: the calibrated dark background
// everything else is placed on.
QWidget* makeContentView(QWidget* content)
{
    // A child widget does not paint its palette's window colour by itself, so without the
    // automatic fill the colour set below would not show. The same widget is returned, which lets
    // the call wrap makeDropView.
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, platform::ui::panelBackground());
    content->setPalette(palette);
    return content;
}

// A divider line of the column: one point of a dim grey.
QFrame* dividerLine()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::NoFrame);
    // As on the content view, the fill is what makes the line visible: with no frame shape,
    // nothing else draws it. Its position and length are left to the AttachedLine made for it.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, platform::ui::calibratedWhite(kDividerWhite));
    line->setPalette(palette);
    return line;
}

// Gives a button a symbol in place of text. The description serves as both tip and accessible
// name, since an icon alone tells a screen reader nothing. It also makes the button flat, so a
// caller that wants a frame must call setFlat(false) afterwards.
void headerIcon(QPushButton* button, const char* symbol, const QString& description)
{
    button->setIcon(platform::ui::symbolIcon(symbol, kHeaderSymbol));
    button->setFlat(true);
    button->setToolTip(description);
    button->setAccessibleName(description);
}

// Wraps a layout in a widget of its own, which then owns it. The margins are set to zero here, so
// a caller that wants others must set them after this call; the layout's spacing is left as it
// was.
QWidget* plainBox(QLayout* layout)
{
    auto* box = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    box->setLayout(layout);
    return box;
}

// Keeps the bottom block at its share of the content's height, never below what its pages need.
class BottomShare : public QObject {
public:
    // The content is both parent and watched object, so this helper is destroyed along with it.
    // The block is held weakly because it may be destroyed first.
    BottomShare(QWidget* content, QWidget* block, int least) : QObject(content), m_block(block), m_least(least)
    {
        content->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on the new height carried by the event. At a content height of 900 the share is
        // 306, below the least of 330 passed by makeMainWindow, so the block gets 330; at 1200 it
        // gets 408. Up to a height of about 970 the least decides.
        if (event->type() == QEvent::Resize && m_block) {
            const int height = static_cast<QResizeEvent*>(event)->size().height();
            m_block->setFixedHeight(std::max(int(kBottomShare * height), m_least));
        }
        // The base filter returns false, so the content still receives its own resize event and
        // lays itself out.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_block;
    int m_least;
};

} // namespace

void AppDelegate::makeMainWindow()
{
    window = std::make_unique<QMainWindow>();
    window->setWindowTitle("Quorin Pro");
    // Kept when closed, so that it can be shown again.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // The menu bar sits inside the window here: the sizes are the content's, below it.
    int menuHeight = 0;
    // The height is read before release() empties mainMenu, and setMenuBar makes the window the
    // bar's owner. From here on mainMenu is null, so later code must reach the bar through the
    // window. Without a menu the height stays 0 and the window sizes equal the content sizes.
    if (mainMenu) {
        menuHeight = mainMenu->sizeHint().height();
        window->setMenuBar(mainMenu.release());
    }
    // With a menu bar 22 high, for example, the window opens at 1440 by 922 and cannot shrink
    // below 1300 by 832, which leaves the content 900 and 810.
    window->resize(kContentWidth, kContentHeight + menuHeight);
    window->setMinimumSize(kMinimumWidth, kMinimumHeight + menuHeight);
    // Routes the window's close and state changes through the controller's eventFilter, which asks
    // whether to quit and records full screen. Without it, closing the window would skip the save
    // made there.
    watchWindow(window.get());
    configurePanelToggles();

    QWidget* content = makeContentView(makeDropView());
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(kMarginSide, kMarginTop, kMarginSide, kMarginBottom);
    outer->setSpacing(kOuterSpacing);
    StackView* header = stack({logoView(kLogoHeight)}, false, 6);
    header->addFlexibleSpace();
    header->addView(Updates::button());
    header->setCustomSpacing(12, Updates::button());
    header->addView(panelToggles);
    outer->addWidget(header);

    makeScopes();
    QWidget* playerColumn = makePlayerColumn();
    QWidget* flowArea = makeFlowArea();
    // The player ends 10 before the divider's line, the flow panel starts 12 after it.
    const int grab = PreviewSplitView::paneInset();
    // Each pane's inset is reduced by the split view's own paneInset, so the two add up to the
    // wanted distance. If paneInset were 4, the player's pane would get 6 and the flow's 7.
    previewPanel->setPanes(previewPane(playerColumn, 0, kPlayerInset - grab),
                           previewPane(flowArea, kFlowInset - grab - 1, 0));
    previewPanel->setMinimumHeight(kSplitMinimumHeight);
    // The callbacks below are kept by previewPanel and may be called late, so they hold the
    // controller weakly and test it before use.
    QPointer<AppDelegate> weak(this);
    previewPanel->resized = [weak] {
        // The divider is placed on a later turn of the main queue, not inside the resize that
        // reports the change. The controller is tested when the queued call runs, as it may be
        // gone by then.
        platform::dispatch::mainAsync([weak] {
            if (weak)
                weak->placeDivider();
        });
    };
    previewPanel->userMoved = [weak] {
        if (weak)
            weak->splitViewDidResizeSubviews();
    };

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(kColumnSpacing);
    // The main row has the column's only stretch. The clip area has a fixed height and the bottom
    // block gets one from BottomShare, so spare height goes to the player and side panels.
    columnLayout->addWidget(makeMainRow(), 1);
    columnLayout->addWidget(makeClipsArea());
    const GradingTabs tabs = makeGradingTabs();
    QWidget* bottom = makeBottomBlock(tabs);
    columnLayout->addWidget(bottom);
    outer->addWidget(column, 1);
    // The least height is the sum of the block's parts: 26 for the selector, 14 of spacing and 290
    // for the tab area, 330 in all. A change to one of those parts in makeBottomBlock has to be
    // reflected here. The filter is installed before the content joins the window, so it sees the
    // resize that follows.
    new BottomShare(content, bottom, kSelectorHeight + kBottomSpacing + kTabAreaMinimum);

    // The lines above and below the clip strip, and the one under the tool selector.
    clipsDividers.emplace_back(dividerLine());
    // The offsets depend on the column's spacing of 13: 7 above the strip and 6 below it put both
    // lines near the middle of their gaps. The 7 under the selector is likewise half of the
    // block's spacing of 14. Change the spacings and these have to follow.
    new AttachedLine(clipsDividers.back(), column, clipsArea, AttachedLine::Edge::top, -7);
    clipsDividers.emplace_back(dividerLine());
    new AttachedLine(clipsDividers.back(), column, clipsArea, AttachedLine::Edge::bottom, 6);
    new AttachedLine(dividerLine(), column, tabs.selector, AttachedLine::Edge::bottom, 7);
    refreshFlow(true);
    window->setCentralWidget(content);
    // Comes last, once the panels it works on have been built and placed in the window.
    restorePanels();
}

QWidget* AppDelegate::makePlayerColumn()
{
    playerHighlight->setProperty("tag", 0);
    playerInvert->setProperty("tag", 1);
    // The casts give both buttons one common type, which the braced list needs. They share one
    // handler, which is passed the button that was clicked; the tag set above stays on it as 0 or
    // 1.
    for (QAbstractButton* matte : {static_cast<QAbstractButton*>(playerHighlight.get()),
                                   static_cast<QAbstractButton*>(playerInvert.get())}) {
        matte->setCheckable(true);
        matte->setEnabled(false);
        // Connected to clicked rather than toggled, here and for the other switches: clicked is
        // not emitted by setChecked, so code can update a button's state without running its
        // handler again.
        connect(matte, &QAbstractButton::clicked, this, [this, matte] { togglePlayerMatte(matte); });
    }
    playerHighlight->setToolTip("Highlight: show the HSL Mask's selection (the rest in gray); on the Shape Mask "
                                "page, the selected shape's");
    playerInvert->setToolTip("Invert: change everything except the HSL Mask's selection; on the Shape Mask page, "
                             "outside the selected shape");
    playerHighlight->setAccessibleName("Highlight");
    playerInvert->setAccessibleName("Invert");

    headerIcon(wipeButton, "rectangle.split.2x1", "Wipe: Compare the Selected Still with the Clip");
    wipeButton->setCheckable(true); // toggleWipe: the stills' handler
    headerIcon(safeZoneButton, "rectangle.dashed", "Show Title/Action Safe Zones");
    safeZoneButton->setCheckable(true);
    connect(safeZoneButton.get(), &QPushButton::clicked, this, [this] { toggleSafeZones(); });
    headerIcon(legendButton, "list.bullet.rectangle", "Show the False Color Legend");
    legendButton->setCheckable(true);
    connect(legendButton.get(), &QPushButton::clicked, this, [this] { toggleZoneLegend(); });
    // Starts hidden although it is added to the tool bar below, where its place in the order is
    // kept for when it is shown.
    legendButton->hide();
    headerIcon(bypass, "eye", "Show Original");
    bypass->setCheckable(true);
    connect(bypass.get(), &QPushButton::clicked, this, [this] { toggleBypass(); });

    zoomMenu->setFlat(true);
    zoomMenu->setFont(platform::ui::systemFont(11));
    zoomMenu->setText("Fit");
    QMenu* zoomItems = zoomMenu->menu();
    for (const ZoomItem& item : kZoomItems) {
        QAction* action = zoomItems->addAction(item.title);
        action->setData(item.percent);
        // The percentage is copied into the handler, and the action carries it as data too, so an
        // entry can be matched to a zoom value without reading its title.
        connect(action, &QAction::triggered, this, [this, percent = item.percent] { chooseZoom(percent); });
    }
    zoomItems->addSeparator();
    zoomItems->addSection("Playback Quality");
    // These are new actions, separate from those in the View menu. Adding an action to a menu does
    // not hand it over: the controller stays the owner.
    for (QAction* item : playbackQualityItems())
        zoomItems->addAction(item);
    zoomMenu->setToolTip("Zoom and Playback Quality");
    zoomMenu->setAccessibleName("Zoom");
    QPointer<AppDelegate> weak(this);
    // The player reports zoom changes through this callback, so the menu's title can also follow a
    // zoom that was not chosen from the menu.
    player()->onZoom = [weak] {
        if (weak)
            weak->updateZoomTitle();
    };

    QLabel* toolBarTitle = caption("Player");
    StackView* toolBar = stack({toolBarTitle}, false, 10);
    toolBar->addFlexibleSpace();
    for (QWidget* view : {static_cast<QWidget*>(legendButton.get()), static_cast<QWidget*>(playerHighlight.get()),
                          static_cast<QWidget*>(playerInvert.get()), static_cast<QWidget*>(wipeButton.get()),
                          static_cast<QWidget*>(safeZoneButton.get()), static_cast<QWidget*>(bypass.get()),
                          static_cast<QWidget*>(zoomMenu.get())})
        toolBar->addView(view);
    toolBar->setFixedHeight(kToolBarHeight);
    // In a narrow player the title goes first, then the safe-zone and wipe switches: no title is cut.
    new GiveWay(toolBar, {toolBarTitle, safeZoneButton.get(), wipeButton.get()});

    scrubber->setToolTip("Time in the clip: drag to move through it");
    scrubber->setAccessibleName("Clip Time");
    scrubber->action = [this] { scrub(); };
    // Letting go of the knob loads the exact frame and moves Final Cut's playhead.
    connect(scrubber.get(), &QSlider::sliderReleased, this, [this] { scrub(); });

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(toolBar);
    // The player takes the spare height; the tool bar above and the time bar below are fixed at 22
    // and 28.
    layout->addWidget(player(), 1);
    layout->addWidget(makeTimeBar());
    return column;
}

QWidget* AppDelegate::makeTimeBar()
{
    // The action is a pointer to a controller method, so the loop below can connect the buttons
    // with one handler.
    struct TransportButton {
        const char* symbol;
        const char* tip;
        void (AppDelegate::*action)();
    };
    const std::array<TransportButton, 4> transport{{{"backward.fill", "Back one second", &AppDelegate::stepBack},
                                                    {"stop.fill", "Stop", &AppDelegate::stopPlayback},
                                                    {"play.fill", "Play", &AppDelegate::togglePlay},
                                                    {"forward.fill", "Forward one second", &AppDelegate::stepForward}}};
    StackView* group = stack({}, false, 6);
    for (const TransportButton& item : transport) {
        auto* button = new QPushButton;
        headerIcon(button, item.symbol, item.tip);
        // The method pointer is copied into the handler. The table is local to this method, so a
        // captured reference to the item would dangle by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, action = item.action] { (this->*action)(); });
        group->addView(button);
        // The tip also identifies the button to keep in playButton. Rewording "Play" in the table
        // requires the same change here, or playButton is not set.
        if (QString(item.tip) == "Play")
            playButton = button;
    }
    headerIcon(loopButton, "repeat", "Loop Playback");
    loopButton->setCheckable(true);
    connect(loopButton.get(), &QPushButton::clicked, this, [this] { toggleLoop(); });
    // Undoes the flat look that headerIcon has just given the button.
    loopButton->setFlat(false);
    group->addView(loopButton);
    detachButton->setFlat(false);
    connect(detachButton.get(), &QPushButton::clicked, this, [this] { toggleVideoWindow(); });
    updateDetachButton();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(2, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->addWidget(timeLabel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(group, 0, 1, Qt::AlignCenter);
    grid->addWidget(detachButton, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    // Equal stretch on the outer columns and none on the middle one keeps the transport buttons
    // centred while the time label and the detach button differ in width, as long as both fit
    // their share.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    QWidget* bar = plainBox(grid);
    // Set again because plainBox has just cleared the margins; without this the time label would
    // lose its left inset of 2.
    grid->setContentsMargins(2, 0, 0, 0);
    bar->setFixedHeight(kTimeBarHeight);
    return bar;
}

QWidget* AppDelegate::makeMainRow()
{
    // A panel that already exists is kept and only placed in the new row.
    if (!sidebar)
        sidebar = makeSidebar();
    if (!stillsView)
        stillsView = makeStillsPanel();
    if (!groupsView)
        groupsView = makeGroupsPanel();
    // A missing setting is passed on as 0, and panels::sidebarWidth turns the stored number into
    // the width to use.
    setSidebarWidth(panels::sidebarWidth(platform::Defaults::standard().doubleValue("InspectorWidth").value_or(0)));
    sidebarHandle->setFixedWidth(kHandleWidth);
    QPointer<AppDelegate> weak(this);
    // The sidebar lies to the right of the handle, so the distance is subtracted: from a width of
    // 300, a distance of -20 gives 320.
    sidebarHandle->dragged = [weak](double distance) {
        if (weak)
            weak->setSidebarWidth(weak->sidebarWidth - distance);
    };
    // The width is stored when the drag ends, not at each step, under the same key that is read
    // above.
    sidebarHandle->finished = [weak] {
        if (weak)
            platform::Defaults::standard().set("InspectorWidth", weak->sidebarWidth);
    };

    auto* row = new QHBoxLayout;
    // No general spacing: the handle's own width of 16 separates the preview from the panels, and
    // the gaps between panels are added one by one.
    row->setSpacing(0);
    row->addWidget(previewPanel, 1);
    row->addWidget(sidebarHandle);
    row->addWidget(groupsView);
    row->addSpacing(kSidePanelGap);
    row->addWidget(stillsView);
    row->addSpacing(kSidePanelGap);
    row->addWidget(sidebar);
    return plainBox(row);
}

QWidget* AppDelegate::makeClipsArea()
{
    auto* scroll = new QScrollArea;
    clipScroll = scroll;
    scroll->setWidget(clipStrip);
    // The strip keeps its own size instead of being fitted to the viewport, so it can grow wider
    // than the window and be scrolled sideways.
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // Leaves the viewport unpainted so that the content's dark background shows behind the cards.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    scroll->setFixedHeight(kClipCardHeight + 8);

    QLabel* title = caption("Timeline Clips");
    title->setToolTip("Drop a Final Cut project here to load its clips");
    StackView* titleRow = stack({title}, false, 12);
    titleRow->addFlexibleSpace();

    auto* layout = new QVBoxLayout(clipsArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(titleRow);
    layout->addWidget(scroll);
    return clipsArea;
}

QWidget* AppDelegate::makeBottomBlock(const GradingTabs& tabs)
{
    auto* tabArea = new QWidget;
    tabArea->setMinimumHeight(kTabAreaMinimum);
    activeGradingTool->setParent(tabArea);
    auto* tabLayout = new QVBoxLayout(tabArea);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(2, 0, 0, 0);
    titleRow->addWidget(activeGradingTool, 0, Qt::AlignVCenter);
    auto* title = plainBox(titleRow);
    // Twice 13 gives a row 26 high, in which the vertically centred label has its middle 13 below
    // the top. The spacing added next is 35 - 26 = 9, so the pages start 35 below the top of the
    // tab area.
    title->setFixedHeight(2 * kToolTitleCentre);
    tabLayout->addWidget(title);
    tabLayout->addSpacing(kPagesTop - 2 * kToolTitleCentre);
    tabLayout->addWidget(tabs.pages, 1);

    auto* grading = new QHBoxLayout;
    grading->setSpacing(18);
    // Equal stretch shares the width between the grading pages and the scopes, with 18 between
    // them.
    grading->addWidget(tabArea, 1);
    grading->addWidget(scopeDock, 1);

    auto* block = new QVBoxLayout;
    block->setSpacing(kBottomSpacing);
    // Left alignment keeps the selector at its own width; without it the layout would stretch it
    // across the block.
    block->addWidget(tabs.selector, 0, Qt::AlignLeft);
    block->addWidget(plainBox(grading), 1);
    return plainBox(block);
}
