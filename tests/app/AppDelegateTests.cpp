/*
 * Drives the application's controller through a live event loop and checks what it keeps in
 * memory, in the stored defaults and in the project folder. An edit sets the dirty flag and starts
 * a delayed save; later edits postpone it up to a longest wait, a failed save is tried again, and
 * quitting saves at once. The tests therefore let real time pass and look at whether the project's
 * file exists. The project folder and the defaults are shared by the whole process, so the fixture
 * clears the folder and the last-file entry before a test. Other tests cover window roles, focus
 * and the rules for quitting.
 */
#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/Timer.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/WidgetApplication.hpp"

namespace {

using platform::Defaults;
using testing_support::waitUntil;
using testing_support::widgetApplication;

// Waits while events keep being handled, so that timers can fire; a plain sleep would hold back
// the very autosave the tests wait for. The limit is in milliseconds and leaves two seconds of
// slack: 0.5 s gives 2500.
void spin(double seconds)
{
    const double end = platform::dispatch::monotonicSeconds() + seconds;
    waitUntil([&] { return platform::dispatch::monotonicSeconds() >= end; }, int(seconds * 1000) + 2000);
}

// A project that belongs to a Final Cut timeline, so that the store writes it.
Project linkedProject(const std::string& timeline)
{
    // The demonstration project alone is not written by the store. The timeline name also decides
    // the file, which the tests find through ProjectStore::url().
    Project project = Project::demonstration();
    project.timelineName = timeline;
    for (size_t i = 0; i < project.clips.size(); ++i)
        project.clips[i].timelineStart = double(i);
    return project;
}

// Starts a test without saved projects or a last-file entry, so that any file found later was
// written by that test. The error code keeps a failing removal from throwing.
struct AppDelegateTest : testing::Test {
    void SetUp() override
    {
        widgetApplication();
        std::error_code ignored;
        std::filesystem::remove_all(ProjectStore::folder(), ignored);
        Defaults::standard().remove("LastProjectFile");
    }
};

TEST_F(AppDelegateTest, AFreshControllerHoldsTheInitialState)
{
    AppDelegate app;
    EXPECT_EQ(app.window, nullptr);
    EXPECT_FALSE(app.project.clips.empty()) << "the demonstration project";
    // No flow is selected yet; valid flow indices start at 0.
    EXPECT_EQ(app.selectedFlow, -1);
    EXPECT_EQ(app.inspectorTab, 0);
    EXPECT_DOUBLE_EQ(app.flowDividerShare, 0.6);
    EXPECT_TRUE(app.introHidden);
    EXPECT_FALSE(app.dirty());
    EXPECT_FALSE(app.autosave);
    EXPECT_EQ(app.sourceSerial, 0);
    EXPECT_FALSE(app.selectedGroup());
    EXPECT_DOUBLE_EQ(app.waveformBrightness->doubleValue(), 1);
    EXPECT_DOUBLE_EQ(app.waveformBrightness->minValue(), 0.4);
    EXPECT_DOUBLE_EQ(app.waveformBrightness->maxValue(), 4);
    EXPECT_EQ(app.waveformBrightnessValue->text(), "100");
    EXPECT_DOUBLE_EQ(app.curveIntensity->doubleValue(), 100);
    EXPECT_DOUBLE_EQ(app.curveIntensity->maxValue(), 100);
    EXPECT_NE(app.zoomMenu->menu(), nullptr) << "pull-down";
    EXPECT_NE(app.lutChooser->menu(), nullptr) << "pull-down";
    EXPECT_EQ(app.scopeTitle->text(), "Waveform");
    EXPECT_EQ(app.lutName->text(), "No LUT loaded");
    EXPECT_EQ(app.timeLabel->text(), "Test Chart");
    EXPECT_EQ(app.inspectorTitle->text(), "Inspector");
    EXPECT_EQ(app.autoGamut->text(), "Match Color Space to Gamma");
    EXPECT_EQ(app.vectorZoomToggle->text(), "2×");
    EXPECT_EQ(app.scopePanel->size(), QSize(720, 540));
    EXPECT_FALSE(app.scopePanel->isVisible());
    EXPECT_EQ(app.queue.label(), "mirandel.preview");
    // Looks at every top-level widget of the process, so a window left open by an earlier test
    // would fail this too.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << "construction shows no window";
}

TEST_F(AppDelegateTest, OpenLUTFoldersAreReadOnceEach)
{
    Defaults::standard().remove("OpenLUTFolders");
    // The folders are read while the controller is constructed, so a new temporary one is made
    // after each change of the stored value.
    EXPECT_TRUE(AppDelegate().openLUTFolders.empty());
    // The duplicate "Film" merges in the set and the number 3 is dropped because it is not a
    // string, which leaves two names.
    Defaults::standard().set("OpenLUTFolders", Defaults::Array{"Film", "Film", "Log", 3});
    EXPECT_EQ(AppDelegate().openLUTFolders, (std::set<std::string>{"Film", "Log"}));
    Defaults::standard().remove("OpenLUTFolders");
}

TEST_F(AppDelegateTest, ABurstOfEditsIsSavedOnceAfterTheLast)
{
    AppDelegate app;
    app.project = linkedProject("Burst");
    const std::filesystem::path file = ProjectStore::url(app.project.timelineName);
    // The edits are half a second apart, shorter than the autosave delay, so each one has to
    // restart the wait. With a delay counted from the first edit, the file would appear before the
    // loop ends.
    for (int i = 0; i < 3; ++i) {
        app.setDirty(true);
        spin(0.5);
        EXPECT_FALSE(std::filesystem::exists(file)) << "edit " << i << " postponed the write";
    }
    EXPECT_TRUE(app.dirty());
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file); }, 1500));
    EXPECT_FALSE(app.dirty());
    EXPECT_EQ(Project::read(file).clips.size(), app.project.clips.size());
    EXPECT_EQ(Defaults::standard().stringValue("LastProjectFile"), file.string());
    // With the file removed, a second write still waiting would create it again during the next
    // 1.3 s.
    std::filesystem::remove(file);
    spin(1.3);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written once";
}

TEST_F(AppDelegateTest, EditsWithoutAPauseAreSavedWithinTheLongestWait)
{
    AppDelegate app;
    app.project = linkedProject("Steady");
    const std::filesystem::path file = ProjectStore::url(app.project.timelineName);
    const double start = platform::dispatch::monotonicSeconds();
    std::optional<double> written;
    // Edits come at 0.8 of the delay, so the pause that triggers a normal save never occurs and
    // only the longest wait can force one. The loop runs 1.5 s past that limit to give the write
    // time to show.
    while (platform::dispatch::monotonicSeconds() - start < AppDelegate::kAutosaveLongestWait + 1.5) {
        app.setDirty(true);
        spin(0.8 * AppDelegate::kAutosaveDelay);
        if (!written && std::filesystem::exists(file))
            written = platform::dispatch::monotonicSeconds() - start;
    }
    ASSERT_TRUE(written) << "never paused, never saved";
    // The file is looked for only once per round, after the spin, so the recorded time can trail
    // the real write. The 0.9 s allows for that.
    EXPECT_LE(*written, AppDelegate::kAutosaveLongestWait + 0.9);
}

TEST_F(AppDelegateTest, AFailedSaveLeavesTheProjectChangedAndIsTriedAgain)
{
    AppDelegate app;
    app.project = linkedProject("Full");
    const std::filesystem::path file = ProjectStore::url(app.project.timelineName);
    // A folder in the file's place: every write fails, as on a full disk.
    std::filesystem::create_directories(file);
    app.setDirty(true);
    spin(AppDelegate::kAutosaveDelay + 0.3);
    EXPECT_TRUE(app.dirty()) << "nothing was written";
    // Clears the way without another setDirty(), so the write that follows can only come from the
    // controller's own retry.
    std::filesystem::remove(file);
    // Tests for a regular file, since the folder that stood at the same path would also satisfy
    // exists().
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::is_regular_file(file); },
                          int(AppDelegate::kAutosaveRetryDelay * 1000) + 1000))
        << "tried again without another edit";
    EXPECT_FALSE(app.dirty());
}

TEST_F(AppDelegateTest, FalseOnlyStores)
{
    AppDelegate app;
    app.project = linkedProject("Clean");
    // Clearing the flag must not start the autosave timer, even for a project the store would
    // write.
    app.setDirty(false);
    EXPECT_FALSE(app.autosave);
    spin(1.2);
    EXPECT_FALSE(std::filesystem::exists(ProjectStore::url(app.project.timelineName)));
}

TEST_F(AppDelegateTest, QuittingSoonAfterAnEditSavesOnceAndCancelsTheAutosave)
{
    AppDelegate app;
    app.project = linkedProject("Quit");
    const std::filesystem::path file = ProjectStore::url(app.project.timelineName);
    app.setDirty(true);
    spin(0.3);
    // Saves at once, while the autosave from 0.3 s earlier is still waiting. If that were not
    // cancelled, it would write the file again after the removal below.
    app.applicationWillTerminate();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(app.dirty()) << "termination leaves the flag";
    std::filesystem::remove(file);
    spin(1.2);
    EXPECT_FALSE(std::filesystem::exists(file)) << "the cancelled autosave never ran";
}

TEST_F(AppDelegateTest, QuittingWithoutEditsStillSavesAndTheDemonstrationIsNeverWritten)
{
    {
        AppDelegate app;
        app.project = linkedProject("Untouched");
        app.applicationWillTerminate();
        EXPECT_TRUE(std::filesystem::exists(ProjectStore::url("Untouched")));
    }
    // Starts after the first controller is gone. The last-file entry still names "Untouched" and
    // the folder still holds one entry, so quitting with the demonstration wrote neither a file
    // nor the entry.
    AppDelegate demo;
    demo.applicationWillTerminate();
    EXPECT_EQ(Defaults::standard().stringValue("LastProjectFile"), ProjectStore::url("Untouched").string());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ProjectStore::folder()), {}), 1);
}

TEST_F(AppDelegateTest, CurrentIsTheSelectedClipsIndexOrZero)
{
    AppDelegate app;
    // A copy needs its own id, because the selected clip is found by id and a shared one would
    // match the first clip.
    ClipRecord third = app.project.clips[0];
    third.id = Uuid::random();
    app.project.clips.push_back(third);
    app.project.selected = app.project.clips[2].id;
    EXPECT_EQ(app.current(), 2);
    app.project.selected = Uuid::random();
    EXPECT_EQ(app.current(), 0);
    app.project.selected.reset();
    EXPECT_EQ(app.current(), 0);
    // The result is 0 even when there are no clips, so a caller has to check for an empty project
    // before using it as an index.
    app.project.clips.clear();
    EXPECT_EQ(app.current(), 0);
}

TEST_F(AppDelegateTest, AutoGamutIsOnUnlessStoredAsFalse)
{
    AppDelegate app;
    Defaults::standard().remove("MatchColorSpaceToGamma");
    EXPECT_TRUE(app.autoGamutOn());
    // Only a stored false turns the setting off; a value of another type, such as this string,
    // leaves it on.
    Defaults::standard().set("MatchColorSpaceToGamma", "no");
    EXPECT_TRUE(app.autoGamutOn());
    // toggleAutoGamut() stores what the box shows and does not flip it, so the box is set first,
    // as a user's click would do.
    app.autoGamut->setChecked(false);
    app.toggleAutoGamut();
    EXPECT_FALSE(app.autoGamutOn());
    app.autoGamut->setChecked(true);
    app.toggleAutoGamut();
    EXPECT_TRUE(app.autoGamutOn());
}

TEST_F(AppDelegateTest, ChangingTheGroupEndsTheNameEditAndTheSameGroupKeepsIt)
{
    AppDelegate app;
    QWidget window;
    // Keyboard focus needs an active window, so the field is placed in one that is shown and
    // waited for.
    app.groupNameField->setParent(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const Uuid first = Uuid::random();
    app.setSelectedGroup(first);
    int finished = 0;
    QObject::connect(app.groupNameField.get(), &QLineEdit::editingFinished, [&] { ++finished; });
    app.groupNameField->setFocus();
    QTest::keyClicks(app.groupNameField.get(), "Night");
    app.setSelectedGroup(first);
    EXPECT_TRUE(app.groupNameField->hasFocus());
    EXPECT_EQ(finished, 0);
    // The field loses focus while the old group is still selected, so editingFinished commits
    // "Night" to the group it was typed for.
    app.setSelectedGroup(Uuid::random());
    EXPECT_FALSE(app.groupNameField->hasFocus());
    EXPECT_EQ(finished, 1) << "the typed name was committed before the selection changed";
    // A Qt parent deletes its children. `window` is destroyed before `app`, so the field has to be
    // taken back first or the controller would be left with a deleted one.
    app.groupNameField->setParent(nullptr);
}

TEST_F(AppDelegateTest, FullScreenIsRememberedForTheMainWindowOnly)
{
    AppDelegate app;
    app.makeMenu();
    app.makeMainWindow();
    // The entry is removed so that a missing value below means nothing was stored for the scope
    // panel.
    Defaults::standard().remove("WindowFullScreen");
    app.windowDidEnterFullScreen(app.scopePanel.get());
    EXPECT_FALSE(Defaults::standard().value("WindowFullScreen"));
    app.windowDidEnterFullScreen(app.window.get());
    EXPECT_EQ(Defaults::standard().boolValue("WindowFullScreen"), true);
    app.windowDidExitFullScreen(app.scopePanel.get());
    EXPECT_EQ(Defaults::standard().boolValue("WindowFullScreen"), true);
    app.windowDidExitFullScreen(app.window.get());
    EXPECT_EQ(Defaults::standard().boolValue("WindowFullScreen"), false);
}

TEST_F(AppDelegateTest, SheetsAttachToTheMainWindowUnlessOnlyTheWelcomeWindowShows)
{
    AppDelegate app;
    app.makeMainWindow();
    app.welcomeWindow = std::make_unique<QWidget>();
    // The main window is the default; the welcome window is chosen only when it is visible and the
    // main window is not.
    EXPECT_EQ(app.sheetWindow(), app.window.get()) << "both hidden";
    app.welcomeWindow->show();
    EXPECT_EQ(app.sheetWindow(), app.welcomeWindow.get());
    app.window->show();
    EXPECT_EQ(app.sheetWindow(), app.window.get()) << "both visible";
    app.welcomeWindow.reset();
    EXPECT_EQ(app.sheetWindow(), app.window.get());
}

// Runs the application's event loop after `action`: true when something asked it to quit.
bool quitsAfter(const std::function<void()>& action)
{
    // A normal quit ends the loop with code 0, so a different code tells the fallback timer from a
    // real quit.
    constexpr int kNotQuit = 7;
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(kNotQuit); });
    fallback.start(800);
    // Queues the action to run inside exec(), because a quit asked for before the loop starts
    // would have no effect. If none comes within 800 ms, the fallback ends the loop.
    QTimer::singleShot(0, action);
    return QApplication::exec() != kNotQuit;
}

TEST_F(AppDelegateTest, ClosingTheWelcomeWindowQuitsOnlyWhileTheMainWindowIsHidden)
{
    AppDelegate app;
    app.makeMainWindow();
    app.welcomeWindow = std::make_unique<QWidget>();
    // The switch belongs to the application and outlives this test, so it is turned back on at the
    // end.
    QApplication::setQuitOnLastWindowClosed(false); // only the rule under test may quit here
    EXPECT_FALSE(quitsAfter([&] { app.windowWillClose(app.scopePanel.get()); }));
    EXPECT_FALSE(quitsAfter([&] { app.windowWillClose(app.window.get()); }));
    EXPECT_TRUE(quitsAfter([&] { app.windowWillClose(app.welcomeWindow.get()); }));
    app.window->show();
    EXPECT_FALSE(quitsAfter([&] { app.windowWillClose(app.welcomeWindow.get()); }));
    QApplication::setQuitOnLastWindowClosed(true);
}

TEST_F(AppDelegateTest, ClosingTheWelcomeWindowItselfReachesTheRule)
{
    AppDelegate app;
    app.makeMainWindow();
    app.welcomeWindow = std::make_unique<QWidget>();
    // Here the close event has to reach the controller through its event filter; the test before
    // calls windowWillClose() directly.
    app.welcomeWindow->installEventFilter(&app);
    app.welcomeWindow->show();
    QApplication::setQuitOnLastWindowClosed(false);
    EXPECT_TRUE(quitsAfter([&] { app.welcomeWindow->close(); }));
    QApplication::setQuitOnLastWindowClosed(true);
}

// Answers the alert of a quit that could not save with the button of that text, once it shows.
void answerUnsavedQuit(const QString& button, QString* shownText)
{
    // Has to be set before the quit is triggered, and fires once while the alert is open. If no
    // such alert shows by then, it clicks nothing and leaves the text as it was.
    QTimer::singleShot(50, [button, shownText] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* alert = qobject_cast<QMessageBox*>(top); alert && alert->objectName() == "unsavedQuit") {
                *shownText = alert->informativeText();
                for (QAbstractButton* choice : alert->buttons())
                    if (choice->text() == button)
                        choice->click();
            }
    });
}

TEST_F(AppDelegateTest, AQuitWhoseSaveFailsSaysSoAndOffersToStay)
{
    AppDelegate app;
    app.makeMenu();
    app.makeMainWindow();
    app.window->show();
    app.project = linkedProject("Stuck");
    const std::filesystem::path file = ProjectStore::url(app.project.timelineName);
    // A folder at the file's path makes the save fail until it is removed further down.
    std::filesystem::create_directories(file);
    QAction* quit = nullptr;
    for (QAction* item : app.window->menuBar()->findChildren<QAction*>())
        if (item->text() == "Quit Quorin Pro")
            quit = item;
    ASSERT_TRUE(quit);

    QString shown;
    answerUnsavedQuit("Stay", &shown);
    // "Stay" must leave the application running, so the loop ends through the fallback.
    EXPECT_FALSE(quitsAfter([&] { quit->trigger(); }));
    EXPECT_NE(shown.toStdString().find(file.string()), std::string::npos) << shown.toStdString();
    EXPECT_TRUE(app.window->isVisible());
    // The test never calls setDirty() itself, yet the project must count as changed after the
    // failed save, or its edits could be lost.
    EXPECT_TRUE(app.dirty()) << "the edits wait for a later save";

    answerUnsavedQuit("Quit Anyway", &shown);
    EXPECT_TRUE(quitsAfter([&] { quit->trigger(); }));

    // With the folder gone the save can succeed, so closing the window quits without an alert and
    // leaves a regular file.
    std::filesystem::remove(file);
    app.window->show();
    shown.clear();
    EXPECT_TRUE(quitsAfter([&] { app.window->close(); })) << "a save that works asks nothing";
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

} // namespace
