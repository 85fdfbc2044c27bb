// "Send Diagnostics…": the report dialog, the package and its upload, and the mail of a report
// that could not be sent.

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <memory>

#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/shell/DiagnosticsPackage.hpp"
#include "app/shell/DiagnosticsReportDialog.hpp"
#include "app/shell/DiagnosticsUpload.hpp"
#include "app/timeline/SheetAlert.hpp"
#include "platform/dispatch/Task.hpp"

namespace {

// Collects a diagnostics report, packs it in the background, uploads it and falls back to e-mail
// when the upload fails. The accepted dialog supplies the form, buildPackage yields either a zip
// or an error text, and the upload's callback ends in a thank-you alert or in mailDiagnostics. The
// callbacks hold the controller weakly and share a cancel flag and a stop function with the
// progress window, since that window is made before the upload exists.
struct Package {
    std::filesystem::path zip;
    std::string error;
};

// Turns a standard exception into the error text, so a failure reaches the continuation as an
// ordinary value and the caller need only test whether error is empty.
Package buildPackage()
{
    try {
        return {Diagnostics::makePackage(), {}};
    } catch (const std::exception& failure) {
        return {{}, failure.what()};
    }
}

// Adds a sentence only for what is known: reference "A1" and no e-mail give "Thank you. Reference:
// A1."
QString sentText(const Diagnostics::UploadResult& result, const std::string& email)
{
    QString text = "Thank you.";
    if (!result.reference.empty())
        text += QString::fromStdString(" Reference: " + result.reference + ".");
    if (!email.empty())
        text += QString::fromStdString(" We'll reply to " + email + ".");
    return text;
}

} // namespace

void AppDelegate::sendDiagnostics()
{
    const QUrl destination = Diagnostics::uploadURL();
    auto* dialog = new DiagnosticsReportDialog(destination.host(), sheetWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AppDelegate> weak(this);
    connect(dialog, &QDialog::accepted, this, [weak, dialog, destination] {
        if (!weak)
            return;
        // Copies the dialog's texts now, since the dialog deletes itself on closing while packing
        // and upload go on.
        const Diagnostics::UploadForm form{Diagnostics::appVersion(), QSysInfo::prettyProductName().toStdString(),
                                           dialog->message(), dialog->email()};
        // Cancel stops whatever runs: the package's continuation or the upload.
        auto cancelled = std::make_shared<bool>(false);
        // An empty function held by shared pointer: the progress window captures it now, and the
        // continuation fills it once the upload starts.
        auto stopUpload = std::make_shared<std::function<void()>>();
        QPointer<QDialog> progress = showDiagnosticsProgress(weak->sheetWindow(), [cancelled, stopUpload] {
            *cancelled = true;
            // Still empty while the package is being built. A cancel at that stage only sets the
            // flag, which the continuation tests before it uploads.
            if (*stopUpload)
                (*stopUpload)();
        });
        platform::dispatch::background<Package>(
            [](const platform::dispatch::Task&) { return buildPackage(); },
            [weak, progress, cancelled, stopUpload, destination, form](Package package) {
                // Packing itself is not interrupted by a cancel; its result is dropped here.
                if (!weak || *cancelled)
                    return;
                if (!package.error.empty()) {
                    if (progress)
                        progress->close();
                    weak->mailDiagnostics(std::nullopt, package.error, form.message);
                    return;
                }
                *stopUpload = Diagnostics::upload(
                    destination, package.zip, form, [weak, progress, package, form](Diagnostics::UploadResult result) {
                        // Closed before the controller is tested, so the progress window goes away
                        // even when the controller is already gone.
                        if (progress)
                            progress->close();
                        if (!weak)
                            return;
                        if (!result.sent) {
                            Diagnostics::log("Diagnostics upload failed: " + result.error + "; falling back to e-mail");
                            // The package built for the upload is reused as the mail's attachment,
                            // with the user's message as the note.
                            weak->mailDiagnostics(package.zip, {}, form.message);
                            return;
                        }
                        Diagnostics::log("Diagnostics sent" +
                                         (result.reference.empty() ? "" : " (" + result.reference + ")"));
                        showSheetAlert(weak->sheetWindow(), "Report sent", sentText(result, form.email),
                                       "diagnosticsSent");
                    });
            });
    });
    dialog->open();
}

// Without a zip the packing failed, and error is shown as an alert. With a zip, error is not used:
// the mail composer is tried first, then the folder is opened.
void AppDelegate::mailDiagnostics(const std::optional<std::filesystem::path>& zip, const std::string& error,
                                  const std::string& note)
{
    if (!zip) {
        showSheetAlert(sheetWindow(), QString::fromStdString(Diagnostics::problem(error)), {}, "diagnosticsFailed");
        return;
    }
    const QString composer = QStandardPaths::findExecutable("xdg-email");
    // The arguments go to the program as a list without a shell, so spaces, quotes and line breaks
    // in the note need no escaping.
    const QStringList arguments{"--subject",
                                "Quorin Pro diagnostics",
                                "--body",
                                QString::fromStdString(Diagnostics::mailText(note)),
                                "--attach",
                                QString::fromStdString(zip->string()),
                                QString::fromStdString(Diagnostics::supportAddress())};
    // True means that the composer was started, not that a mail was sent.
    if (!composer.isEmpty() && QProcess::startDetached(composer, arguments))
        return;
    // Opens the folder holding the zip, so "/tmp/a/report.zip" opens "/tmp/a"; the alert then
    // names the address to send it to.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(zip->parent_path().string())));
    showSheetAlert(sheetWindow(), "Diagnostics ready",
                   QString::fromStdString("Send the selected file to " + Diagnostics::supportAddress() + "."),
                   "diagnosticsReady");
}
