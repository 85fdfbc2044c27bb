// The launch through the controller: the first look, the saved window frame, the notice of an
// unlinked last project, the welcome window's intro, reopening, full screen, the control audit
// and the observers fed from a second process.

#include <QApplication>
#include <QMainWindow>
#include <QMovie>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "app/shell/IntroAnimation.hpp"
#include "app/shell/LaunchSequence.hpp"
#include "app/shell/WindowFrameAutosave.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/PluginInfo.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/app/LinkAppSupport.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace link_app;

// Members are built in the order they are declared, so the temporary folder exists before
// resourcesEnv takes its path. They are destroyed in reverse, so the variable goes before the
// folder it names. Swapping the two lines would read resources before it is constructed.
struct AppLaunch : FinalCutLinkApp {
    testing_support::TempDir resources;
    testing_support::ScopedEnv resourcesEnv{"QUORIN_RESOURCES", resources.path().string()};

    void SetUp() override
    {
        FinalCutLinkApp::SetUp();
        // The shipped icons and logo, without any intro.
        const fs::path shipped = fs::path(QUORIN_BUILD_DIR) / "resources";
        // The target folder may already hold files; without skip_existing a name present on both
        // sides would make the copy throw and end the set-up.
        fs::copy(shipped, resources.path(), fs::copy_options::recursive | fs::copy_options::skip_existing);
        // Removing a name that does not exist is no error, so the list covers the names whether or
        // not the build has them. A test that wants an intro writes it after this point.
        for (const char* intro : {"Intro.gif", "Intro.m4v", "Intro.mp4", "Intro.mov"})
            fs::remove(resources / intro);
    }
};

} // namespace

// The main window is built and placed during the launch but stays hidden; the welcome window is
// what shows. The second half runs another controller to prove that the frame comes from the
// defaults and not from the first window.
TEST_F(AppLaunch, AFirstLaunchCentresTheWindowAndWaitsForATimeline)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(app.window);
    EXPECT_TRUE(app.windowsReady);
    EXPECT_FALSE(app.window->isVisible());
    ASSERT_TRUE(app.welcomeWindow);
    EXPECT_TRUE(app.welcomeWindow->isVisible());
    // The content is measured, so the frame and menu bar come on top of 1440 by 900.
    EXPECT_EQ(app.window->centralWidget()->size(), QSize(1440, 900));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The distance adds the horizontal and the vertical offset: being one pixel off on both axes,
    // as halving integer sizes can give, makes 2 and still passes.
    EXPECT_LE((app.window->geometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_EQ(app.project.selected, app.project.clips.front().id);
    EXPECT_TRUE(app.timelineNotice.empty()) << "the demonstration is not a reopened project";

    // A moved window is saved under its name and restored by the next launch.
    app.showMainWindow();
    app.window->move(40, 60);
    // The move is not taken as saved at once. The next launch must not start before the key
    // exists, or it would have no frame to restore.
    ASSERT_TRUE(waitUntil(
        [] { return platform::Defaults::standard().dataValue(WindowFrameAutosave::key("MirandelMain")).has_value(); }));
    AppDelegate next;
    next.applicationDidFinishLaunching();
    // Within the frame the platform draws around it.
    EXPECT_LE((next.window->pos() - QPoint(40, 60)).manhattanLength(), 4) << next.window->pos().x();
    EXPECT_EQ(next.window->size(), app.window->size());
}

// Both rounds save the same kind of project and differ in finalCutTimeline alone, which decides
// whether the notice appears. The name is changed too, so that the reopened project can be told
// from the demonstration.
TEST_F(AppLaunch, AnUnlinkedLastProjectIsReopenedWithItsNotice)
{
    const std::string notice = LaunchSequence::kNotLinkedNotice;
    for (const bool linked : {false, true}) {
        Project last = Project::demonstration();
        last.timelineName = linked ? "Linked" : "Kept Here";
        if (linked)
            last.finalCutTimeline = "Linked";
        // One clip with a place on a timeline is enough for the launch to show the main window in
        // both rounds, linked or not.
        last.clips[0].timelineStart = 0.0;
        ProjectStore::save(last);
        // The controller lives for one round, so each launch starts anew from the project just
        // saved.
        AppDelegate app;
        app.applicationDidFinishLaunching();
        EXPECT_EQ(app.project.timelineName, last.timelineName);
        // The first occurrence is found, so the length check below also rules out a second copy.
        // With 10 characters before a notice of 30, at is 10 and the text must be 40 long; a
        // repeated notice would make it 70.
        const size_t at = app.timelineNotice.find(notice);
        if (linked) {
            EXPECT_EQ(at, std::string::npos) << app.timelineNotice;
        } else {
            ASSERT_NE(at, std::string::npos) << app.timelineNotice;
            EXPECT_EQ(at + notice.size(), app.timelineNotice.size()) << "appended once, at the end";
        }
        EXPECT_TRUE(app.window->isVisible()) << "its clips came from a timeline";
    }
}

TEST_F(AppLaunch, TheQuestionButtonSwitchesBetweenTheDropAreaAndTheIntro)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(app.welcomeWindow->isVisible());
    // The child is looked up at each call instead of being kept, because the pulse comes and goes
    // with the button's state.
    const auto pulsing = [&] { return app.introButton->findChild<QVariantAnimation*>("pulse") != nullptr; };
    // This one pointer is used for both switches below, so the drawn intro has to outlive being
    // hidden and stopped.
    auto* intro = app.introBox->findChild<IntroAnimation*>();
    ASSERT_TRUE(intro) << "without media the intro is drawn";
    EXPECT_TRUE(app.dropBox->isVisible());
    EXPECT_FALSE(app.introBox->isVisible());
    EXPECT_EQ(app.introButton->text(), "?");
    EXPECT_EQ(app.introButton->toolTip(), "Show the introduction video");
    EXPECT_TRUE(pulsing());

    app.introButton->click();
    EXPECT_FALSE(app.introHidden);
    EXPECT_TRUE(app.introBox->isVisible());
    EXPECT_FALSE(app.dropBox->isVisible());
    EXPECT_EQ(app.introButton->text(), "X");
    EXPECT_EQ(app.introButton->toolTip(), "Close the introduction video");
    EXPECT_FALSE(pulsing());
    EXPECT_TRUE(intro->running());
    // A running state alone would also hold for an animation that is stuck; waiting for another
    // phase shows that it really advances.
    const double start = intro->phase();
    ASSERT_TRUE(waitUntil([&] { return intro->phase() != start; }));

    app.introButton->click();
    EXPECT_TRUE(app.dropBox->isVisible());
    EXPECT_FALSE(intro->running());
    EXPECT_TRUE(pulsing());

    // A welcome window brought up again starts with the drop area.
    app.introButton->click();
    // The window is hidden while the intro is open, so only the reset on showing it again can
    // bring introHidden back to true.
    app.welcomeWindow->hide();
    app.updateWaitingView();
    EXPECT_TRUE(app.introHidden);
    EXPECT_TRUE(app.dropBox->isVisible());
}

TEST_F(AppLaunch, AnAnimatedImageIsTheIntroWhenTheBundleHasOne)
{
    QImage frame(8, 4, QImage::Format_RGB32);
    frame.fill(Qt::red);
    // Qt writes no GIF; any image QMovie reads stands in for it.
    ASSERT_TRUE(frame.save(QString::fromStdString((resources / "Intro.gif").string()), "PNG"));
    // The image is in place before the launch, which then puts a QMovie into introBox instead of
    // the drawn IntroAnimation.
    AppDelegate app;
    app.applicationDidFinishLaunching();
    EXPECT_TRUE(app.introBox->findChild<QMovie*>());
    EXPECT_FALSE(app.introBox->findChild<IntroAnimation*>());
}

TEST_F(AppLaunch, ReopenBringsBackTheMainWindowOnceItWasShown)
{
    AppDelegate app;
    // This call comes before the launch, when both window pointers are still empty; it has to cope
    // with that and must not create the windows.
    EXPECT_FALSE(app.applicationShouldHandleReopen(false)) << "before the windows exist";
    EXPECT_FALSE(app.welcomeWindow);
    app.applicationDidFinishLaunching();
    app.welcomeWindow->hide();
    // The answer is false in every case here, so only the visibility of the two windows tells
    // which way was taken.
    EXPECT_FALSE(app.applicationShouldHandleReopen(false));
    EXPECT_TRUE(app.welcomeWindow->isVisible()) << "the demonstration project waits for a timeline";
    EXPECT_FALSE(app.window->isVisible());

    // From this show on, reopening takes the other way: the same waiting project no longer brings
    // up the welcome window.
    app.showMainWindow();
    app.window->hide();
    app.welcomeWindow->hide();
    EXPECT_FALSE(app.applicationShouldHandleReopen(false));
    EXPECT_TRUE(app.window->isVisible()) << "shown once: brought back without consulting the project";
    EXPECT_FALSE(app.welcomeWindow->isVisible());
}

TEST_F(AppLaunch, TheFirstShowReturnsToFullScreenOnce)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    // The flag is set after the launch but before the first show, because that show is what reads
    // it.
    platform::Defaults::standard().set("WindowFullScreen", true);
    app.showMainWindow();
    ASSERT_TRUE(waitUntil([&] { return app.window->isFullScreen(); }));
    app.window->showNormal();
    app.showMainWindow();
    // Nothing can be waited for when the expected result is no change, so a fixed 50 ms gives a
    // late switch to full screen the time to appear.
    QTest::qWait(50);
    EXPECT_FALSE(app.window->isFullScreen());
}

// Every control of the whole application has a tip and a name, so the audit lists none.
TEST_F(AppLaunch, TheAuditPrintsItsCountAndFindsNoControlWithoutATipOrName)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    // Capturing starts after the launch, so anything printed while starting is not counted as a
    // line of the audit.
    testing::internal::CaptureStdout();
    app.auditControls();
    const std::string printed = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    // Text counts as a line only when a newline ends it: "a\nb\n" gives two lines, and a rest
    // without a newline is dropped.
    for (size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(printed.substr(start, end - start));
    ASSERT_FALSE(lines.empty());
    // The first line is the header and each further line is one listed control, so a header
    // standing alone must read "AUDIT 0 controls".
    EXPECT_EQ(lines[0], "AUDIT " + std::to_string(lines.size() - 1) + " controls");
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("AUDIT ", 0), 0u) << line;
    EXPECT_EQ(lines.size(), 1u) << printed;
}

TEST_F(AppLaunch, ObserversAnswerAnotherProcess)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    // The information is written after the launch, so the subtitle can show 1.2 only if it was
    // read again on the other process's message.
    FinalCutLink::writePluginInfo({"120", "1.2", std::nullopt});
    // An editor starting and quitting makes the plug-in's status be read again.
    runPeer({"host-editor"});
    EXPECT_TRUE(waitUntil([&] { return app.pluginSubtitle->text().startsWith("Final Cut plug-in 1.2"); }));

    // The dropped timeline is read from the link folder, and its project shows.
    writeText(FinalCutLink::incomingTimelineURL(), corpusEdit());
    runPeer({"timeline-dropped"});
    // The message arrives through the event loop, so the project and then the window are waited
    // for instead of being checked at once.
    ASSERT_TRUE(waitUntil([&] { return app.project.timelineName == "Edit: 25i/V1"; }));
    EXPECT_TRUE(waitUntil([&] { return app.window->isVisible(); }));
}
