// link_peer playhead <text>                 posts the playhead notification with that object
// link_peer frame <instance> <seconds>      writes the instance's frame file (2 x 1, timed) and posts
//                                           the frame notification
// link_peer lying-frame <instance>          writes a frame file whose header claims more pixels than
//                                           it holds, and posts the frame notification
// A second process standing in for the workflow extension and the plug-in service.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/notify/HostEditor.hpp"
#include "platform/notify/Notifications.hpp"
#include "platform/paths/Files.hpp"

namespace {

// Out only once the bus daemon has seen everything queued before.
void flushBus()
{
    if (QDBusConnection::sessionBus().isConnected())
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

std::string lyingFrame()
{
    std::string bytes(FinalCutLink::kTimedFrameHeaderBytes, '\0');
    const std::uint32_t header[3] = {FinalCutLink::timedFrameMagic, 4000, 4000};
    std::memcpy(bytes.data(), header, sizeof header);
    const double time = 1.0;
    std::memcpy(bytes.data() + 12, &time, sizeof time);
    return bytes + std::string(64, '\x3c');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "playhead") {
        platform::notify::post(FinalCutLink::playheadChanged, args[1]);
    } else if (args.size() == 3 && args[0] == "frame") {
        const std::vector<std::uint8_t> pixels(16, 0x3c);
        FinalCutLink::writeFrame(pixels, 2, 1, args[1], std::stod(args[2]));
        platform::notify::post(FinalCutLink::frameChanged, args[1]);
    } else if (args.size() == 2 && args[0] == "lying-frame") {
        const auto id = FinalCutLink::instanceId(args[1]);
        std::error_code error;
        if (!id || !FinalCutLink::createDirectory(*id, error) ||
            !platform::files::writeAtomically(FinalCutLink::frameURL(*id), lyingFrame(), error))
            return 1;
        platform::notify::post(FinalCutLink::frameChanged, args[1]);
    } else if (args.size() == 2 && args[0] == "timeline-edited") {
        platform::notify::post(FinalCutLink::timelineEdited, args[1]);
    } else if (args.size() == 1 && args[0] == "timeline-dropped") {
        platform::notify::post(FinalCutLink::timelineDropped, "");
    } else if (args.size() == 1 && args[0] == "host-editor") {
        // An editor that starts and quits: the name is claimed, then given up as the process ends.
        std::string error;
        if (!platform::notify::claimHostEditorName(error))
            return 1;
    } else {
        return 2;
    }
    flushBus();
    return 0;
}
