// The wrapper's alert, shown on the offscreen platform and dismissed as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/QtApplication.hpp"
#include "wrapper/WrapperAlert.hpp"

namespace {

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
    QTimer::singleShot(10, [&seen] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!alert) {
            pressOkWhenShown(seen);
            return;
        }
        ++seen.shownCount;
        seen.text = alert->text();
        seen.informativeText = alert->informativeText();
        for (QAbstractButton* button : alert->buttons())
            seen.buttons << button->text();
        for (QWidget* window : QApplication::topLevelWidgets())
            seen.otherVisibleWindows += window->isVisible() && window != alert;
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == QStringLiteral("OK"))
                button->click();
    });
}

TEST(WrapperAlert, ShowsOneAlertAndReturnsZeroWhenOkIsPressed)
{
    testing_support::qtApplication<QApplication>();
    SeenAlert seen;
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
