// The About window, the help and website links and the uninstall dialogue.

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/controls/SharedUI.hpp"
#include "app/shell/AboutText.hpp"
#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/shell/DiagnosticsUpload.hpp"
#include "app/shell/Uninstall.hpp"
#include "app/timeline/SheetAlert.hpp"
#include "platform/notify/HostEditor.hpp"
#include "platform/paths/Paths.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Fonts.hpp"

namespace {

// Builds the About window once, opens the help and website links, and runs the uninstall dialogue.
// The helpers above the methods make centred labels, flat link buttons and spaced rows, and
// showAbout stacks these into one column. A link button carries its address as a property, which
// openAboutLink reads back on a click. The uninstall is asynchronous: the dialogue opens, the
// method returns, and the removal runs from the dialogue's finished signal, user part first and
// system part second.
QFont aboutFont(double points)
{
    QFont font("AppleGothic");
    font.setPixelSize(int(points));
    return QFontInfo(font).exactMatch() ? font : platform::ui::systemFont(points);
}

// Sets the font again after label() so that the text uses aboutFont with its fallback, whatever
// font label() chose.
QLabel* text(const QString& content, double points, const QColor& colour)
{
    QLabel* made = label(content, points, colour);
    made->setFont(aboutFont(points));
    made->setAlignment(Qt::AlignCenter);
    return made;
}

// The address is stored in the "url" property and not captured by the click handler, so
// openAboutLink can serve every such button from the sender alone. The button is also the
// connection's context, so the handler cannot outlive the pointer it captures.
QPushButton* link(const QString& title, const QUrl& url)
{
    auto* button = new QPushButton(title);
    button->setFlat(true);
    button->setFont(aboutFont(14));
    button->setStyleSheet(QString("QPushButton { color: %1; border: none; }").arg(platform::ui::accentColor().name()));
    button->setToolTip(url.toString());
    button->setAccessibleName(title);
    button->setProperty("url", url);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, button, [button] { AppDelegate::openAboutLink(button); });
    return button;
}

// The gap is a spacer item after the row. The column's own spacing is 0, so a row added with 30 is
// followed by exactly 30 pixels.
void addRow(QVBoxLayout* rows, QWidget* row, int after)
{
    rows->addWidget(row, 0, Qt::AlignHCenter);
    rows->addSpacing(after);
}

} // namespace

void AppDelegate::openHelp() { QDesktopServices::openUrl(AboutText::documentation()); }

void AppDelegate::openWebsite() { QDesktopServices::openUrl(AboutText::website()); }

void AppDelegate::openAboutLink(const QObject* sender)
{
    const QUrl url = sender ? sender->property("url").toUrl() : QUrl();
    // A null sender or a missing property gives an empty QUrl, which is not valid. An address
    // without a scheme, such as "example.com", parses as valid but relative and is dropped too;
    // "mailto:" addresses pass.
    if (url.isValid() && !url.isRelative())
        QDesktopServices::openUrl(url);
}

void AppDelegate::showAbout()
{
    // Closing the window only hides it, since it has no delete-on-close attribute, so later calls
    // show the same widget again. Its texts, the year included, are those of the first call.
    if (aboutWindow) {
        aboutWindow->show();
        aboutWindow->raise();
        aboutWindow->activateWindow();
        return;
    }
    const QColor bright = platform::ui::calibratedWhite(0.87);
    const QColor dim = platform::ui::calibratedWhite(0.55);
    aboutWindow = std::make_unique<QWidget>();
    aboutWindow->setObjectName("aboutWindow");
    aboutWindow->setWindowTitle("About Quorin Pro");
    aboutWindow->setFixedSize(380, 340);
    aboutWindow->setAutoFillBackground(true);
    QPalette palette = aboutWindow->palette();
    palette.setColor(QPalette::Window, platform::ui::calibratedWhite(0.075));
    aboutWindow->setPalette(palette);

    // The layout belongs to the window, and widgets added to it become the window's children, so
    // the unique_ptr frees the whole tree.
    auto* rows = new QVBoxLayout(aboutWindow.get());
    rows->setContentsMargins(0, 38, 0, 0);
    rows->setSpacing(0);
    // Logo and slogan share a container as wide as the wider of the two. The slogan lines up with
    // that container's right edge, while addRow centres the pair as one block.
    auto* brand = new QWidget;
    auto* brandRows = new QVBoxLayout(brand);
    brandRows->setContentsMargins(0, 0, 0, 0);
    brandRows->setSpacing(2);
    brandRows->addWidget(logoView(48), 0, Qt::AlignHCenter);
    brandRows->addWidget(text(slogan, 11, bright), 0, Qt::AlignRight);
    addRow(rows, brand, 30);
    // With no developer name the row is left out together with its 30 pixels of spacing, so no gap
    // remains.
    if (const std::string developer = AboutText::developer(); !developer.empty())
        addRow(rows, text(QString::fromStdString("Developed by " + developer), 14, bright), 30);

    auto* contact = new QWidget;
    auto* contactRows = new QVBoxLayout(contact);
    contactRows->setContentsMargins(0, 0, 0, 0);
    contactRows->setSpacing(0);
    contactRows->addWidget(text("Contact us:", 14, bright), 0, Qt::AlignHCenter);
    contactRows->addWidget(link(AboutText::website().host(), AboutText::website()), 0, Qt::AlignHCenter);
    const QString address = QString::fromStdString(Diagnostics::supportAddress());
    contactRows->addWidget(link(address, QUrl("mailto:" + address)), 0, Qt::AlignHCenter);
    addRow(rows, contact, 34);

    const std::string version = AboutText::displayedVersion(Diagnostics::mainBundleInfo().shortVersion.value_or(""));
    addRow(rows, text(QString::fromStdString("Version: " + version), 12, dim), 22);
    addRow(rows, text(QString("© %1 Quorin Pro").arg(QDate::currentDate().year()), 11, dim), 0);
    rows->addStretch(1);
    aboutWindow->show();
    aboutWindow->raise();
    aboutWindow->activateWindow();
}

void AppDelegate::uninstallMirandel()
{
    const std::filesystem::path script = platform::paths::resource("uninstall.sh");
    std::error_code error;
    // The error_code overload reports a file system failure as false instead of throwing, so a
    // missing or unreadable script ends the method before any dialogue appears.
    if (!std::filesystem::is_regular_file(script, error))
        return;
    // Checked before the confirmation opens, because the host editor has the plug-in in use while
    // it runs.
    if (platform::notify::hostEditorRunning()) {
        showSheetAlert(sheetWindow(), "Quit Final Cut first", "Final Cut uses the Quorin Pro plug-in while it is open.",
                       "quitFinalCutFirst");
        return;
    }
    auto* confirm = new QMessageBox(QMessageBox::Warning, "Quorin Pro", "Uninstall Quorin Pro?", QMessageBox::NoButton,
                                    sheetWindow());
    confirm->setObjectName("uninstallConfirmation");
    confirm->setInformativeText("Removes the app, the Final Cut plug-in, the Quorin Pro effects and panel, its "
                                "preferences and logs. Final Cut projects keep their clips; the Quorin Pro effects "
                                "in them stop working.");
    auto* data = new QCheckBox("Also delete my Quorin Pro projects, stills and LUTs");
    data->setToolTip("Also delete my Quorin Pro projects, stills and LUTs");
    confirm->setCheckBox(data);
    QPushButton* uninstall = confirm->addButton("Uninstall", QMessageBox::AcceptRole);
    confirm->addButton(QMessageBox::Cancel);
    confirm->setDefaultButton(uninstall);
    // The box frees itself after closing. The finished handler may still use it and its children
    // because the deletion waits for the event loop.
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    confirm->setWindowModality(Qt::WindowModal);
    QPointer<AppDelegate> weak(this);
    connect(confirm, &QMessageBox::finished, this, [weak, confirm, uninstall, data, script] {
        // Comparing the clicked button covers Cancel, Escape and closing the box alike: anything
        // but the Uninstall button leaves everything in place.
        if (!weak || confirm->clickedButton() != uninstall)
            return;
        const bool withData = data->isChecked();
        Diagnostics::log(std::string("Uninstall requested (data: ") + (withData ? "true" : "false") + ")");
        // The user part has already run when the system part is tried. If the latter fails, the
        // warning says so and the application keeps running, so the uninstall can be started
        // again.
        Uninstall::runUserPart(script, withData);
        if (!Uninstall::runSystemPart(Uninstall::helper())) {
            QMessageBox::warning(nullptr, "Quorin Pro",
                                 "Quorin Pro was only partly removed\n\nWithout the "
                                 "administrator password the app and the plug-in stay in place. Run Uninstall "
                                 "Quorin Pro again to finish.");
            return;
        }
        QMessageBox::information(nullptr, "Quorin Pro", "Quorin Pro was removed\n\nThank you for using Quorin Pro.");
        // Reached only after both parts succeeded and the user dismissed the message.
        QApplication::quit();
    });
    // open() returns at once, which is why the handler holds its own copy of the script path.
    confirm->open();
}
