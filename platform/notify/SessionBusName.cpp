/*
 * Claims a bus name on construction and gives it back on destruction. m_held links the two: it is
 * set only when the bus confirms the claim, so an object whose claim failed does not release a
 * name on its way out.
 */
#include "platform/notify/SessionBusName.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <utility>

namespace platform::notify {

SessionBusName::SessionBusName(std::string name) : m_name(std::move(name))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* const daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon) {
        m_error = "no D-Bus session bus (" + bus.lastError().message().toStdString() + ")";
        return;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        daemon->registerService(QString::fromStdString(m_name), QDBusConnectionInterface::DontQueueService,
                                QDBusConnectionInterface::DontAllowReplacement);
    // Three outcomes: the request itself failed, the bus answered but refused the name, or the
    // name is ours. Only the last leaves m_error empty.
    if (!reply.isValid())
        m_error = reply.error().message().toStdString();
    else if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        m_error = "the name " + m_name + " is held by another process";
    else
        m_held = true;
}

SessionBusName::~SessionBusName()
{
    if (m_held)
        QDBusConnection::sessionBus().unregisterService(QString::fromStdString(m_name));
}

} // namespace platform::notify
