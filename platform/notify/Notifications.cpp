/*
 * Carries named notifications between processes as D-Bus signals and hands them to observers in
 * this one. A post normally leaves on the bus, which returns it to the poster's own subscription,
 * so local and foreign notifications take the same way through receive to deliver. Without a bus,
 * or when sending fails, the post is queued straight to deliver instead. One Center, made on first
 * need and tied to the QCoreApplication, holds the observers under a mutex, since callers may be
 * on other threads than the deliveries.
 */
#include "platform/notify/Notifications.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/system/Log.hpp"

namespace platform::notify {
namespace {

void log(const std::string& line) { platform::system::log(platform::system::LogLevel::warning, line); }

// One per QCoreApplication: holds the observers and the bus connection, and lives on the
// application's thread so that bus signals and local deliveries arrive there.
class Center : public QObject {
    Q_OBJECT

public:
    Center() : m_bus(QDBusConnection::sessionBus())
    {
        // The empty service name accepts the signal from whatever process sends it, this one
        // included.
        m_onBus = m_bus.isConnected() &&
            m_bus.connect(QString(), QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface),
                          QString::fromLatin1(kSignal), this, SLOT(receive(QString, QString)));
        if (!m_onBus) {
            const QString reason =
                m_bus.isConnected() ? QStringLiteral("the bus refused the subscription") : m_bus.lastError().message();
            log("Notifications stay inside this process: no D-Bus session bus (" +
                (reason.isEmpty() ? std::string("no address") : reason.toStdString()) + ")");
        }
    }

    bool onBus() const { return m_onBus; }

    void post(const std::string& name, const std::string& object)
    {
        if (m_onBus) {
            QDBusMessage signal = QDBusMessage::createSignal(
                QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface), QString::fromLatin1(kSignal));
            signal << QString::fromStdString(name) << QString::fromStdString(object);
            // Stop here once sent: the bus brings the signal back to this process, and a local
            // delivery as well would call each observer twice.
            if (m_bus.send(signal))
                return;
            log("A notification could not be sent on the session bus (" + m_bus.lastError().message().toStdString() +
                "); it is delivered inside this process only");
        }
        // Queued, so observers run later from the event loop of the center's thread and not inside
        // the poster's call; the strings are captured by value because the caller's may be gone by
        // then.
        QMetaObject::invokeMethod(
            this, [this, name, object] { deliver(name, object); }, Qt::QueuedConnection);
    }

    Token add(const std::string& name, Observer observer)
    {
        // Tokens stay unique for the process, even across successive applications.
        static std::atomic<Token> next{1};
        // An old token passed to a later application's center therefore matches nothing there,
        // rather than removing a stranger's observer.
        const Token token = next++;
        const std::lock_guard lock(m_mutex);
        m_observers.emplace(token, Entry{name, std::move(observer)});
        return token;
    }

    void remove(Token token)
    {
        const std::lock_guard lock(m_mutex);
        m_observers.erase(token);
    }

private slots:
    void receive(const QString& name, const QString& object) { deliver(name.toStdString(), object.toStdString()); }

private:
    struct Entry {
        std::string name;
        Observer observer;
    };

    void deliver(const std::string& name, const std::string& object)
    {
        // The map is ordered by token, so observers are called in the order they were added. If 3
        // and 5 match and the observer of 3 removes 5, the second lookup misses 5 and skips it.
        std::vector<Token> matching;
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& [token, entry] : m_observers)
                if (entry.name == name)
                    matching.push_back(token);
        }
        // An observer may remove itself or others while we deliver: look each one up again.
        for (const Token token : matching) {
            Observer observer;
            {
                const std::lock_guard lock(m_mutex);
                const auto found = m_observers.find(token);
                if (found == m_observers.end())
                    continue;
                // Called from a copy, with the mutex released: the observer may then add or remove
                // observers without a deadlock, and removing itself does not destroy the function
                // that is running.
                observer = found->second.observer;
            }
            observer(name, object);
        }
    }

    QDBusConnection m_bus;
    bool m_onBus = false;
    std::mutex m_mutex;
    std::map<Token, Entry> m_observers;
};

// The center of the running QCoreApplication, made on first use and deleted with the application.
// Without an application there is none, and nothing is made unless `make` asks for it.
Center* center(bool make)
{
    static std::mutex mutex;
    // Becomes null by itself when the center is deleted, so a later application gets a new one.
    static QPointer<Center> shared;
    const std::lock_guard lock(mutex);
    if (!shared && make) {
        QCoreApplication* const app = QCoreApplication::instance();
        if (!app)
            throw std::logic_error("notifications need a QCoreApplication");
        auto* const made = new Center();
        // The first call may come from another thread, whose event loop, if it has one, is not the
        // one to deliver on.
        made->moveToThread(app->thread());
        // Direct, because the event loop no longer runs when the application is destroyed and a
        // queued deletion would not be carried out.
        QObject::connect(
            app, &QObject::destroyed, made, [made] { delete made; }, Qt::DirectConnection);
        shared = made;
    }
    return shared.data();
}

} // namespace

void post(const std::string& name, const std::string& object) { center(true)->post(name, object); }

Token addObserver(const std::string& name, Observer observer) { return center(true)->add(name, std::move(observer)); }

void removeObserver(Token token)
{
    // Does not make a center just to remove from it: with none there are no observers, and no
    // application is needed.
    if (Center* const existing = center(false))
        existing->remove(token);
}

bool reachesOtherProcesses() { return center(true)->onBus(); }

} // namespace platform::notify

#include "Notifications.moc"
