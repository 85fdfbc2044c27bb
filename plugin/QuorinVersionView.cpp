/*
 * Lays out the version text with a cloud button to its right, and shows the button only while the
 * update notice exists on disk. The notice is polled: refresh() checks for it once on
 * construction, on each show and on each timer tick. The timer runs only between the show and hide
 * events, so a hidden view does not touch the file system.
 */
#include "plugin/QuorinVersionView.hpp"

#include <QFont>
#include <QLabel>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "core/link/LinkFolder.hpp"
#include "plugin/LinkOpener.hpp"
#include "plugin/QuorinCloudImage.hpp"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 26;

QString shownVersion(QString version)
{
    // Must come before the first character is accessed below, as an empty string has none.
    // Otherwise only that character changes: "beta 2" becomes "Beta 2".
    if (version.isEmpty())
        return QStringLiteral("?");
    version[0] = version[0].toUpper();
    return version;
}

bool updateNoticeExists()
{
    // With an error code the check does not throw on a file-system error but answers false, which
    // hides the badge.
    std::error_code error;
    return std::filesystem::exists(FinalCutLink::updateAvailableURL(), error);
}

} // namespace

QuorinVersionView::QuorinVersionView(const QString& version, QWidget* parent) : QWidget(parent)
{
    resize(kWidth, kHeight);
    setObjectName(QStringLiteral("QuorinVersionView"));
    m_version = new QLabel(QStringLiteral("Version: %1").arg(shownVersion(version)), this);
    QFont font = m_version->font();
    font.setPixelSize(11);
    m_version->setFont(font);
    m_version->setForegroundRole(QPalette::PlaceholderText);
    m_version->adjustSize();
    m_version->move(21, (kHeight - m_version->height()) / 2);

    const QPixmap image = quorinCloudImage();
    m_cloud = new QToolButton(this);
    m_cloud->setIcon(image);
    m_cloud->setIconSize(image.size());
    m_cloud->setAutoRaise(true);
    m_cloud->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    m_cloud->setToolTip(
        QStringLiteral("A new version of Quorin Pro is available: click to see what's new and install it"));
    // QRect::right() is the last pixel inside the rectangle, hence the 1 before the 8-pixel gap. A
    // label at x = 21 that is 60 wide has its right at 80, and the button starts at 89.
    m_cloud->setGeometry(m_version->geometry().right() + 1 + 8, (kHeight - image.height()) / 2, image.width(),
                         image.height());
    connect(m_cloud, &QToolButton::clicked, this, [this] { openUpdate(); });

    // Only sets the interval; showEvent starts the timer.
    m_timer.setInterval(kRefreshMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
    refresh();
}

void QuorinVersionView::refresh()
{
    m_cloud->setVisible(updateNoticeExists());
    m_cloud->move(m_version->geometry().right() + 1 + 8, m_cloud->y());
}

void QuorinVersionView::openUpdate() { LinkOpener::open("quorinpro://update"); }

void QuorinVersionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
    // The first tick comes a full interval after the start, so without this call the badge could
    // be out of date for five seconds.
    refresh();
}

void QuorinVersionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
