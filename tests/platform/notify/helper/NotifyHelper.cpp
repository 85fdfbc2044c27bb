// notify_helper post <name> <object>      posts one notification and exits once it is on the bus
// notify_helper loopback <name> <object>  posts and waits (5 s at most) to observe it in this process;
//                                         prints "delivered <object>" and exits 0, or exits 1
// notify_helper editor <seconds>          holds the host editor's bus name that long, as an editor does
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/notify/HostEditor.hpp"
#include "platform/notify/Notifications.hpp"
#include "platform/system/Log.hpp"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The layer's log lines, for the test to read.
    platform::system::setLogSink([](platform::system::LogLevel, std::string_view line) { std::cerr << line << '\n'; });
    if (argc == 3 && std::strcmp(argv[1], "editor") == 0) {
        std::string error;
        if (!platform::notify::claimHostEditorName(error))
            return 1;
        QTimer::singleShot(int(std::stod(argv[2]) * 1000), [] { QCoreApplication::exit(0); });
        return app.exec();
    }
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    const std::string name = argv[2];
    const std::string object = argv[3];

    if (mode == "post") {
        platform::notify::post(name, object);
        // A round trip to the bus daemon: the signal queued before it has then left the process.
        if (QDBusConnection::sessionBus().isConnected())
            QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        return 0;
    }
    if (mode == "loopback") {
        platform::notify::addObserver(name, [](const std::string&, const std::string& received) {
            std::cout << "delivered " << received << std::endl;
            QCoreApplication::exit(0);
        });
        platform::notify::post(name, object);
        QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
        return app.exec();
    }
    return 2;
}
