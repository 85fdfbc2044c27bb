// Following Final Cut's playhead: the extension's reports, the timeline effect's frames and
// changes of the timeline in Final Cut.

#include <QGuiApplication>
#include <QPointer>

#include "app/shell/App.hpp"
#include "app/preview/FrameImages.hpp"
#include "app/timeline/PlayheadFollow.hpp"
#include "app/timeline/SheetAlert.hpp"
#include "core/link/FrameFile.hpp"
#include "platform/dispatch/MainQueue.hpp"

namespace {

// True while the left button is held down in this application; both playhead paths pass it on when
// they ask for a step.
bool dragging() { return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton); }

} // namespace

bool AppDelegate::finalCutPlayheadMoved(double seconds, const std::string& source)
{
    // Times are remembered per source, so a report from the panel is not compared with the time of
    // the effect's last frame.
    return PlayheadFollow::moved(lastFinalCutSeconds, pickedHere, seconds, source);
}

void AppDelegate::selectFollowedClip(std::size_t index)
{
    // The flag surrounds select() so that code reached from it can tell a followed selection from
    // the user's own pick. It must be cleared straight after, or later picks would look followed.
    followingPlayhead = true;
    select(project.clips[index].id);
    followingPlayhead = false;
}

void AppDelegate::followPlayhead(double seconds)
{
    if (playback || playbackTask)
        return;
    // A report that is no movement ends here, before any clip's position changes.
    if (!finalCutPlayheadMoved(seconds, PlayheadFollow::kPanel))
        return;
    const PlayheadFollow::Step step = PlayheadFollow::panel(project, seconds, dragging());
    if (step.kind == PlayheadFollow::Step::Kind::none)
        return;
    // Stored before the selection below, so that select() already finds the clip at its new
    // position.
    project.clips[step.index].seconds = step.file;
    if (step.kind == PlayheadFollow::Step::Kind::select) {
        selectFollowedClip(step.index);
        return;
    }
    // A timeline effect that sends frames shows them itself; otherwise the frame is read again
    // once the playhead rests.
    if (project.finalCutTimeline && timelineFrame)
        return;
    QPointer<AppDelegate> weak(this);
    // Each further move arms the delay anew, so a moving playhead causes one reload after it
    // rests.
    platform::dispatch::debounce(playheadFrame, PlayheadFollow::kReloadDelay, [weak] {
        if (weak)
            weak->reloadFrame();
    });
}

void AppDelegate::receiveTimelineFrame(const std::string& instance)
{
    FinalCutLink::TimedFrame frame;
    try {
        frame = FinalCutLink::readTimedFrame(instance);
    } catch (const std::exception&) {
        return;
    }
    // Without a time the frame cannot be assigned to a clip.
    if (!frame.time)
        return;
    QImage image = frameImage(frame.image);
    // Kept even when no step follows: its presence tells followPlayhead() that this effect
    // delivers pictures, so no reload is armed there.
    timelineFrame = app_state::TimelineFrame{image, *frame.time};
    // Unlike in followPlayhead(), an unmoved playhead does not end the work, since the effect may
    // send a changed picture for the same time.
    const bool moved = finalCutPlayheadMoved(*frame.time, PlayheadFollow::kFrame);
    const PlayheadFollow::Step step = PlayheadFollow::frame(project, *frame.time, moved, dragging());
    if (step.kind == PlayheadFollow::Step::Kind::none)
        return;
    project.clips[step.index].seconds = step.file;
    if (step.kind == PlayheadFollow::Step::Kind::select) {
        selectFollowedClip(step.index);
        return;
    }
    // A reload armed by an earlier panel report would otherwise run later and replace the frame
    // shown now.
    if (playheadFrame)
        playheadFrame->cancel();
    source = std::move(image);
    sourceID = project.clips[step.index].id;
    scrubber->setDoubleValue(project.clips[step.index].seconds);
    requestRender();
}

void AppDelegate::timelineEditedInFinalCut(const std::optional<std::string>& name)
{
    if (!PlayheadFollow::makesStale(project, name, timelineStale))
        return;
    timelineStale = true;
    // The notice is appended to the status line after a render, so one is requested to make it
    // visible.
    timelineNotice += PlayheadFollow::kStaleNotice;
    requestRender();
    showSheetAlert(sheetWindow(), PlayheadFollow::kStaleMessage, PlayheadFollow::kStaleDetails, "timelineChangedAlert");
}
