// Linking plug-in effects that opened the application, and the frames their effects send.

#include <QApplication>

#include "app/shell/App.hpp"
#include "app/shell/Diagnostics.hpp"
#include "app/timeline/FinalCutLinking.hpp"
#include "app/preview/FrameImages.hpp"
#include "app/timeline/ProjectFacts.hpp"
#include "app/timeline/ProjectStore.hpp"
#include "app/timeline/SheetAlert.hpp"
#include "core/link/DroppedTimelineFiles.hpp"
#include "core/link/FrameFile.hpp"
#include "core/link/LinkFolder.hpp"
#include "core/link/LinkGradeFiles.hpp"

namespace {

// A file that is there but fails the checks is refused; a missing one is no refusal.
bool refused(FinalCutLink::LinkReadFailure failure)
{
    return failure == FinalCutLink::LinkReadFailure::undecodable || failure == FinalCutLink::LinkReadFailure::refused;
}

// Meant for failures that refused() accepted: whatever is not a range refusal is described as
// unreadable.
const char* refusalReason(FinalCutLink::LinkReadFailure failure)
{
    return failure == FinalCutLink::LinkReadFailure::refused ? "it holds values out of range."
                                                             : "it is not a readable record.";
}

// The canonical id of a link request that can be handled now; one that comes before the main
// window waits in pending.
std::optional<std::string> linkNow(const std::string& given, bool windowExists, std::optional<std::string>& pending)
{
    // An empty result has two causes: an id that is not valid, which is dropped, or one that came
    // too early, which is parked. Pending holds one id, so a second early request replaces the
    // first.
    const auto instance = FinalCutLink::canonicalInstance(given);
    if (instance && !windowExists) {
        pending = *instance;
        return std::nullopt;
    }
    return instance;
}

} // namespace

void AppDelegate::linkFinalCut(const std::string& given)
{
    const auto instance = linkNow(given, bool(window), pendingFinalCutInstance);
    if (!instance)
        return;
    // Starts as a failure that refused() does not count. A grade that is merely absent therefore
    // still links the clip, while a damaged one stops here before the project is touched.
    auto failure = FinalCutLink::LinkReadFailure::unreadable;
    const std::optional<Grade> grade = FinalCutLink::readGrade(*instance, &failure);
    if (!grade && refused(failure)) {
        status->setText(QString::fromStdString(
            Diagnostics::problem(FinalCutLinking::kRefusedGrade + std::string(refusalReason(failure)))));
        return;
    }
    // Only a warning; the linking goes on whatever it finds.
    warnIfClipEffectOnAdjustmentLayer(*instance);
    // The grade just read is recorded as the last text exchanged with this instance before the
    // project changes below.
    if (grade)
        if (const auto text = FinalCutLink::encode(*grade))
            finalCutPusher().remember(*instance, *text);
    // Must be asked before linkClip(), which ties the instance to a clip and would make the answer
    // yes every time. A clip that was linked before gets no new name.
    const bool linkedBefore = std::any_of(project.clips.begin(), project.clips.end(), [&](const ClipRecord& clip) {
        return clip.finalCutInstance && FinalCutLinking::sameInstance(*clip.finalCutInstance, *instance);
    });
    const auto name = linkedBefore ? std::nullopt : clipEffectName(*instance);
    const FinalCutLinking::ClipLink link = FinalCutLinking::linkClip(project, *instance, grade, name);
    // The strip is rebuilt before the selection, so a newly added clip already has its place there
    // when select() runs.
    if (link.added)
        rebuildStrip();
    select(project.clips[link.index].id);
    if (link.added)
        updateWaitingView();
    setDirty(true);
    bringAppWindowFront();
    frontAndActivate();
}

void AppDelegate::linkTimeline(const std::string& given)
{
    const auto instance = linkNow(given, bool(window), pendingTimelineLink);
    if (!instance)
        return;
    // Brought forward ahead of the early return below, so repeating a request for the linked
    // timeline still shows the window. The timeline is not read again in that case, and the open
    // project stays as it is.
    bringAppWindowFront();
    frontAndActivate();
    if (project.finalCutTimeline && FinalCutLinking::sameInstance(*project.finalCutTimeline, *instance))
        return;
    auto failure = FinalCutLink::LinkReadFailure::unreadable;
    const auto timeline = FinalCutLink::readTimeline(*instance, &failure);
    if (!timeline && refused(failure)) {
        status->setText(QString::fromStdString(
            Diagnostics::problem(FinalCutLinking::kRefusedTimeline + std::string(refusalReason(failure)))));
        return;
    }
    // A timeline without editable clips is handled like a missing one: the link is made below and
    // the project waits for content.
    if (timeline && !timeline->editable().empty()) {
        // The project stored under the timeline's name, if any, goes into the new one, so linking
        // can build on earlier work.
        const auto stored = ProjectStore::load(timeline->name);
        const Project linked = FinalCutLinking::timelineProject(*timeline, *instance, stored);
        if (const auto text = FinalCutLink::encode(*timeline))
            finalCutPusher().remember(*instance, *text);
        replaceProject(linked, std::nullopt);
        timelineNotice += FinalCutLinking::kTimelineLinkedNotice;
        setDirty(true);
        return;
    }
    // A project with no timeline link and nothing from the editor takes the instance as it stands.
    // Any other is replaced by a fresh demonstration project, so that its clips are not tied to a
    // timeline they do not belong to.
    if (!project.finalCutTimeline && !ProjectFacts::fromFinalCut(project)) {
        project.finalCutTimeline = *instance;
    } else {
        Project demonstration = Project::demonstration();
        demonstration.finalCutTimeline = *instance;
        replaceProject(demonstration, std::nullopt);
    }
    setDirty(true);
    updateWaitingView();
    status->setText(FinalCutLinking::kLinkedWithoutTimeline);
}

void AppDelegate::receiveFinalCutFrame(const std::string& instance)
{
    // Incoming frames are ignored while playback runs or its task exists, since they would replace
    // the picture being played.
    if (playback || playbackTask)
        return;
    // The timeline's own effect sends frames with a time, which decides the clip; the code below
    // matches by instance instead.
    if (project.finalCutTimeline && FinalCutLinking::sameInstance(*project.finalCutTimeline, instance)) {
        receiveTimelineFrame(instance);
        return;
    }
    // Naming comes first and applies to any clip of this instance, selected or not. The search
    // ends at the first match, even when its name is left alone.
    for (ClipRecord& clip : project.clips) {
        if (!clip.finalCutInstance || !FinalCutLinking::sameInstance(*clip.finalCutInstance, instance))
            continue;
        if (FinalCutLinking::takesTimelineName(clip.name))
            if (auto name = clipEffectName(instance)) {
                clip.name = *name;
                rebuildStrip();
            }
        break;
    }
    // Only the selected clip's frame reaches the preview; a frame for another clip does no more
    // than name it.
    const auto selected = ProjectFacts::selectedClip(project);
    if (!selected)
        return;
    const ClipRecord& clip = project.clips[*selected];
    if (!clip.finalCutInstance || !FinalCutLinking::sameInstance(*clip.finalCutInstance, instance))
        return;
    try {
        // Reading and converting may throw, and both finish before the assignment, so source and
        // sourceID never describe different clips here.
        source = frameImage(FinalCutLink::readFrame(instance));
        sourceID = clip.id;
        requestRender();
    } catch (const std::exception&) {
        // A frame that cannot be read leaves the current picture.
    }
}

void AppDelegate::warnIfClipEffectOnAdjustmentLayer(const std::string& instance)
{
    // The check relies on the last timeline dropped on the application. Without one, nothing is
    // known about the effect's place and no warning appears.
    const auto document = FinalCutLink::readLastDroppedTimeline();
    if (!document || !FinalCutLinking::onAdjustmentLayer(*document, instance))
        return;
    showSheetAlert(sheetWindow(), FinalCutLinking::kAdjustmentLayerMessage, FinalCutLinking::kAdjustmentLayerDetails,
                   "adjustmentLayerWarning");
}

std::optional<std::string> AppDelegate::clipEffectName(const std::string& instance) const
{
    return FinalCutLinking::clipEffectName(project, std::string_view(instance));
}
