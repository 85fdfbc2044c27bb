/*
 * Decides at start whether this process receives URLs or passes them on. start exports the
 * receiver object, then tries to own the bus name; if that fails, handOver calls OpenURL on the
 * owner for each URL. m_receiver and m_ownsName record what was registered, and the destructor
 * undoes just that. Incoming calls reach the handler through UrlReceiver.
 */
#include "platform/urls/SingleInstance.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <utility>

#include "platform/system/Log.hpp"

namespace platform::urls {
namespace {

// A later start waits this long for the running instance to take a URL.
constexpr int kHandOverTimeoutMs = 5000;

QString text(const char* latin1) { return QString::fromLatin1(latin1); }

// The interface in Q_CLASSINFO must match kAppInterface, which handOver puts in its calls.
class UrlReceiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quorinpro.app")

public:
    explicit UrlReceiver(SingleInstance::Handler handler) : m_handler(std::move(handler)) { }

public slots:
    Q_SCRIPTABLE void OpenURL(const QString& url)
    {
        // Calling a std::function without a target throws, so the URL is dropped instead.
        if (m_handler && !url.isEmpty())
            m_handler(url.toStdString());
    }

private:
    SingleInstance::Handler m_handler;
};

} // namespace

SingleInstance::SingleInstance(std::string serviceName) : m_service(std::move(serviceName)) { }

SingleInstance::~SingleInstance()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name goes before the object, the reverse of start, so that a caller who still sees the
    // name finds the object too.
    if (m_ownsName)
        bus.unregisterService(QString::fromStdString(m_service));
    if (m_receiver)
        bus.unregisterObject(text(kAppObjectPath));
}

SingleInstance::Start SingleInstance::start(const std::vector<std::string>& urls, Handler handler)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        platform::system::log(platform::system::LogLevel::warning,
                              "Running without the single-instance service: no D-Bus session bus (" +
                                  bus.lastError().message().toStdString() + ")");
        return Start::running;
    }
    const QString service = QString::fromStdString(m_service);
    // The object is there before the name, so that a start which sees the name can call it.
    m_receiver = std::make_unique<UrlReceiver>(std::move(handler));
    // ExportScriptableSlots exposes only slots marked Q_SCRIPTABLE, here OpenURL.
    if (!bus.registerObject(text(kAppObjectPath), m_receiver.get(), QDBusConnection::ExportScriptableSlots)) {
        platform::system::log(platform::system::LogLevel::warning,
                              "Running without the single-instance service: " +
                                  bus.lastError().message().toStdString());
        // Cleared so that the destructor does not unregister an object that was not registered.
        m_receiver.reset();
        return Start::running;
    }
    // Each round tries to take the name and otherwise hands over. If the owner quits between these
    // two steps of the first round, handOver fails and the second round can take the name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (bus.registerService(service)) {
            m_ownsName = true;
            return Start::running;
        }
        std::string error;
        if (handOver(urls, error)) {
            // Unexported while the object still exists; the reset then keeps the destructor from
            // doing it again.
            bus.unregisterObject(text(kAppObjectPath));
            m_receiver.reset();
            return Start::handedOver;
        }
        // The owner may have just quit: one more try to take the name.
        platform::system::log(platform::system::LogLevel::warning,
                              "The running instance did not take the URLs (" + error + ")");
    }
    platform::system::log(platform::system::LogLevel::warning,
                          "Running without the single-instance service: " + m_service +
                              " is held by an instance that does not answer");
    // m_ownsName is still false here, so the destructor leaves the other instance's name alone.
    return Start::running;
}

bool SingleInstance::handOver(const std::vector<std::string>& urls, std::string& error) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromStdString(m_service);
    if (urls.empty()) {
        // Nothing to hand over; only make sure someone holds the name.
        const auto owned = bus.interface()->isServiceRegistered(service);
        // The text has meaning only when false is returned; it is set for a held name too.
        error = owned.isValid() ? "the name is not held" : owned.error().message().toStdString();
        return owned.isValid() && owned.value();
    }
    for (const std::string& url : urls) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, text(kAppObjectPath), text(kAppInterface),
                                                           QStringLiteral("OpenURL"));
        call << QString::fromStdString(url);
        // Block waits for the reply without running the event loop, up to 5 seconds for each URL,
        // so three slow replies can take close to 15. A timeout also arrives as an error message.
        const QDBusMessage reply = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            error = reply.errorMessage().toStdString();
            return false;
        }
    }
    return true;
}

} // namespace platform::urls

#include "SingleInstance.moc"
