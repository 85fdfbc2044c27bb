// The launch's observers: the link's notifications from the plug-in and the editor, the host
// editor starting and quitting, and the application's activation.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>

#include "app/shell/App.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/notify/HostEditor.hpp"

void AppDelegate::observeFinalCutFrames()
{
    installLinkObserver(FinalCutLink::frameChanged,
                        [this](const std::string& object) { receiveFinalCutFrame(object); });
}

void AppDelegate::observeHostEditor()
{
    // The host editor's bus name is claimed while an editor runs: each owner change is a launch
    // or a quit, after which the plug-in's status may differ.
    QPointer<AppDelegate> weak(this);
    auto* editor = new QDBusServiceWatcher(platform::notify::kHostEditorService, QDBusConnection::sessionBus(),
                                           QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(editor, &QDBusServiceWatcher::serviceOwnerChanged, this, [weak] {
        if (weak)
            weak->refreshPluginVersion();
    });
}

void AppDelegate::installObservers()
{
    QPointer<AppDelegate> weak(this);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [weak](Qt::ApplicationState state) {
        if (weak && state == Qt::ApplicationActive)
            weak->refreshPluginVersion();
    });
    observeHostEditor();
    // Leaving the application while Space is held leaves no hand cursor behind.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [weak](Qt::ApplicationState state) {
        if (weak && state != Qt::ApplicationActive && weak->eventMonitor)
            weak->eventMonitor->endPan();
    });
    installLinkObserver(FinalCutLink::playheadChanged, [this](const std::string& object) {
        if (const auto seconds = FinalCutLink::readSeconds(object))
            followPlayhead(*seconds);
    });
    installLinkObserver(FinalCutLink::timelineEdited, [this](const std::string& object) {
        timelineEditedInFinalCut(object.empty() ? std::nullopt : std::optional<std::string>(object));
    });
    installLinkObserver(FinalCutLink::timelineDropped, [this](const std::string&) {
        loadTimeline(FinalCutTimelineDrop::fromFile(FinalCutLink::incomingTimelineURL()));
        bringAppWindowFront();
        frontAndActivate();
    });
}
