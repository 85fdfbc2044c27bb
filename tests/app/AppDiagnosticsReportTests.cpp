// The diagnostics report through the controller: the dialog, the package made off the main thread,
// the upload refused by the certificate check and the fallback, and a package that cannot be made.

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <fstream>

#include <gtest/gtest.h>

#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/shell/DiagnosticsReportDialog.hpp"
#include "app/shell/DiagnosticsUpload.hpp"
#include "platform/defaults/Defaults.hpp"
#include "tests/app/LinkAppSupport.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace link_app;

// TMPDIR is set by a member initialiser that reads temporary, so temporary has to stay declared
// above tmpEnv. PATH sits in an optional because it may only be replaced part-way through SetUp,
// not when the fixture is constructed.
struct AppDiagnosticsReport : FinalCutLinkApp {
    testing_support::TempDir emptyPath;
    std::optional<testing_support::ScopedEnv> pathEnv;
    testing_support::TempDir temporary;
    testing_support::ScopedEnv tmpEnv{"TMPDIR", temporary.path().string()};

    void SetUp() override
    {
        FinalCutLinkApp::SetUp();
        // No mail composer and no file manager are found (after the session bus has started).
        pathEnv.emplace("PATH", emptyPath.path().string());
    }

    // Looks for a visible message box in two passes: first among the top-level windows themselves,
    // then among their descendants. Null means that none is showing yet, which lets a wait call
    // this again and again.
    static QMessageBox* alertNamed(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return qobject_cast<QMessageBox*>(top);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* alert = top->findChild<QMessageBox*>(name); alert && alert->isVisible())
                return alert;
        return nullptr;
    }

    // The dialog is looked up below the sheet window, so the result is null when none was opened
    // there. Callers assert on it before use.
    static DiagnosticsReportDialog* report(AppDelegate& app)
    {
        app.sendDiagnostics();
        return app.sheetWindow()->findChild<DiagnosticsReportDialog*>("diagnosticsReport");
    }

    // The diagnostics folders and zips made in the temporary folder.
    int packages() const
    {
        // Looks exactly one level down, in the working folders inside the temporary folder. rfind
        // with position 0 is a starts-with test, and its true or false adds 1 or 0, so a folder
        // and a zip with the same prefix count as 2.
        int found = 0;
        for (const auto& working : fs::directory_iterator(temporary.path()))
            if (working.is_directory())
                for (const auto& entry : fs::directory_iterator(working.path()))
                    found += entry.path().filename().string().rfind("Quorin Pro Diagnostics ", 0) == 0;
        return found;
    }

    static std::string logText()
    {
        Diagnostics::flush();
        return readText(Diagnostics::logFile());
    }
};

} // namespace

TEST_F(AppDiagnosticsReport, AReportTheServerDoesNotTakeIsLeftReadyToMail)
{
    // A server whose certificate nobody trusts: the upload fails before anything is sent.
    platform::Defaults::standard().set("DiagnosticsURL", std::string("https://127.0.0.1:9/api/diagnostics"));
    AppDelegate app;
    app.applicationDidFinishLaunching();
    DiagnosticsReportDialog* dialog = report(app);
    ASSERT_TRUE(dialog);
    // Blanks and the newline around the typed text are there to show that message() and email()
    // return it trimmed.
    dialog->messageView()->setPlainText("  It froze on export \n");
    dialog->emailField()->setText(" me@example.org ");
    EXPECT_EQ(dialog->message(), "It froze on export");
    EXPECT_EQ(dialog->email(), "me@example.org");
    dialog->accept();
    ASSERT_TRUE(waitUntil([] { return alertNamed("diagnosticsReady") != nullptr; }, 60000));
    EXPECT_EQ(alertNamed("diagnosticsReady")->informativeText(),
              QString::fromStdString("Send the selected file to " + Diagnostics::supportAddress() + "."));
    // Read only after the alert is up, when the failure and the fallback have been logged. The two
    // parts are searched for separately because the error text between them can differ.
    const std::string log = logText();
    EXPECT_NE(log.find("Diagnostics upload failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("; falling back to e-mail"), std::string::npos);
    EXPECT_EQ(packages(), 2) << "the folder and its zip, in a working folder of the temporary folder";
}

TEST_F(AppDiagnosticsReport, CancelSendsNothing)
{
    AppDelegate app;
    app.applicationDidFinishLaunching();
    DiagnosticsReportDialog* dialog = report(app);
    ASSERT_TRUE(dialog);
    dialog->reject();
    // Keeps the event loop running for 200 ms, so that work started by mistake has time to leave a
    // package before the count.
    QTest::qWait(200);
    EXPECT_EQ(packages(), 0) << "no package was made";
}

TEST_F(AppDiagnosticsReport, APackageThatCannotBeMadeIsAnAlertWithItsError)
{
    // TMPDIR now names an ordinary file, so no folder can be created below it. The override is
    // declared before the app and therefore outlives it.
    std::ofstream(temporary / "taken") << "x";
    testing_support::ScopedEnv unusable{"TMPDIR", (temporary / "taken").string()};
    AppDelegate app;
    app.applicationDidFinishLaunching();
    DiagnosticsReportDialog* dialog = report(app);
    ASSERT_TRUE(dialog);
    dialog->accept();
    ASSERT_TRUE(waitUntil([] { return alertNamed("diagnosticsFailed") != nullptr; }, 60000));
    EXPECT_FALSE(alertNamed("diagnosticsFailed")->text().isEmpty());
    EXPECT_NE(logText().find("Error: "), std::string::npos);
    EXPECT_EQ(alertNamed("diagnosticsReady"), nullptr) << "no upload was tried";
}

TEST(DiagnosticsMail, TheNoteOrAPrompt)
{
    // Both forms end in a blank line, and an empty note is replaced by the prompt.
    EXPECT_EQ(Diagnostics::mailText("It froze"), "It froze\n\n");
    EXPECT_EQ(Diagnostics::mailText(""), "Describe what happened (what you did, what you expected, what you saw):\n\n");
}
