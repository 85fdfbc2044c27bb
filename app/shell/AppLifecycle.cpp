// The controller's construction, dirty flag and autosave, and its application and window delegate
// duties.

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QThreadPool>
#include <QWindowStateChangeEvent>

#include <algorithm>

#include "app/shell/App.hpp"
#include "app/shell/UnsavedQuitAlert.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "core/link/AppRunning.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/gpu/Gpu.hpp"

namespace {

constexpr const char* kWindowFullScreenKey = "WindowFullScreen";
constexpr const char* kMatchColorSpaceKey = "MatchColorSpaceToGamma";
// A frame read or a thumbnail takes well under this; a read that hangs does not hold the quit.
constexpr int kBackgroundWorkWaitMs = 10000;

bool isVisible(const QWidget* window) { return window != nullptr && window->isVisible(); }

// Puts the autosave `delay` from now in place of the pending one.
void armAutosave(AppDelegate& app, double delay)
{
    QPointer<AppDelegate> weak(&app);
    platform::dispatch::debounce(app.autosave, delay, [weak] {
        if (weak)
            weak->autosaveProject();
    });
}

} // namespace

AppDelegate::AppDelegate()
{
    // The OpenCL runtime changes the process environment at its first device enumeration: here, on
    // the main thread, not on the render thread at the first render while this thread reads it.
    platform::gpu::systemDefaultDevice();
}

AppDelegate::~AppDelegate()
{
    if (autosave)
        autosave->cancel();
    // The pool's work (frame reads, thumbnails, playback's decoding) reads tables of the process that
    // its exit destroys: it ends with the controller, not after it.
    if (thumbnailTask)
        thumbnailTask->cancel();
    if (playbackTask)
        playbackTask->cancel();
    audioPlayer.reset();
    // The strip makes cards from the project while it is shown: it stops before the project goes.
    if (clipStrip)
        clipStrip->reset({}, nullptr);
    QThreadPool::globalInstance()->waitForDone(kBackgroundWorkWaitMs);
}

void AppDelegate::setDirty(bool dirty)
{
    m_dirty = dirty;
    if (dirty)
        scheduleAutosave();
    else
        unsavedSince.reset();
}

void AppDelegate::scheduleAutosave()
{
    const double now = platform::dispatch::monotonicSeconds();
    if (!unsavedSince)
        unsavedSince = now;
    armAutosave(*this, std::clamp(*unsavedSince + kAutosaveLongestWait - now, 0.0, kAutosaveDelay));
}

void AppDelegate::autosaveProject()
{
    if (ProjectStore::save(Project(project))) {
        m_dirty = false;
        unsavedSince.reset();
        return;
    }
    // Still changed: tried again, by itself, for when the disk has room or the folder is writable again.
    armAutosave(*this, kAutosaveRetryDelay);
}

bool AppDelegate::applicationShouldTerminate()
{
    std::string failure;
    if (ProjectStore::save(Project(project), &failure))
        return true;
    if (quitWithoutSaving(sheetWindow(), failure))
        return true;
    // Staying keeps the edits unsaved, and the autosave at them.
    m_dirty = true;
    armAutosave(*this, kAutosaveRetryDelay);
    return false;
}

void AppDelegate::applicationWillTerminate()
{
    FinalCutLink::markAppRunning(false);
    if (autosave)
        autosave->cancel();
    ProjectStore::save(Project(project));
}

void AppDelegate::windowWillClose(QWidget* closing)
{
    if (closing == nullptr || closing != welcomeWindow.get() || isVisible(window.get()))
        return;
    // Not from inside the close: on the next turn of the main queue.
    platform::dispatch::mainAsync([] { QApplication::quit(); });
}

void AppDelegate::windowDidEnterFullScreen(QWidget* changed)
{
    if (changed == nullptr || changed != window.get())
        return;
    platform::Defaults::standard().set(kWindowFullScreenKey, true);
    previewPanel->updateGeometry();
    placeDivider();
}

void AppDelegate::windowDidExitFullScreen(QWidget* changed)
{
    if (changed == nullptr || changed != window.get())
        return;
    platform::Defaults::standard().set(kWindowFullScreenKey, false);
}

void AppDelegate::setSelectedGroup(std::optional<Uuid> group)
{
    // Taking the focus from the name field ends its edit, which renames the group still selected.
    if (group != m_selectedGroup && groupNameField->hasFocus())
        groupNameField->clearFocus();
    m_selectedGroup = group;
}

int AppDelegate::current() const
{
    if (!project.selected)
        return 0;
    for (size_t i = 0; i < project.clips.size(); ++i)
        if (project.clips[i].id == *project.selected)
            return int(i);
    return 0;
}

bool AppDelegate::autoGamutOn() const
{
    return platform::Defaults::standard().boolValue(kMatchColorSpaceKey).value_or(true);
}

void AppDelegate::setAutoGamutOn(bool on) { platform::Defaults::standard().set(kMatchColorSpaceKey, on); }

void AppDelegate::toggleAutoGamut() { setAutoGamutOn(autoGamut->checkState() == Qt::Checked); }

QWidget* AppDelegate::sheetWindow() const
{
    if (isVisible(window.get()) || !isVisible(welcomeWindow.get()))
        return window.get();
    return welcomeWindow.get();
}

void AppDelegate::watchWindow(QWidget* watched) { watched->installEventFilter(this); }

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->isWindow()) {
        if (event->type() == QEvent::Close) {
            // Closing the main window quits; so does the Quit item, by closing it.
            const bool quits = widget == window.get();
            if ((quits && !applicationShouldTerminate()) || !windowShouldClose(widget)) {
                event->ignore();
                return true;
            }
            windowWillClose(widget);
        }
        if (event->type() == QEvent::WindowStateChange) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool was = change->oldState().testFlag(Qt::WindowFullScreen);
            const bool is = widget->windowState().testFlag(Qt::WindowFullScreen);
            if (!was && is)
                windowDidEnterFullScreen(widget);
            if (was && !is)
                windowDidExitFullScreen(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}
