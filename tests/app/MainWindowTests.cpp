// The main window built at launch: panel visibility and its keys, the player's divider, the scope
// area's controls and handlers, the zoom menu and the video window.

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/preview/Preview.hpp"
#include "app/preview/QtPictures.hpp"
#include "app/shell/App.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using platform::Defaults;
using preview::VideoScope;

// Builds the real main window without running the application's launch, drives its controls and
// handlers, and checks the widgets against the stored defaults. The defaults are the state that
// links the tests: a key set before the window is built shows how it is read, and a second window
// built afterwards shows that a change was stored. Several tests set a control's state from code
// and then call its handler themselves, so both steps belong together, in that order. The last
// test also renders a picture and checks the pixels of the captured window.
Defaults& defaults() { return Defaults::standard(); }

struct MainWindowTest : testing::Test {
    // Tests of this program run side by side: each keeps its defaults in a folder of its own.
    testing_support::TempDir config;
    // Read while the fixture is constructed, which GoogleTest does before SetUp overwrites the
    // variable; reading it any later would save the test's own folder instead.
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");

    void SetUp() override
    {
        // Set before the application object and the first use of the defaults, so that nothing in
        // the test asks for the folder while the variable still names the user's own.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
        testing_support::widgetApplication();
        // The store is one object for the whole process, so keys left by an earlier test could
        // still be in it. Removing them gives each test the state of a first launch; a test for a
        // new stored key needs that key in this list too.
        for (const char* key : {"PlayerShare", "FlowPanelHidden", "InspectorHidden", "StillsHidden", "ClipsHidden",
                                "GroupsHidden", "InspectorWidth", "WaveformBrightness", "ScopeColoredWaveform",
                                "ScopeTenBit", "ScopeVectorZoom", "MirandelScopes"})
            defaults().remove(key);
    }

    void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfig); }

    // Gives a window that is laid out and ready to measure. The caller owns it, and two may live
    // at once, which the tests of a next launch use.
    static std::unique_ptr<AppDelegate> shownApp()
    {
        auto app = std::make_unique<AppDelegate>();
        app->makeMenu();
        app->makeMainWindow();
        app->window->show();
        // EXPECT and not ASSERT: a fatal GoogleTest assertion returns without a value and so
        // compiles only in functions returning void. The extra wait afterwards lets pending layout
        // and paint events run before a test reads widths or divider positions.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->window.get()));
        QTest::qWait(50);
        return app;
    }
};

TEST_F(MainWindowTest, EmptyDefaultsGiveTheInitialLook)
{
    auto app = shownApp();
    // isHidden tells whether the panel itself was hidden, while isVisible would also depend on its
    // parents. A missing key doesn't mean the same for all panels: stills and groups start hidden,
    // while clips, inspector and flow panel start shown.
    EXPECT_TRUE(app->stillsView->isHidden()) << "a missing StillsHidden hides the stills";
    EXPECT_EQ(app->panelToggles->buttons()[3]->toolTip(), "Show Stills (Ctrl+6)");
    EXPECT_FALSE(app->panelToggles->isOn(3));
    EXPECT_FALSE(app->clipsArea->isHidden());
    EXPECT_EQ(app->panelToggles->buttons()[0]->toolTip(), "Hide Timeline Clips");
    EXPECT_FALSE(app->sidebar->isHidden());
    EXPECT_FALSE(app->previewPanel->flowPane()->isHidden());
    EXPECT_TRUE(app->groupsView->isHidden());
    EXPECT_FALSE(app->sidebarHandle->isHidden());
    EXPECT_EQ(app->sidebarHandle->width(), 16);
    EXPECT_EQ(app->sidebar->width(), 258);
    // These two panels are hidden here, so the limit set for them is compared and not a laid-out
    // width.
    EXPECT_EQ(app->stillsView->maximumWidth(), 258);
    EXPECT_EQ(app->groupsView->maximumWidth(), 258);

    EXPECT_DOUBLE_EQ(app->waveformBrightness->doubleValue(), 1.0);
    EXPECT_EQ(app->scopeStyle, preview::ScopeStyle{});
    for (QPushButton* toggle : {app->colorTraceToggle.get(), app->tenBitToggle.get(), app->vectorZoomToggle.get()})
        EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(app->scopeMenu->count(), 5);
    EXPECT_EQ(app->scopeMenu->itemText(4), "All Three Scopes");
    EXPECT_EQ(app->scopeIcons.size(), 4u);
    EXPECT_EQ(app->scopeTitle->text(), "Waveform");

    EXPECT_TRUE(app->legendButton->isHidden());
    EXPECT_FALSE(app->playerHighlight->isEnabled());
    EXPECT_FALSE(app->playerInvert->isEnabled());
    EXPECT_EQ(app->bypass->toolTip(), "Show Original");
    EXPECT_EQ(app->zoomMenu->text(), "Fit");
    const QList<QAction*> zoomItems = app->zoomMenu->menu()->actions();
    // Fatal, because the lines below index up to 10. The full count comes from zoom choices at 0
    // to 8, the separator at 9, the section title at 10 and three quality items at 11 to 13, which
    // makes 14.
    ASSERT_GE(zoomItems.size(), 14);
    EXPECT_EQ(zoomItems[0]->text(), "Fit");
    EXPECT_EQ(zoomItems[0]->data().toDouble(), 0);
    EXPECT_EQ(zoomItems[5]->text(), "100% (Actual Size)");
    EXPECT_TRUE(zoomItems[9]->isSeparator());
    EXPECT_EQ(zoomItems[10]->text(), "Playback Quality");
    EXPECT_EQ(zoomItems.size(), 14) << "the three playback-quality items follow the section";
    EXPECT_EQ(app->detachButton->toolTip(), "Open the video in its own window (for another monitor)");
    EXPECT_EQ(app->activeGradingTool->text(), "Primaries");
    EXPECT_EQ(app->gradingTabs->count(), 6);
    EXPECT_EQ(app->toolSelector->height(), 26);
}

TEST_F(MainWindowTest, TheStoredInspectorWidthIsClampedForAllThreePanels)
{
    // The accepted range is 258 to 408: 500 is cut to 408, 100 is raised to 258 and 300 passes
    // unchanged. Each pair needs a new window, since the stored width is set before the build.
    for (const auto& [stored, width] : std::vector<std::pair<double, int>>{{500, 408}, {100, 258}, {300, 300}}) {
        defaults().set("InspectorWidth", stored);
        auto app = shownApp();
        EXPECT_EQ(app->sidebar->width(), width) << stored;
        EXPECT_EQ(app->stillsView->maximumWidth(), width) << stored;
        EXPECT_EQ(app->groupsView->maximumWidth(), width) << stored;
    }
}

TEST_F(MainWindowTest, TogglesFlipThePanelsAndStoreTheirKeys)
{
    auto app = shownApp();
    app->toggleStills();
    EXPECT_FALSE(app->stillsView->isHidden());
    EXPECT_EQ(defaults().boolValue("StillsHidden"), false);
    app->toggleInspector();
    EXPECT_TRUE(app->sidebar->isHidden());
    EXPECT_EQ(defaults().boolValue("InspectorHidden"), true);
    EXPECT_EQ(app->panelToggles->buttons()[4]->toolTip(), "Show Inspector (Ctrl+4)");
    // The handle serves the inspector and the stills together, so it must stay until both are
    // hidden.
    EXPECT_FALSE(app->sidebarHandle->isHidden()) << "the stills panel is still shown";
    app->toggleStills();
    EXPECT_TRUE(app->sidebarHandle->isHidden()) << "the last side panel went";

    app->toggleClipsPanel();
    EXPECT_TRUE(app->clipsArea->isHidden());
    ASSERT_EQ(app->clipsDividers.size(), 2u);
    for (const auto& divider : app->clipsDividers)
        EXPECT_TRUE(divider->isHidden());
    EXPECT_EQ(defaults().boolValue("ClipsHidden"), true);
    EXPECT_EQ(app->panelToggles->buttons()[0]->toolTip(), "Show Timeline Clips");

    // The next launch restores them.
    auto next = shownApp();
    EXPECT_TRUE(next->sidebar->isHidden());
    EXPECT_TRUE(next->clipsArea->isHidden());
    // The stills were toggled twice, so the stored state is hidden again, as at the first launch.
    EXPECT_TRUE(next->stillsView->isHidden());
}

TEST_F(MainWindowTest, TheFlowPanelHidesAndComesBackAtTheKeptShare)
{
    defaults().set("PlayerShare", 0.7);
    auto app = shownApp();
    const int width = app->previewPanel->width();
    // The share is the player's part of the panel's width. The divider stands on whole pixels,
    // hence the tolerance of one.
    EXPECT_NEAR(app->previewPanel->dividerPosition(), 0.7 * width, 1);
    app->toggleFlowPanel();
    EXPECT_TRUE(app->previewPanel->flowPane()->isHidden());
    EXPECT_EQ(app->panelToggles->buttons()[1]->toolTip(), "Show Flow Panel (Ctrl+5)");
    EXPECT_EQ(defaults().boolValue("FlowPanelHidden"), true);
    // Run while the flow panel is hidden, when the divider's position says nothing about the
    // wanted share. Were the share taken from that position, the panel would not come back at 0.7.
    app->placeDivider();
    app->toggleFlowPanel();
    EXPECT_FALSE(app->previewPanel->flowPane()->isHidden());
    EXPECT_NEAR(app->previewPanel->dividerPosition(), 0.7 * width, 1);
    EXPECT_EQ(defaults().doubleValue("PlayerShare"), 0.7) << "placing the divider never stores the share";

    // A share of 0.95 is not used.
    defaults().set("PlayerShare", 0.95);
    auto other = shownApp();
    // An unusable stored share is replaced by 0.6, not clamped to the nearest allowed value.
    EXPECT_DOUBLE_EQ(other->flowDividerShare, 0.6);
}

TEST_F(MainWindowTest, ADragOfTheDividerStoresTheNewShare)
{
    auto app = shownApp();
    QSplitterHandle* handle = app->previewPanel->handle(1);
    const QPoint start(0, 20);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // Built by hand so that it carries the left button as held and no button as changed, which is
    // how a move during a drag looks to the splitter handle.
    QMouseEvent move(QEvent::MouseMove, QPointF(-100, 20), handle->mapTo(handle->window(), QPointF(-100, 20)),
                     handle->mapToGlobal(QPointF(-100, 20)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(-100, 20));
    const auto stored = defaults().doubleValue("PlayerShare");
    ASSERT_TRUE(stored);
    // The share is computed from the position the splitter settled on, not from the pointer's 100
    // pixels, so the two agree almost exactly even if the splitter limits the drag.
    EXPECT_NEAR(*stored, double(app->previewPanel->dividerPosition()) / app->previewPanel->width(), 1e-9);
    EXPECT_LT(*stored, 0.6);
}

TEST_F(MainWindowTest, ChoosingScopesRebuildsTheGridAndItsSwitches)
{
    auto app = shownApp();
    app->scopeMenu->setCurrentIndex(4);
    // QComboBox emits activated only for a choice made by the user, so the handler is called here
    // after the index is set from code.
    app->changeScope();
    QTest::qWait(20);
    ASSERT_EQ(app->activeScopeModes.size(), 3u);
    QBoxLayout* grid = app->scopeGrid->boxLayout();
    // Three scopes make two entries: the waveform, and one row widget that holds the other two.
    // That is why the parent of those two is not the grid itself.
    ASSERT_EQ(grid->count(), 2);
    EXPECT_EQ(grid->itemAt(0)->widget(), app->scopeViews[0].get()) << "the waveform on top";
    EXPECT_EQ(app->scopeViews[1]->parentWidget(), app->scopeViews[2]->parentWidget()) << "side by side below";
    EXPECT_NE(app->scopeViews[1]->parentWidget(), app->scopeGrid.data());
    EXPECT_FALSE(app->waveformBrightness->isHidden());
    EXPECT_EQ(app->scopeTitle->text(), "Scopes");

    // Leaves a single scope, so the grid drops to one entry. The brightness, colour and 10-bit
    // switches belong to the waveform and go with it; the zoom switch belongs to the vectorscope
    // and appears.
    app->scopeShortcut(2);
    EXPECT_EQ(app->activeScopeModes, std::vector<VideoScope>{VideoScope::vectorscope});
    EXPECT_TRUE(app->waveformBrightness->isHidden());
    EXPECT_TRUE(app->colorTraceToggle->isHidden());
    EXPECT_TRUE(app->tenBitToggle->isHidden());
    EXPECT_FALSE(app->vectorZoomToggle->isHidden());
    EXPECT_EQ(app->scopeGrid->boxLayout()->count(), 1);
    EXPECT_EQ(app->scopeTitle->text(), "Vectorscope");
    EXPECT_EQ(app->scopeViews[2]->accessibleDescription(), "No Signal");
}

TEST_F(MainWindowTest, StyleSwitchesAndBrightnessAreStored)
{
    auto app = shownApp();
    app->tenBitToggle->click();
    EXPECT_EQ(defaults().boolValue("ScopeTenBit"), true);
    EXPECT_EQ(defaults().boolValue("ScopeColoredWaveform"), false);
    EXPECT_TRUE(app->scopeStyle.tenBit);
    for (const auto& view : app->scopeViews)
        EXPECT_TRUE(view->style().tenBit);
    EXPECT_EQ(app->tenBitToggle->font().weight(), QFont::DemiBold);

    app->waveformBrightness->setDoubleValue(2);
    app->changeWaveformBrightness();
    EXPECT_EQ(defaults().doubleValue("WaveformBrightness"), 2.0);
    // The label shows the factor as a percentage, so 2.0 reads 200.
    EXPECT_EQ(app->waveformBrightnessValue->text(), "200");
    auto next = shownApp();
    EXPECT_TRUE(next->tenBitToggle->isChecked());
    EXPECT_DOUBLE_EQ(next->waveformBrightness->doubleValue(), 2);
}

TEST_F(MainWindowTest, BypassAndBeforeExcludeEachOther)
{
    auto app = shownApp();
    // Only the state is prepared here; the click on the other button must clear it. The opposite
    // direction follows below, with the state set first and the handler called after, as a click
    // would do it.
    app->before->setChecked(true);
    app->bypass->click();
    EXPECT_TRUE(app->bypass->isChecked());
    EXPECT_FALSE(app->before->isChecked());
    app->before->setChecked(true);
    app->toggleBefore();
    EXPECT_FALSE(app->bypass->isChecked());
}

TEST_F(MainWindowTest, ClosingTheFloatingPanelDocksTheScopesAndKeepsItsFrame)
{
    auto app = shownApp();
    app->toggleFloatingScopes();
    EXPECT_TRUE(app->scopesAreFloating);
    EXPECT_TRUE(app->scopePanel->isVisible());
    EXPECT_TRUE(app->scopeDock->isHidden());
    // The same content widget moves between dock and panel by a change of parent, so whatever the
    // scopes show goes with it.
    EXPECT_EQ(app->scopesContent->parentWidget(), app->scopePanel.get());
    EXPECT_EQ(app->scopesButton->toolTip(), "Dock Scopes");
    EXPECT_EQ(app->scopePanel->size(), QSize(1100, 760));
    app->scopePanel->move(40, 50);

    // QWidget::close returns false when the close event is ignored. The handler docks the scopes
    // instead, so the panel object lives on and can float again.
    EXPECT_FALSE(app->scopePanel->close()) << "the close is refused; docking puts the panel away";
    EXPECT_FALSE(app->scopesAreFloating);
    EXPECT_FALSE(app->scopePanel->isVisible());
    EXPECT_FALSE(app->scopeDock->isHidden());
    EXPECT_EQ(app->scopesContent->parentWidget(), app->scopeDock.get());
    EXPECT_EQ(app->scopesButton->toolTip(), "Float Scopes");
    EXPECT_TRUE(defaults().dataValue("MirandelScopes"));

    auto next = shownApp();
    next->toggleFloatingScopes();
    EXPECT_EQ(next->scopePanel->size(), QSize(1100, 760));
    // Compared with the first panel's actual position and not with 40, 50, since a window system
    // may place a window elsewhere than asked.
    EXPECT_EQ(next->scopePanel->pos(), app->scopePanel->pos()) << "floating again restores the kept frame";
}

TEST_F(MainWindowTest, TheVideoWindowTakesThePictureAndGivesItBack)
{
    auto app = shownApp();
    app->toggleVideoWindow();
    ASSERT_TRUE(app->videoWindow);
    EXPECT_EQ(app->videoWindow->size(), QSize(1280, 720));
    EXPECT_EQ(app->videoWindow->windowTitle(), "Video · Quorin Pro");
    EXPECT_TRUE(app->player()->isDetached());
    EXPECT_FALSE(app->player()->detachedNote()->isHidden());
    EXPECT_EQ(app->detachButton->toolTip(), "Bring the video back to the player");

    app->toggleVideoWindow();
    EXPECT_FALSE(app->videoWindow);
    EXPECT_FALSE(app->player()->isDetached());
    EXPECT_TRUE(app->player()->detachedNote()->isHidden());
    EXPECT_EQ(app->detachButton->toolTip(), "Open the video in its own window (for another monitor)");

    // The window's close button brings it back too.
    app->toggleVideoWindow();
    ASSERT_TRUE(app->videoWindow);
    app->videoWindow->close();
    // Checked without running the event loop in between: the window must be given up within the
    // close call itself.
    EXPECT_FALSE(app->videoWindow);
    EXPECT_FALSE(app->player()->isDetached());
}

TEST_F(MainWindowTest, ZoomChoicesFitWithoutASourceSize)
{
    auto app = shownApp();
    // The zoom is a factor of the fitted size, so 3 reads 300% and 1 is Fit. A true percentage
    // needs the source's pixel size, which is not known yet.
    app->player()->setZoom(3);
    EXPECT_EQ(app->zoomMenu->text(), "300%");
    app->chooseZoom(100);
    EXPECT_EQ(app->player()->zoom(), 1) << "no source size: fit";
    EXPECT_EQ(app->zoomMenu->text(), "Fit");

    QImage chart(960, 540, QImage::Format_RGB32);
    chart.fill(Qt::gray);
    app->imageView->setImage(chart);
    // The image alone is not enough: the player is told the source's size separately, and only
    // then can 100 be turned into a factor.
    app->player()->setSourcePixels(QSizeF(960, 540));
    app->chooseZoom(100);
    EXPECT_NEAR(*app->player()->percent(), 100, 1e-9);
    EXPECT_EQ(app->zoomMenu->text(), "100%");
    app->zoomToFit();
    EXPECT_EQ(app->zoomMenu->text(), "Fit");

    app->safeZoneButton->click();
    EXPECT_FALSE(app->player()->safeZones()->isHidden());
    app->safeZoneButton->click();
    EXPECT_TRUE(app->player()->safeZones()->isHidden());
}

TEST_F(MainWindowTest, TheWindowPictureShowsTheRenderedChartAndItsWaveform)
{
    auto app = shownApp();
    const QImage chart = preview::imageOf(preview::Preview::demo(0));
    // Stands in for a loaded frame. The picture and the id of the clip it belongs to are set
    // together, before the render is requested, so that they describe the same clip.
    app->source = chart;
    app->sourceID = app->project.clips.at(std::size_t(app->current())).id;
    app->requestRender();
    // Both conditions are needed: isRendering alone could also be false before any render has
    // started.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !app->isRendering && app->installedRender; }, 60000));
    QTest::qWait(50);
    const testing_support::TempDir folder;
    const std::string path = (folder.path() / "window.png").string();
    app->capture(path);
    const QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());
    // Equal sizes mean that one widget coordinate is one picture pixel, which all the sampling
    // below relies on.
    EXPECT_EQ(picture.size(), app->window->centralWidget()->size());

    // The chart, fitted into the player: sampled places show the chart's colours there.
    QWidget* content = app->window->centralWidget();
    const QRect shown(app->imageView->mapTo(content, QPoint(0, 0)), app->imageView->size());
    ASSERT_GT(shown.width(), 100);
    EXPECT_NEAR(double(shown.width()) / shown.height(), 960.0 / 540, 0.02);
    int matching = 0;
    int samples = 0;
    // Five columns by three rows give 15 samples, of which 12 must match. Each is taken at the
    // same fraction of both pictures: 0.5 and 0.5 in a chart of 960 by 540 is pixel 480, 270.
    // Scaling and rendering change colours a little, so each channel may differ by up to 39.
    for (double u : {0.15, 0.35, 0.5, 0.65, 0.85})
        for (double v : {0.2, 0.5, 0.8}) {
            const QColor expected = chart.pixelColor(int(u * chart.width()), int(v * chart.height()));
            const QColor seen =
                picture.pixelColor(shown.left() + int(u * shown.width()), shown.top() + int(v * shown.height()));
            ++samples;
            matching += std::abs(expected.red() - seen.red()) < 40 && std::abs(expected.green() - seen.green()) < 40 &&
                std::abs(expected.blue() - seen.blue()) < 40;
        }
    EXPECT_GE(matching, samples - 3) << "of " << samples;

    // The waveform's trace: light grey pixels inside its graticule, where the empty scope has none.
    VideoScopeView* waveform = app->scopeViews[0];
    // Cuts off the scope's margins, so that labels and frame are not counted as trace: 31 pixels
    // on the left, 24 on top, and what remains of 40 and 37, which is 9 on the right and 13 below.
    const QRect scope(waveform->mapTo(content, QPoint(31, 24)), QSize(waveform->width() - 40, waveform->height() - 37));
    int traced = 0;
    for (int y = scope.top(); y < scope.bottom(); ++y)
        for (int x = scope.left(); x < scope.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Bright enough in green and with red close to blue, which lets grey through and
            // leaves out strongly tinted pixels. The comparison adds 1 or 0 to the count.
            traced += c.green() > 60 && std::abs(c.red() - c.blue()) < 40;
        }
    EXPECT_GT(traced, 200);
    EXPECT_NE(waveform->accessibleDescription(), "No Signal");
}

} // namespace
