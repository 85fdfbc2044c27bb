// The form of a notification on the session bus, as any other client sees it. The vocabulary is
// written out here rather than taken from the header, so that a change of it shows.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/notify/Notifications.hpp"
#include "tests/support/EventLoopWait.hpp"

using testing_support::qtApplication;
using testing_support::waitUntil;

namespace {

const QString kPath = QStringLiteral("/com/quorinpro/Notifications");
const QString kInterface = QStringLiteral("com.quorinpro.Notifications");
const QString kSignal = QStringLiteral("Notification");

// The process id keeps two test runs on one bus from receiving each other's signals, and the last
// part keeps the tests of one run apart: in process 4711, "in" gives
// com.quorinpro.test.4711.wire.in.
std::string uniqueName(const std::string& what)
{
    return "com.quorinpro.test." + std::to_string(::getpid()) + ".wire." + what;
}

// A bus connection of its own: to the bus daemon, another client.
QDBusConnection otherClient()
{
    // Qt keeps connections by name, so a second call in this process returns the connection
    // already made. It is separate from QDBusConnection::sessionBus() because connectToBus opens a
    // new one for a new name.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("wire-test-client"));
}

class SignalRecorder : public QObject {
    Q_OBJECT

public:
    std::vector<std::pair<std::string, std::string>> received;

public slots:
    void notification(const QString& name, const QString& object)
    {
        received.emplace_back(name.toStdString(), object.toStdString());
    }
};

} // namespace

TEST(NotificationsOnTheBus, ASignalOfAnotherClientReachesObserversOfItsName)
{
    qtApplication();
    ASSERT_TRUE(platform::notify::reachesOtherProcesses()) << "the tests run inside dbus-run-session";
    const std::string name = uniqueName("in");
    std::vector<std::string> objects;
    // The observer has to be in place before the signal is sent, because the bus keeps no signals
    // for later subscribers.
    const platform::notify::Token token = platform::notify::addObserver(
        name, [&](const std::string&, const std::string& object) { objects.push_back(object); });

    QDBusConnection client = otherClient();
    ASSERT_TRUE(client.isConnected());
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, kSignal);
    // Both arguments are strings, the name first and then the object. The number travels as text,
    // so the observer must get it back with its trailing zeros.
    signal << QString::fromStdString(name) << QStringLiteral("12.500000");
    ASSERT_TRUE(client.send(signal));

    EXPECT_TRUE(waitUntil([&] { return !objects.empty(); }));
    // Comparing the whole vector also catches a second delivery that has arrived by now.
    EXPECT_EQ(objects, std::vector<std::string>{"12.500000"});
    platform::notify::removeObserver(token);
}

TEST(NotificationsOnTheBus, APostGoesOutAsOneSignalWithNameAndObject)
{
    qtApplication();
    ASSERT_TRUE(platform::notify::reachesOtherProcesses()) << "the tests run inside dbus-run-session";
    const std::string name = uniqueName("out");
    QDBusConnection client = otherClient();
    SignalRecorder recorder;
    // The empty service name accepts the signal from whichever sender. The slot is looked up by
    // its text at run time, so its argument types must match those the recorder declares, or
    // connect returns false.
    ASSERT_TRUE(client.connect(QString(), kPath, kInterface, kSignal, &recorder, SLOT(notification(QString, QString))));
    // The subscription is in place once a call made after it has been answered.
    ASSERT_TRUE(client
                    .call(QDBusMessage::createMethodCall(
                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")))
                    .type() == QDBusMessage::ReplyMessage);

    platform::notify::post(name, "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B");

    // The subscription matches every notification on this path, so those of other names are
    // filtered out before counting. The filter runs again on each poll, as the recorder may have
    // grown.
    const auto mine = [&] {
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& entry : recorder.received)
            if (entry.first == name)
                found.push_back(entry);
        return found;
    };
    EXPECT_TRUE(waitUntil([&] { return !mine().empty(); }));
    EXPECT_EQ(mine(),
              (std::vector<std::pair<std::string, std::string>>{{name, "0B6E3A1C-6F7D-4B5E-9A2F-3C4D5E6F7A8B"}}));
}

#include "NotificationsWireTests.moc"
