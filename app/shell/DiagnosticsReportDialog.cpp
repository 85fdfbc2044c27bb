/*
 * Collects a note and a reply address in one dialog, and shows the busy sheet while a report is
 * under way. The dialog only gathers input: its buttons close it with accept or reject, and the
 * caller reads message() and email() from it afterwards. The sheet opens without blocking, hands a
 * press of Cancel to a callback and then closes. mailText() turns a note into the opening of a
 * mail.
 */
#include "app/shell/DiagnosticsReportDialog.hpp"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

constexpr int kAccessoryWidth = 300;

// The label is created without a parent; the layout it is added to gives it one and with it an
// owner.
QLabel* text(const QString& content, double points, const QColor& colour)
{
    auto* label = new QLabel(content);
    label->setFont(platform::ui::systemFont(points));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

} // namespace

DiagnosticsReportDialog::DiagnosticsReportDialog(const QString& host, QWidget* parent)
    : QDialog(parent), m_message(new QPlainTextEdit), m_email(new QLineEdit)
{
    setObjectName("diagnosticsReport");
    setWindowTitle("Quorin Pro");
    // Without a parent there is no single window to block, so the dialog blocks the whole
    // application.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    QFont bold = platform::ui::boldSystemFont(13);
    QLabel* title = text("Send a diagnostic report?", 13, platform::ui::labelColor());
    // Replaces the regular font that text() has just set.
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(text("Versions and logs only: no video, projects or stills.", 11, platform::ui::labelColor()));
    layout->addWidget(text("The report goes to " + host + ".", 11, platform::ui::secondaryLabelColor()));
    layout->addSpacing(6);
    layout->addWidget(text("What happened? (optional)", 11, platform::ui::secondaryLabelColor()));
    m_message->setFont(platform::ui::systemFont(12));
    m_message->setFixedSize(kAccessoryWidth, 70);
    m_message->setToolTip("What happened? (optional)");
    m_message->setAccessibleName("What happened");
    layout->addWidget(m_message);
    m_email->setPlaceholderText("Your e-mail for a reply (optional)");
    m_email->setToolTip("Your e-mail for a reply (optional)");
    m_email->setAccessibleName("E-mail");
    m_email->setFixedWidth(kAccessoryWidth);
    layout->addWidget(m_email);
    auto* buttons = new QDialogButtonBox;
    QPushButton* send = buttons->addButton("Send", QDialogButtonBox::AcceptRole);
    send->setDefault(true);
    send->setToolTip("Prepare the report and send it");
    buttons->addButton(QDialogButtonBox::Cancel)->setToolTip("Send nothing");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_message->setFocus();
}

std::string DiagnosticsReportDialog::message() const { return m_message->toPlainText().trimmed().toStdString(); }

std::string DiagnosticsReportDialog::email() const { return m_email->text().trimmed().toStdString(); }

// `cancelled` must hold a callable, as it is invoked without a check.
QDialog* showDiagnosticsProgress(QWidget* parent, std::function<void()> cancelled)
{
    auto* sheet = new QDialog(parent);
    sheet->setObjectName("diagnosticsProgress");
    sheet->setWindowTitle("Quorin Pro");
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    auto* layout = new QHBoxLayout(sheet);
    auto* busy = new QProgressBar;
    // An empty range makes the bar show activity instead of a percentage.
    busy->setRange(0, 0);
    busy->setFixedWidth(60);
    layout->addWidget(busy);
    layout->addWidget(text("Preparing and sending the report…", 12, platform::ui::labelColor()), 1);
    auto* cancel = new QPushButton("Cancel");
    cancel->setToolTip("Stop preparing and sending the report");
    layout->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet, cancelled = std::move(cancelled)] {
        // The callback runs first and must not delete the sheet, which is still used on the next
        // line.
        cancelled();
        sheet->close();
    });
    // Closing also deletes the sheet, so the returned pointer is good only until then.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

namespace Diagnostics {

std::string mailText(const std::string& note)
{
    // Only a truly empty note gets the prompt; message() trims, so a note of blanks from there
    // arrives empty.
    if (note.empty())
        return "Describe what happened (what you did, what you expected, what you saw):\n\n";
    return note + "\n\n";
}

} // namespace Diagnostics
