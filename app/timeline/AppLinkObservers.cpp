// The link's notification observers and the URLs and files the application is opened with.

#include <QApplication>
#include <QMainWindow>

#include "app/shell/App.hpp"
#include "app/shell/Updates.hpp"
#include "app/timeline/OpenRequest.hpp"
#include "platform/notify/Notifications.hpp"

void AppDelegate::frontAndActivate()
{
    // A main window that exists but is hidden is not raised; the welcome window is activated in
    // its place.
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
    // The handler is moved into the observer, which outlives this call. It receives only the
    // object, as the notification's name is already fixed by the registration.
    platform::notify::addObserver(name,
                                  [weak, handler = std::move(handler)](const std::string&, const std::string& object) {
                                      if (weak)
                                          handler(object);
                                  });
}

void AppDelegate::application(const std::vector<std::string>& urls)
{
    using Kind = OpenRequest::Action::Kind;
    // However many URLs arrive, they are reduced to one action.
    const OpenRequest::Action action = OpenRequest::decide(urls);
    switch (action.kind) {
    case Kind::loadFile:
    case Kind::import:
        // The file waits for the main window, and a later one replaces it.
        if (!window) {
            pendingTimelineFile = action.file;
            return;
        }
        loadTimeline(FinalCutTimelineDrop::fromFile(action.file));
        frontAndActivate();
        return;
    // No window check is needed for the two link kinds, because they park early requests
    // themselves. linkTimeline() also brings the window forward; the editor case activates again
    // here, so a parked request still shows the welcome window.
    case Kind::linkTimeline: linkTimeline(action.instance); return;
    case Kind::linkEditor:
        linkFinalCut(action.instance);
        frontAndActivate();
        return;
    case Kind::update:
        Updates::showUpdate();
        frontAndActivate();
        return;
    case Kind::front: frontAndActivate(); return;
    case Kind::nothing: return;
    }
}
