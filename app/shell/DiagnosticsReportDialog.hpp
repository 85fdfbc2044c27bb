#pragma once
// The report dialog: what happened and an address for a reply, both optional, and where the
// report goes; and the sheet that shows the report being prepared and sent, with its Cancel.

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <string>

class DiagnosticsReportDialog : public QDialog {
public:
    // `host` is the server the report is sent to, shown to the user before anything is sent.
    DiagnosticsReportDialog(const QString& host, QWidget* parent);

    // The texts with white space and line breaks trimmed from both ends.
    std::string message() const;
    std::string email() const;

    QPlainTextEdit* messageView() const { return m_message; }
    QLineEdit* emailField() const { return m_email; }

private:
    QPlainTextEdit* m_message;
    QLineEdit* m_email;
};

// "Preparing and sending the report…" with a busy indicator; Cancel calls `cancelled`.
QDialog* showDiagnosticsProgress(QWidget* parent, std::function<void()> cancelled);

namespace Diagnostics {

// The text a mail of the report starts with: the note, or a prompt when there is none.
std::string mailText(const std::string& note);

} // namespace Diagnostics
