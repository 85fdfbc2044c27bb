/*
 * Connects one updater to the two places an update is announced, the header button and the link
 * folder's notice. start() first settles what an earlier run left behind; afterwards the updater,
 * built on the first call of controller(), reports to the Announcer, which changes button and
 * notice together. The button, the menu item and showUpdate() all end in checkForUpdates() on that
 * same updater. Apart from this, the registration watchdog is asked for a check at launch, on bus
 * owner changes and on a timer. Updater and watchdog both stay off when the bundle identifier is
 * not the released one.
 */
#include "app/shell/Updates.hpp"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QPainter>
#include <QPointer>
#include <chrono>
#include <thread>

#include "app/shell/HttpsFetch.hpp"
#include "app/shell/RegistrationWatchdog.hpp"
#include "core/link/UpdateNotice.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/notify/HostEditor.hpp"
#include "platform/ui/Colors.hpp"
#include "platform/ui/Symbols.hpp"
#include "platform/updater/AppcastUpdater.hpp"

#ifndef QUORIN_UPDATE_FEED
#define QUORIN_UPDATE_FEED ""
#endif
#ifndef QUORIN_UPDATE_KEY
#define QUORIN_UPDATE_KEY ""
#endif

namespace Updates {

namespace {

constexpr double kButtonPoints = 20;

std::optional<std::string> runningVersion()
{
    const std::string version = QUORIN_SHORT_VERSION;
    // An empty version counts as unknown, so settleNotice() never takes it for the version named
    // in a notice.
    return version.empty() ? std::nullopt : std::optional(version);
}

Announcer& announcer()
{
    // Allocated once and never deleted: the updater receives a reference to it, which must stay
    // valid even while statics are destroyed at exit.
    static Announcer* made = new Announcer;
    return *made;
}

RegistrationWatchdog& watchdog()
{
    // Never destroyed: a series may still sleep on its queue while the process ends.
    static auto* made =
        new RegistrationWatchdog([](std::chrono::seconds pause) { std::this_thread::sleep_for(pause); });
    return *made;
}

} // namespace

bool isReleasedApplication() { return std::string(QUORIN_BUNDLE_IDENTIFIER) == kReleasedIdentifier; }

void Announcer::standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate,
                                                          const platform::updater::UpdateItem& item,
                                                          const platform::updater::UpdateState&)
{
    // True means the update is already being put before the user, so the quiet reminder is left
    // out.
    if (handleShowingUpdate)
        return;
    button()->show();
    FinalCutLink::setUpdateAvailable(item.displayVersion);
}

void Announcer::standardUserDriverWillFinishUpdateSession()
{
    button()->hide();
    FinalCutLink::setUpdateAvailable(std::nullopt);
}

bool settleNotice(bool hasController, const std::optional<std::string>& running, bool preview)
{
    // Example: a notice naming 2.1 is removed once 2.1 itself runs, because that update is
    // installed; a notice naming 2.2 stays while 2.1 runs. The button starts hidden in both cases
    // and waits for the updater's own report.
    if (hasController) {
        if (FinalCutLink::updateAvailable() == running)
            FinalCutLink::setUpdateAvailable(std::nullopt);
        return false;
    }
    FinalCutLink::setUpdateAvailable(preview ? std::optional<std::string>("Preview") : std::nullopt);
    return preview;
}

platform::updater::UpdaterController* controller()
{
    // The lambda runs once and its result is kept, a null one included, so later calls neither
    // retry nor build a second updater.
    static const std::unique_ptr<platform::updater::AppcastUpdater> made = [] {
        if (!isReleasedApplication())
            return std::unique_ptr<platform::updater::AppcastUpdater>();
        const platform::updater::UpdaterSettings settings{QUORIN_UPDATE_FEED, QUORIN_UPDATE_KEY,
                                                          runningVersion().value_or("")};
        return platform::updater::makeUpdaterController(
            settings, announcer(), [](const std::string& url, std::string& error) { return fetchHttps(url, error); });
    }();
    return made.get();
}

QPushButton* button()
{
    // Made again when the window that held it has gone.
    static QPointer<QPushButton> made;
    if (!made) {
        auto* cloud = new QPushButton;
        cloud->setIcon(QIcon(cloudImage(kButtonPoints)));
        cloud->setIconSize(QSize(int(1.4 * kButtonPoints), int(kButtonPoints)));
        cloud->setFlat(true);
        cloud->setToolTip(kButtonTip);
        cloud->setAccessibleName("Update Available");
        cloud->setObjectName("updateButton");
        // Hidden explicitly, since Qt would otherwise show the button along with the window it is
        // placed in.
        cloud->hide();
        made = cloud;
    }
    return made;
}

QPixmap cloudImage(double size)
{
    QPixmap cloud = platform::ui::symbolPixmap("cloud.fill", size, platform::ui::accentColor());
    // A null pixmap cannot be painted on, so a missing symbol is replaced by a transparent one of
    // the usual shape, 28 by 20 for size 20.
    if (cloud.isNull()) {
        cloud = QPixmap(int(1.4 * size), int(size));
        cloud.fill(Qt::transparent);
    }
    const QPixmap arrow = platform::ui::symbolPixmap("arrow.down", 0.42 * size, Qt::black);
    QPainter painter(&cloud);
    // DestinationOut erases the cloud wherever the arrow is opaque. Only the arrow's alpha counts,
    // so its black never appears.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // Sizes are taken without the device pixel ratio because the painter works in those units. The
    // arrow is centred, then lowered by 0.06 of the size, 1.2 points at size 20.
    const QSizeF frame = cloud.deviceIndependentSize();
    const QSizeF cut = arrow.deviceIndependentSize();
    painter.drawPixmap(QPointF((frame.width() - cut.width()) / 2, (frame.height() - cut.height()) / 2 + 0.06 * size),
                       arrow);
    return cloud;
}

void start()
{
    platform::updater::UpdaterController* updater = controller();
    const bool preview = platform::Defaults::standard().boolValue("PreviewUpdateNotice").value_or(false);
    // The preview setting has an effect only without an updater; with one, settleNotice() ignores
    // it.
    button()->setVisible(settleNotice(updater != nullptr, runningVersion(), preview));
    // The captured pointer stays good for later clicks because controller() holds the updater in a
    // static.
    if (updater)
        QObject::connect(button(), &QPushButton::clicked, [updater] { updater->checkForUpdates(); });
}

QAction* menuItem(QObject* parent)
{
    auto* item = new QAction(kMenuTitle, parent);
    if (platform::updater::UpdaterController* updater = controller()) {
        QObject::connect(item, &QAction::triggered, [updater] { updater->checkForUpdates(); });
    } else {
        item->setEnabled(false);
        item->setToolTip(kNoUpdaterTip);
    }
    return item;
}

void showUpdate()
{
    if (platform::updater::UpdaterController* updater = controller())
        updater->checkForUpdates();
}

void ensurePluginRegistered(bool followUp)
{
    if (!isReleasedApplication())
        return;
    watchdog().request(followUp ? platform::system::RegistrationSeries::followUp
                                : platform::system::RegistrationSeries::single);
}

void watchPluginRegistration()
{
    if (!isReleasedApplication())
        return;
    // The first request goes out before the watcher and the timer exist, so launch does not wait
    // for an owner change or the first tick.
    ensurePluginRegistered(true);
    // A host editor holds its bus name while it runs: each owner change is a start or a quit.
    static auto* editor = new QDBusServiceWatcher(platform::notify::kHostEditorService, QDBusConnection::sessionBus(),
                                                  QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(editor, &QDBusServiceWatcher::serviceOwnerChanged, [] { ensurePluginRegistered(true); });
    static auto* timer = new platform::dispatch::RepeatingTimer;
    // The periodic tick asks for a single check; launch and owner changes ask for the follow-up
    // series.
    timer->start(kWatchInterval, [] { ensurePluginRegistered(false); });
}

} // namespace Updates
