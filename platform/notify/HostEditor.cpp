/*
 * Treats one fixed session-bus name as the sign of a running editor: one function takes it, one
 * asks whether it is held, one finds the holder's start time. Each call fetches the process's
 * shared session connection and keeps no state here. The name belongs to that connection, so no
 * call gives it back.
 */
#include "platform/notify/HostEditor.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QString>

#include "platform/system/ProcessStart.hpp"

namespace platform::notify {

bool claimHostEditorName(std::string& error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = "no session bus: " + bus.lastError().message().toStdString();
        return false;
    }
    // A refusal need not leave an error on the connection, hence the fallback text below.
    if (!bus.registerService(QString::fromLatin1(kHostEditorService))) {
        const QString reason =
            bus.lastError().isValid() ? bus.lastError().message() : QStringLiteral("another process holds the name");
        error = std::string(kHostEditorService) + " could not be claimed: " + reason.toStdString();
        return false;
    }
    return true;
}

bool hostEditorRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const auto reply = bus.interface()->isServiceRegistered(QString::fromLatin1(kHostEditorService));
    return reply.isValid() && reply.value();
}

std::optional<double> hostEditorLaunched()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return std::nullopt;
    const auto pid = bus.interface()->servicePid(QString::fromLatin1(kHostEditorService));
    if (!pid.isValid())
        return std::nullopt;
    // The bus knows the holder only by process id.
    return platform::system::processStart(pid_t(pid.value()));
}

} // namespace platform::notify
