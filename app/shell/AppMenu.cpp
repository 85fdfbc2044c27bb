// The menu bar: the application menu, Edit, View and Help, and the playback-quality submenu.
//
// A row's action is empty while the part of the application that owns its command is not there
// yet (the name in the comment is the controller member that will carry it); such rows are shown
// disabled.

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include "app/shell/App.hpp"
#include "app/shell/MenuTable.hpp"
#include "app/shell/Updates.hpp"
#include "platform/dispatch/MainQueue.hpp"

namespace {

// Fills the menu bar by adding rows of title, shortcut and action to each menu in display order,
// with most actions calling back into the controller. Editing commands go to the focused widget
// instead. The playback qualities are built separately as checkable actions, because the View menu
// and the player's zoom menu each ask for a set; the controller records both sets so their state
// can be updated together. makeMenu has to run before makeMainWindow, which moves the finished bar
// into the window.
struct PlaybackQuality {
    const char* title;
    int divisor;
};
constexpr PlaybackQuality kPlaybackQualities[] = {{"Full", 1}, {"Half", 2}, {"Quarter", 4}};

// Any divisor other than 1 and 2 is described as a quarter, so a new entry in the table needs its
// own wording here.
QString playbackQualityTip(int divisor)
{
    if (divisor == 1)
        return "Play at the full picture size";
    return QString("Play at ") + (divisor == 2 ? "half" : "a quarter of") +
        " the size, for smoother playback; the paused frame stays full";
}

// The focused widget is looked up when the item is chosen, not when the menu is built. The handler
// keeps the pointer and not the text, so the command must outlive the menu, as the string literals
// passed here do.
std::function<void()> toFocus(const char* command)
{
    return [command] { sendToFocusedWidget(command); };
}

} // namespace

void AppDelegate::makeMenu()
{
    mainMenu = std::make_unique<QMenuBar>();

    QMenu* application = mainMenu->addMenu("Quorin Pro");
    addRows(application,
            {
                {"About Quorin Pro", {}, [this] { showAbout(); }},
                MenuRow::line(),
            });
    // Qt menus do not show their actions' tips unless this is turned on.
    application->setToolTipsVisible(true);
    // The update item arrives as a finished action rather than a row, so the rows are added in two
    // calls, and the order of the calls sets its place.
    application->addAction(Updates::menuItem(application));
    addRows(application,
            {
                {"Send Diagnostics…", {}, [this] { sendDiagnostics(); }},
                MenuRow::line(),
                {"Uninstall Quorin Pro…", {}, [this] { uninstallMirandel(); }},
                MenuRow::line(),
                {"Quit Quorin Pro", QKeySequence("Ctrl+Q"), [] { QApplication::quit(); }},
            });

    QMenu* edit = mainMenu->addMenu("Edit");
    addRows(edit,
            {
                {"Undo", QKeySequence("Ctrl+Z"), [this] { undo(); }},
                {"Redo", QKeySequence("Ctrl+Shift+Z"), [this] { redo(); }},
                {"Cut", QKeySequence("Ctrl+X"), toFocus("cut")},
                {"Copy", QKeySequence("Ctrl+C"), toFocus("copy")},
                {"Paste", QKeySequence("Ctrl+V"), toFocus("paste")},
                {"Select All", QKeySequence("Ctrl+A"), toFocus("selectAll")},
            });

    QMenu* view = mainMenu->addMenu("View");
    addRows(view,
            {
                {"Toggle Floating Scopes", {}, [this] { toggleFloatingScopes(); }},
                {"Show/Hide Inspector", QKeySequence("Ctrl+4"), [this] { toggleInspector(); }},
                {"Show/Hide Flow Panel", QKeySequence("Ctrl+5"), [this] { toggleFlowPanel(); }},
                {"Show/Hide Stills", QKeySequence("Ctrl+6"), [this] { toggleStills(); }},
                {"Zoom In", QKeySequence("Ctrl++"), [this] { zoomIn(); }},
                {"Zoom Out", QKeySequence("Ctrl+-"), [this] { zoomOut(); }},
                {"Zoom to Fit", QKeySequence("Shift+Z"), [this] { zoomToFit(); }},
            });
    QMenu* quality = view->addMenu("Playback Quality");
    quality->setToolTipsVisible(true);
    // Creates three actions for this submenu; makePlayerColumn later asks for three more for the
    // zoom menu.
    for (QAction* item : playbackQualityItems())
        quality->addAction(item);

    // Continues the Edit menu begun above, so these rows follow Select All. The handlers read
    // selectedFlow and fetch the flow editor when chosen, and so act on the selection of that
    // moment.
    addRows(edit,
            {
                {"New Flow", QKeySequence("Ctrl+F"), [this] { newFlow(); }},
                {"Enable/Disable Flow", QKeySequence("Ctrl+D"), [this] { flowEditor().toggleChosenFlows(); }},
                {"Grab Still", QKeySequence("Ctrl+Alt+G"), [this] { grabStill(); }},
                {"Apply Grade from Still", {}, [this] { applySelectedStill(); }},
                {"Reset Flow Grade", {}, [this] { flowEditor().resetNode(selectedFlow); }},
                {"Delete Flow", QKeySequence("Ctrl+Backspace"), [this] { flowEditor().deleteSelectedNode(); }},
            });

    QMenu* help = mainMenu->addMenu("Help");
    addRows(help,
            {
                {"Quorin Pro Help", QKeySequence("Ctrl+?"), [this] { openHelp(); }},
                {"Quorin Pro Website", {}, [this] { openWebsite(); }},
                MenuRow::line(),
                {"Send Diagnostics…", {}, [this] { sendDiagnostics(); }},
            });
}

std::vector<QAction*> AppDelegate::playbackQualityItems()
{
    std::vector<QAction*> items;
    for (const PlaybackQuality& quality : kPlaybackQualities) {
        // The controller owns them: the menu bar may already be the window's, or not made at all.
        auto* item = new QAction(quality.title, this);
        item->setData(quality.divisor);
        item->setToolTip(playbackQualityTip(quality.divisor));
        // The actions are not put in an exclusive group, so Qt does not clear one check mark when
        // another is set.
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item] { choosePlaybackQuality(item); });
        items.push_back(item);
        // The list grows with each call and is not cleared, so it covers the items of both menus.
        playbackQualityMenuItems.emplace_back(item);
    }
    QPointer<AppDelegate> weak(this);
    // The update waits for a later turn of the main queue, by which time the caller has put the
    // returned items in its menu. The weak pointer covers a controller destroyed in between.
    platform::dispatch::mainAsync([weak] {
        if (weak)
            weak->updatePlaybackQualityItems();
    });
    return items;
}
