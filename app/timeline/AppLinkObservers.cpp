// The link's notification observers, the URLs and files the application is opened with, and the
// link's steps of the launch.

#include <QApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QMainWindow>

#include "app/shell/App.hpp"
#include "app/timeline/OpenRequest.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/notify/HostEditor.hpp"
#include "platform/notify/Notifications.hpp"

void AppDelegate::frontAndActivate()
{
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
    QApplication::setActiveWindow(window && window->isVisible() ? window.get() : welcomeWindow.get());
}

void AppDelegate::installLinkObserver(const char* name, std::function<void(const std::string& object)> handler)
{
    // Observers stay for the application's life; one whose controller is gone does nothing.
    QPointer<AppDelegate> weak(this);
    platform::notify::addObserver(name,
                                  [weak, handler = std::move(handler)](const std::string&, const std::string& object) {
                                      if (weak)
                                          handler(object);
                                  });
}

void AppDelegate::application(const std::vector<std::string>& urls)
{
    using Kind = OpenRequest::Action::Kind;
    const OpenRequest::Action action = OpenRequest::decide(urls);
    switch (action.kind) {
    case Kind::loadFile:
    case Kind::import:
        if (!window) {
            pendingTimelineFile = action.file;
            return;
        }
        loadTimeline(FinalCutTimelineDrop::fromFile(action.file));
        frontAndActivate();
        return;
    case Kind::linkTimeline: linkTimeline(action.instance); return;
    case Kind::linkEditor:
        linkFinalCut(action.instance);
        frontAndActivate();
        return;
    case Kind::update:
    case Kind::front: frontAndActivate(); return;
    case Kind::nothing: return;
    }
}

void AppDelegate::startFinalCutLink()
{
    if (pendingTimelineFile) {
        const std::filesystem::path file = *pendingTimelineFile;
        pendingTimelineFile.reset();
        loadTimeline(FinalCutTimelineDrop::fromFile(file));
    }
    installLinkObserver(FinalCutLink::frameChanged,
                        [this](const std::string& object) { receiveFinalCutFrame(object); });
    if (!pendingTimelineLink)
        if (auto last = ProjectStore::last())
            replaceProject(*last, std::nullopt);
    if (pendingFinalCutInstance) {
        const std::string instance = *pendingFinalCutInstance;
        pendingFinalCutInstance.reset();
        linkFinalCut(instance);
    }
    refreshPluginVersion();
    QPointer<AppDelegate> weak(this);
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [weak](Qt::ApplicationState state) {
        if (weak && state == Qt::ApplicationActive)
            weak->refreshPluginVersion();
    });
    // The host editor's bus name comes and goes with the editor.
    auto* editor = new QDBusServiceWatcher(platform::notify::kHostEditorService, QDBusConnection::sessionBus(),
                                           QDBusServiceWatcher::WatchForOwnerChange, this);
    QObject::connect(editor, &QDBusServiceWatcher::serviceOwnerChanged, this, [weak] {
        if (weak)
            weak->refreshPluginVersion();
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
    if (pendingTimelineLink) {
        const std::string instance = *pendingTimelineLink;
        pendingTimelineLink.reset();
        linkTimeline(instance);
    }
    windowsReady = true;
    updateWaitingView();
}
