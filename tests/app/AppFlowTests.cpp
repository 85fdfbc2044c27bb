/*
 * Drives the flow panel through a real AppDelegate and checks that cards, links, inspector,
 * buttons and menus agree with the flows stored in the current clip's grade. Most tests build the
 * app by hand: they write the flows into the project, make the menu and then the main window, and
 * call refreshFlow(true) where the cards must be laid out. The label test takes an app from its
 * fixture instead, as it needs keyboard focus. Flow indices start at 0 while the labels on screen
 * start at 1, so index 3 is shown as F4.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/flow/FlowCard.hpp"
#include "app/flow/FlowColumn.hpp"
#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/app/ShownControllerTest.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using testing_support::widgetApplication;

Flow named(const std::string& name, std::vector<std::string> tools)
{
    Flow flow;
    flow.name = name;
    flow.tools = std::move(tools);
    return flow;
}

// A clip whose grade has five flows, the third one bypassed.
void fiveFlows(AppDelegate& app)
{
    // Writes straight into the project, past the edit functions, so no undo step is made and no
    // widget hears of it. Call it before the window is built, or follow it with refreshFlow(true).
    // Index 3 has neither name nor tools, for the checks on an empty card.
    ClipRecord& clip = app.project.clips[app.current()];
    clip.grade.flows =
        std::vector<Flow>{named("Input", {Flow::input}), named("Balance", {"Exposição", "Balanço de branco"}),
                          named("Look", {"Curvas"}), named("", {}), named("Output", {Flow::output})};
    (*clip.grade.flows)[2].bypassed = true;
}

// Compares texts exactly and looks only at the direct entries of a menu, not into submenus. The
// result is null when nothing matches.
QAction* menuItem(QMenuBar* bar, const QString& menu, const QString& title)
{
    for (QAction* top : bar->actions())
        if (top->text() == menu && top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->text() == title)
                    return item;
    return nullptr;
}

struct AppFlowTest : testing::Test {
    void SetUp() override
    {
        // The widget application must exist before a test makes its AppDelegate. The stored
        // auto-arrange choice is removed because one test turns it off, while tests here count on
        // the default, which is on.
        widgetApplication();
        platform::Defaults::standard().remove("AutoArrangeFlows");
    }
};

TEST_F(AppFlowTest, ThePanelShowsTheSelectedClipsFlowsWithLinks)
{
    AppDelegate app;
    fiveFlows(app);
    app.makeMenu();
    app.makeMainWindow();
    app.window->show();
    app.refreshFlow(true);
    const auto columns = app.flowDocument->columns();
    ASSERT_EQ(columns.size(), 5u);
    // Links join neighbours, so five cards in a row have four. The card text is the flow's number
    // and not its name: index 1 is called Balance but reads F2.
    EXPECT_EQ(app.flowDocument->links().size(), 4u);
    EXPECT_EQ(columns[1]->card()->text(), "F2");
    EXPECT_TRUE(columns[2]->card()->inactive);
    EXPECT_FALSE(columns[3]->card()->hasTools);
    EXPECT_EQ(app.selectedFlow, 0);
    EXPECT_EQ(app.inspectorTitle->text(), "Inspector · F1");
    // The first card starts at x = 24 and the next at 154, a step of 130 along the same row.
    EXPECT_EQ(columns[0]->origin(), QPointF(24, app.flowRowY()));
    EXPECT_EQ(columns[1]->origin(), QPointF(154, app.flowRowY()));

    QTest::mouseClick(columns[3]->card(), Qt::LeftButton);
    EXPECT_EQ(app.selectedFlow, 3);
    EXPECT_EQ(app.inspectorTitle->text(), "Inspector · F4");
}

TEST_F(AppFlowTest, AClipWithoutFlowsHasNoCardsNoSelectionAndOnlyTheLibraryTab)
{
    AppDelegate app;
    app.project.clips[app.current()].grade.flows.reset();
    app.makeMenu();
    app.makeMainWindow();
    app.window->show();
    // A flow-only tab is opened first, so that the refresh has to fall back to tab 0 when it finds
    // no flows.
    app.showInspectorTab(2);
    app.refreshFlow(true);
    EXPECT_TRUE(app.flowDocument->columns().empty());
    EXPECT_EQ(app.selectedFlow, -1);
    EXPECT_EQ(app.inspectorTitle->text(), "Inspector");
    EXPECT_FALSE(app.settingsTab->isEnabled());
    EXPECT_FALSE(app.logTab->isEnabled());
    EXPECT_EQ(app.inspectorTab, 0);
    EXPECT_FALSE(app.resetFlowButton->isEnabled());
    EXPECT_FALSE(app.enableFlowButton->isEnabled());
    EXPECT_FALSE(app.deleteFlowButton->isEnabled());
    EXPECT_EQ(app.bypassAllButton->toolTip(), "Disable All Flows");
    // Without cards the document keeps a small minimum size, yet it is still at least as wide as
    // the visible canvas.
    EXPECT_EQ(app.flowDocument->minimumDocumentSize(), QSizeF(60, 40));
    EXPECT_GE(app.flowDocument->width(), app.flowCanvas->viewport()->width());
}

TEST_F(AppFlowTest, TheBypassAllAndAutoArrangeButtonsFollowTheState)
{
    AppDelegate app;
    fiveFlows(app);
    app.makeMenu();
    app.makeMainWindow();
    // One bypassed flow out of five is not enough to turn the button round: it offers to enable
    // only after the toggle has disabled them all.
    EXPECT_EQ(app.bypassAllButton->toolTip(), "Disable All Flows");
    app.toggleAllFlows();
    EXPECT_EQ(app.bypassAllButton->toolTip(), "Enable All Flows");
    EXPECT_TRUE(app.autoArrangeFlows());
    EXPECT_TRUE(app.arrangeFlowsButton->toolTip().startsWith("Auto-Arrange Flows is on"));
    app.toggleAutoArrangeFlows();
    EXPECT_FALSE(app.autoArrangeFlows());
    EXPECT_EQ(platform::Defaults::standard().boolValue("AutoArrangeFlows"), false);
    EXPECT_TRUE(app.arrangeFlowsButton->toolTip().startsWith("Auto-Arrange Flows is off"));
}

TEST_F(AppFlowTest, MarqueeBackgroundClickAndDoubleClick)
{
    AppDelegate app;
    fiveFlows(app);
    app.makeMenu();
    app.makeMainWindow();
    app.window->show();
    app.refreshFlow(true);
    const auto columns = app.flowDocument->columns();
    const QRectF second = columns[2]->cardFrame();
    const QRectF fourth = columns[4]->cardFrame();
    // The cards share a row, so a rectangle from centre to centre would have no height; the 5
    // points give it some. It touches cards 2, 3 and 4: the first becomes the selected flow and
    // the others go into the extra set.
    app.flowDocument->marquee(QRectF(second.center(), fourth.center() + QPointF(0, 5)));
    EXPECT_EQ(app.selectedFlow, 2);
    EXPECT_EQ(app.extraSelectedFlows, (std::set<int>{3, 4}));
    EXPECT_TRUE(columns[4]->card()->chosen());
    // A marquee that touches no card clears the extra selection but leaves the selected flow
    // alone, and so does a click on the background.
    app.flowDocument->marquee(QRectF(0, 0, 5, 5));
    EXPECT_EQ(app.selectedFlow, 2);
    EXPECT_TRUE(app.extraSelectedFlows.empty());
    app.extraSelectedFlows = {0};
    app.flowDocument->backgroundClick();
    EXPECT_TRUE(app.extraSelectedFlows.empty());
    EXPECT_EQ(app.selectedFlow, 2);

    QTest::mouseDClick(columns[1]->card(), Qt::LeftButton);
    EXPECT_EQ(app.flows()[1].bypassed, true);
    EXPECT_EQ(app.selectedFlow, 1);
    // The double click replaced the cards, so the columns are fetched anew; the list taken earlier
    // belongs to the old ones.
    EXPECT_TRUE(app.flowDocument->columns()[1]->card()->inactive) << "the cards were rebuilt";
}

TEST_F(AppFlowTest, UndoAndRedoFromTheEditMenu)
{
    AppDelegate app;
    fiveFlows(app);
    app.makeMenu();
    app.makeMainWindow();
    QMenuBar* bar = app.window->menuBar();
    const Grade before = app.project.clips[app.current()].grade;
    // Selects the flow that lists the edited tool. Undo and redo are then checked by comparing the
    // whole grade, not just the exposure.
    app.selectedFlow = 1;
    app.editTool("Exposição", [](Grade& s) { s.exposure = 0.5; });
    const Grade after = app.project.clips[app.current()].grade;
    EXPECT_TRUE(app.dirty());
    menuItem(bar, "Edit", "Undo")->trigger();
    EXPECT_EQ(app.project.clips[app.current()].grade, before);
    menuItem(bar, "Edit", "Redo")->trigger();
    EXPECT_EQ(app.project.clips[app.current()].grade, after);
    menuItem(bar, "Edit", "New Flow")->trigger();
    EXPECT_EQ(app.flows().size(), 6u);
    EXPECT_EQ(app.flowDocument->columns().size(), 6u);
    menuItem(bar, "Edit", "Delete Flow")->trigger();
    EXPECT_EQ(app.flows().size(), 5u);
}

TEST_F(AppFlowTest, DraggingACardOntoALinkReordersAndFarDragsStopAtTheEdge)
{
    AppDelegate app;
    fiveFlows(app);
    app.makeMenu();
    app.makeMainWindow();
    app.window->show();
    app.refreshFlow(true);
    // Card 0 dragged onto the link between flows 2 and 3.
    const FlowLink target = app.flowDocument->links()[2];
    const QPointF centre = app.flowDocument->columns()[0]->cardFrame().center();
    // The offset takes the centre of card 0 to the middle of the link. With false as its last
    // argument dragFlowCard only marks the link under the card; with true it drops the card.
    const QPointF offset = target.at(0.5) - centre;
    app.dragFlowCard(0, offset, false);
    EXPECT_EQ(app.flowDocument->hotLink(), 2);
    app.dragFlowCard(0, offset, true);
    std::vector<std::string> names;
    for (const Flow& f : app.flows())
        names.push_back(f.name);
    // Taking Input out moves Balance and Look to 0 and 1, and the link lay just after Look, so
    // Input lands at index 2. The selection follows it there.
    EXPECT_EQ(names, (std::vector<std::string>{"Balance", "Look", "Input", "", "Output"}));
    EXPECT_EQ(app.selectedFlow, 2);
    EXPECT_FALSE(app.flowDocument->hotLink());

    app.dragFlowCard(4, QPointF(-5000, -5000), false);
    app.dragFlowCard(4, QPointF(-5000, -5000), true);
    // A drop away from any link stores a position, held at 8, 8 however far the drag went. Flow 0
    // was not dragged this time but has a position afterwards too.
    EXPECT_EQ(app.flows()[4].position, (std::vector<double>{8, 8}));
    EXPECT_TRUE(app.flows()[0].position.has_value());
}

TEST_F(AppFlowTest, APictureOfTheMainWindowWithFiveFlows)
{
    AppDelegate app;
    fiveFlows(app);
    app.makeMenu();
    app.makeMainWindow();
    app.window->show();
    app.refreshFlow(true);
    QCoreApplication::processEvents();
    const std::filesystem::path picture =
        std::filesystem::path(qEnvironmentVariable("HOME").toStdString()) / "flow-panel.png";
    // An older picture is deleted first, so the file found below can only come from this run.
    std::filesystem::remove(picture);
    app.capture(picture.string());
    ASSERT_TRUE(std::filesystem::exists(picture));
    const QImage image(QString::fromStdString(picture.string()));
    EXPECT_FALSE(image.isNull());
}

struct AppFlowLabelTest : ShownControllerTest { };

TEST_F(AppFlowLabelTest, TheCardMenuItemPutsTheNameInTheFieldAndReturnRenamesThatFlow)
{
    fiveFlows(*app);
    app->refreshFlow(true);
    app->window->activateWindow();
    // Focus and typed keys reach the field only in an active window, so the test stops here if the
    // window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->window.get()));
    QMenu menu;
    app->fillFlowCardMenu(menu, 4);
    const QList<QAction*> items = menu.actions();
    const auto label = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->text() == "Flow Label…"; });
    ASSERT_NE(label, items.end());
    (*label)->trigger();
    EXPECT_EQ(app->selectedFlow, 4);
    EXPECT_TRUE(app->flowLabel->hasFocus());
    EXPECT_EQ(app->flowLabel->selectedText(), "Output") << "the whole name is selected";

    // The whole name is selected, so typing replaces Output instead of adding to it. The rename
    // must cost a single undo step, not one for each letter.
    const std::size_t steps = app->undoHistory.size();
    QTest::keyClicks(app->flowLabel.get(), "Skin");
    QTest::keyClick(app->flowLabel.get(), Qt::Key_Return);
    EXPECT_EQ(app->flows()[4].name, "Skin");
    EXPECT_EQ(app->undoHistory.size(), steps + 1);
    EXPECT_FALSE(app->flowLabel->hasFocus()) << "Return ends the editing";
}

} // namespace
