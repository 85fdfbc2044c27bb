// The launch: the sequence's steps as calls on the controller.

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QTimer>

#include "app/shell/App.hpp"
#include "app/shell/LaunchSequence.hpp"
#include "app/shell/Updates.hpp"
#include "app/shell/WindowFrameAutosave.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "core/link/AppRunning.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/ui/DarkLook.hpp"

namespace {

// Adapts the controller to the steps that LaunchSequence runs, so the sequence deals with an
// interface and this code with windows, projects and links. Most steps forward to one controller
// method; the others hand over pending requests once, restore the window frame or schedule work
// for later. The adapter lives on the stack of applicationDidFinishLaunching, so deferred work
// captures the controller and never the adapter.
constexpr const char* kMainFrameName = "MirandelMain";
// Counted from the moment a hook is armed, not from the start of the program.
constexpr int kHookDelayMilliseconds = 3000;

// Empties the slot as it hands the value out, so a pending request is served once. The reset is
// needed because a moved-from optional still counts as holding a value: without it
// timelineLinkPending would stay true after the link was taken.
template<typename T> std::optional<T> take(std::optional<T>& slot)
{
    std::optional<T> taken = std::move(slot);
    slot.reset();
    return taken;
}

class AppLaunchServices : public LaunchServices {
public:
    explicit AppLaunchServices(AppDelegate& app) : m_app(app) { }

    void applyDarkLook() override { platform::ui::applyDarkLook(*qApp); }
    void markAppRunning() override { FinalCutLink::markAppRunning(true); }
    void makeMenu() override { m_app.makeMenu(); }
    void makeMainWindow() override { m_app.makeMainWindow(); }
    void startUpdates() override { Updates::start(); }
    void makeWaitingView() override { m_app.makeWaitingView(); }
    void layoutMainWindow() override
    {
        // Applies the window's layout at once instead of in a later event. The outer layout goes
        // first because it gives the central widget the size that the inner layout then divides.
        if (m_app.window && m_app.window->layout())
            m_app.window->layout()->activate();
        if (QWidget* content = m_app.window ? m_app.window->centralWidget() : nullptr)
            if (content->layout())
                content->layout()->activate();
    }
    void placeDivider() override { m_app.placeDivider(); }
    void restoreWindowFrame() override
    {
        if (!m_app.window)
            return;
        // The saved frame is applied before the autosaver exists, and both use the same key, so
        // what one stores the other finds at the next launch.
        WindowFrameAutosave::restore(m_app.window.get(), platform::Defaults::standard(), kMainFrameName);
        new WindowFrameAutosave(m_app.window.get(), platform::Defaults::standard(), kMainFrameName);
    }
    void clearFocusLater() override
    {
        QPointer<AppDelegate> weak(&m_app);
        // Runs after the current call has returned to the main queue. The controller or its window
        // may be gone by then, hence the weak pointer and both tests.
        platform::dispatch::mainAsync([weak] {
            if (!weak || !weak->window)
                return;
            if (QWidget* focus = weak->window->focusWidget())
                focus->clearFocus();
        });
    }
    void rebuildStrip() override { m_app.rebuildStrip(); }
    void selectFirstClip() override
    {
        // front() on an empty list is undefined, so a project without clips leaves the selection
        // as it is.
        if (!m_app.project.clips.empty())
            m_app.select(m_app.project.clips.front().id);
    }
    std::optional<std::filesystem::path> takePendingTimelineFile() override { return take(m_app.pendingTimelineFile); }
    std::optional<std::string> takePendingFinalCutInstance() override { return take(m_app.pendingFinalCutInstance); }
    std::optional<std::string> takePendingTimelineLink() override { return take(m_app.pendingTimelineLink); }
    bool timelineLinkPending() const override { return m_app.pendingTimelineLink.has_value(); }
    void loadTimelineFile(const std::filesystem::path& file) override
    {
        m_app.loadTimeline(FinalCutTimelineDrop::fromFile(file));
    }
    void observeFinalCutFrames() override { m_app.observeFinalCutFrames(); }
    bool reopenLastProject() override
    {
        // Returns false when no last project could be had, so the caller can tell that the current
        // project was not replaced.
        auto last = ProjectStore::last();
        if (!last)
            return false;
        m_app.replaceProject(std::move(*last), std::nullopt);
        return true;
    }
    bool projectLinkedToTimeline() const override { return m_app.project.finalCutTimeline.has_value(); }
    void appendTimelineNotice(const std::string& text) override { m_app.timelineNotice += text; }
    void linkFinalCut(const std::string& instance) override { m_app.linkFinalCut(instance); }
    void installEventMonitors() override { m_app.installEventMonitors(); }
    void refreshPluginVersion() override { m_app.refreshPluginVersion(); }
    void installObservers() override { m_app.installObservers(); }
    void linkTimeline(const std::string& instance) override { m_app.linkTimeline(instance); }
    void watchPluginRegistration() override { Updates::watchPluginRegistration(); }
    void setWindowsReady() override { m_app.windowsReady = true; }
    void updateWaitingView() override { m_app.updateWaitingView(); }
    std::optional<std::string> environment(const char* name) const override
    {
        // Keeps unset and empty apart: an unset variable gives nullopt, one set to nothing gives
        // an empty string.
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name).toStdString();
    }
    // The hooks hold the controller by its parentage: they run inside the event loop, which the
    // controller outlives.
    void armControlAudit() override
    {
        // The controller is the timer's context object, so the call is dropped if the controller
        // is destroyed within the 3000 milliseconds.
        QTimer::singleShot(kHookDelayMilliseconds, &m_app, [app = &m_app] { app->auditControls(); });
    }
    void armWindowPicture(const std::string& path) override
    {
        // The path is captured by value, as the caller's string may be gone when the timer fires.
        QTimer::singleShot(kHookDelayMilliseconds, &m_app, [app = &m_app, path] { app->capture(path); });
    }

private:
    AppDelegate& m_app;
};

} // namespace

// The adapter ends with this method, so the sequence must not keep a reference to it. The testing
// hooks are armed after the sequence has returned.
void AppDelegate::applicationDidFinishLaunching()
{
    AppLaunchServices services(*this);
    LaunchSequence::run(services);
    armTestingHooks();
}
