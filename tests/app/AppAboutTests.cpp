// The About window and the uninstall dialogue's gates through the controller.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/shell/DiagnosticsUpload.hpp"
#include "platform/notify/HostEditor.hpp"
#include "tests/app/LinkAppSupport.hpp"
#include "tests/support/EventLoopWait.hpp"

namespace {

using namespace link_app;

// Matches on object name and visibility together, so a box that was dismissed but still exists
// does not count as shown. Returns null when there is no match, which is why the test asserts the
// result before using it.
QMessageBox* shownAlert(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* alert = qobject_cast<QMessageBox*>(top); alert && alert->objectName() == name && alert->isVisible())
            return alert;
    return nullptr;
}

// Searches the whole widget tree below the window, not just its direct children, and leaves out
// labels without text.
std::vector<std::string> labels(const QWidget& window)
{
    std::vector<std::string> texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.push_back(label->text().toStdString());
    return texts;
}

} // namespace

TEST_F(FinalCutLinkApp, TheAboutWindowIsMadeOnceAndNamesVersionAndContacts)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    app.showAbout();
    ASSERT_TRUE(app.aboutWindow);
    QWidget* first = app.aboutWindow.get();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(380, 340));
    EXPECT_EQ(first->windowTitle(), "About Quorin Pro");
    first->close();
    app.showAbout();
    // The closed window must outlive close(): `first` is a plain pointer that is used again below,
    // and the same address coming back from the controller shows that one window is reused.
    EXPECT_EQ(app.aboutWindow.get(), first) << "brought back, not made again";
    EXPECT_TRUE(first->isVisible());

    const auto texts = labels(*first);
    // The expected text is built from the same bundle info, so a build without a short version has
    // to show "Version: ?".
    const std::string version = "Version: " + Diagnostics::mainBundleInfo().shortVersion.value_or("?");
    EXPECT_NE(std::find(texts.begin(), texts.end(), version), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), AppDelegate::slogan), texts.end());
    std::vector<std::string> links;
    for (const QPushButton* button : first->findChildren<QPushButton*>()) {
        links.push_back(button->property("url").toUrl().toString().toStdString());
        // Each button's tooltip has to equal its "url" property, so a user can see where a link
        // leads before clicking it.
        EXPECT_EQ(button->toolTip().toStdString(), links.back());
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_NE(std::find(links.begin(), links.end(), "mailto:" + Diagnostics::supportAddress()), links.end());
}

TEST_F(FinalCutLinkApp, UninstallWaitsForTheHostEditorToQuitAndCancelRunsNothing)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    app.uninstallMirandel();
    QMessageBox* confirm = shownAlert("uninstallConfirmation");
    ASSERT_TRUE(confirm) << "the script is a resource of the build";
    EXPECT_EQ(confirm->text(), "Uninstall Quorin Pro?");
    ASSERT_TRUE(confirm->checkBox());
    EXPECT_FALSE(confirm->checkBox()->isChecked());
    // The box is rejected, the event loop runs for 50 ms and the log is flushed before it is read.
    // Without the wait and the flush, a late or buffered "Uninstall requested" line could be
    // missed and the check would pass wrongly.
    confirm->reject();
    QTest::qWait(50);
    Diagnostics::flush();
    EXPECT_EQ(readText(Diagnostics::logFile()).find("Uninstall requested"), std::string::npos);

    std::string error;
    // With the host editor's name claimed, the same call has to stop at the other alert. The first
    // confirmation was rejected above, so a visible one here could only come from this second
    // call.
    ASSERT_TRUE(platform::notify::claimHostEditorName(error)) << error;
    app.uninstallMirandel();
    EXPECT_TRUE(shownAlert("quitFinalCutFirst"));
    EXPECT_FALSE(shownAlert("uninstallConfirmation"));
}
