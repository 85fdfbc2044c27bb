// The wrapper's alert, shown on the offscreen platform and dismissed as a user would; the program
// without a display.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.hpp"
#include "tests/support/QtApplication.hpp"
#include "tests/support/TempDir.hpp"
#include "wrapper/WrapperAlert.hpp"

namespace {

// Filled in by the timer callback while the alert is open and read by the test afterwards. The
// callback holds a reference, so the object must outlive the alert.
struct SeenAlert {
    int shownCount = 0;
    QString text;
    QString informativeText;
    QStringList buttons;
    int otherVisibleWindows = 0;
};

// Once the alert is up, notes what it shows and presses its "OK" button.
void pressOkWhenShown(SeenAlert& seen)
{
    // The callback runs inside the alert's own event loop, because the call that shows the alert
    // doesn't return until it is dismissed.
    QTimer::singleShot(10, [&seen] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No alert is up yet, so another single shot is set for 10 ms later. Without it the alert
        // would stay open and the test would hang.
        if (!alert) {
            pressOkWhenShown(seen);
            return;
        }
        ++seen.shownCount;
        seen.text = alert->text();
        seen.informativeText = alert->informativeText();
        for (QAbstractButton* button : alert->buttons())
            seen.buttons << button->text();
        // Other windows are counted before the click, while the alert is still on screen; each
        // visible one adds 1.
        for (QWidget* window : QApplication::topLevelWidgets())
            seen.otherVisibleWindows += window->isVisible() && window != alert;
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == QStringLiteral("OK"))
                button->click();
    });
}

TEST(WrapperAlert, ShowsOneAlertAndReturnsZeroWhenOkIsPressed)
{
    // The application object must exist before any timer or widget is used.
    testing_support::qtApplication<QApplication>();
    SeenAlert seen;
    // Must be set up before the alert is shown, since the next call blocks.
    pressOkWhenShown(seen);

    EXPECT_EQ(wrapper::showWrapperAlert(), 0);
    EXPECT_EQ(seen.shownCount, 1);
    EXPECT_EQ(seen.text, QStringLiteral("Quorin Pro CST"));
    EXPECT_EQ(seen.informativeText, QStringLiteral("In Motion, find Quorin Pro CST under Filters > Quorin Pro."));
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(seen.otherVisibleWindows, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

TEST(WrapperProgram, WithoutADisplayItSaysWhereTheFilterIsAndEndsAsAfterTheAlert)
{
    const testing_support::TempDir dir;
    const std::filesystem::path errors = dir / "stderr.txt";
    // The shell takes the program as $0 and the error file as $1, so neither path needs quoting.
    // Because of exec, the status is the program's own. The emptied variables keep the child from
    // inheriting a display or a platform choice from the test run.
    const testing_support::ChildStatus status =
        testing_support::runChild("/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", WRAPPER_PROGRAM, errors.string()},
                                  {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    // A process killed by a signal, as after an abort, has not exited and has no meaningful exit
    // code.
    ASSERT_TRUE(status.exited) << "no abort in the platform plugin";
    EXPECT_EQ(status.exitCode, 0);
    const std::string text = testing_support::readFile(errors);
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_NE(text.find("In Motion, find Quorin Pro CST under Filters > Quorin Pro."), std::string::npos) << text;
}
