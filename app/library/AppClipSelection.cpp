// Clicks on clip cards and making a clip the current one.

#include <algorithm>

#include "app/library/ClipCard.hpp"
#include "app/library/ClipPicking.hpp"
#include "app/library/FlowConversion.hpp"
#include "app/shell/App.hpp"
#include "core/link/LinkNotifications.hpp"
#include "platform/notify/Notifications.hpp"

namespace {

bool validClip(const Project& project, int index) { return index >= 0 && size_t(index) < project.clips.size(); }

} // namespace

// The leading colons pick the free function; without them the name would find this member.
std::vector<int> AppDelegate::chosenClips() const { return ::chosenClips(project.clips, current(), pickedClips); }

void AppDelegate::clickClip(int index, Qt::KeyboardModifiers modifiers)
{
    const ClipClick click = clickOutcome(project.clips, current(), index, modifiers, pickedClips);
    if (click.outcome == ClipClick::Outcome::nothing)
        return;
    // Stored before selectClip, whose path ends in updateCardSelection, which draws the picks from
    // this set.
    pickedClips = click.picks;
    if (click.outcome == ClipClick::Outcome::selectClip) {
        selectClip(index);
        return;
    }
    updateCardSelection();
}

void AppDelegate::selectClip(int index)
{
    if (!validClip(project, index))
        return;
    pickedHere = true;
    const ClipRecord& clip = project.clips[size_t(index)];
    select(clip.id);
    // While the playhead is being followed no seek is sent; otherwise one goes out if the clip's
    // current time has a place on the timeline.
    if (followingPlayhead)
        return;
    if (const auto seconds = clip.timelineSecondsAtFile(clip.seconds))
        platform::notify::post(FinalCutLink::seekRequested, FinalCutLink::seekText(*seconds));
}

void AppDelegate::select(const Uuid& id)
{
    // The clip playing keeps the time it reached before another one loads.
    stopPlayback();
    extraSelectedFlows.clear();
    // Compared before project.selected is overwritten below. Selecting the same clip again keeps
    // its selected flow and schedules no save.
    const bool changed = project.selected != id;
    if (changed)
        selectedFlow = 0;
    const auto found =
        std::find_if(project.clips.begin(), project.clips.end(), [&](const ClipRecord& clip) { return clip.id == id; });
    // The grade is converted before refreshFlow and syncControls run, so they meet it in its flow
    // form.
    if (found != project.clips.end())
        convertToFlows(found->grade);
    project.selected = id;
    refreshFlow(true);
    syncControls();
    bypass->setChecked(false);
    // A change of selection is saved only if some clip, not necessarily this one, has a timeline
    // start or a Final Cut instance.
    const bool stored = std::any_of(project.clips.begin(), project.clips.end(),
                                    [](const ClipRecord& clip) { return clip.timelineStart || clip.finalCutInstance; });
    if (changed && stored)
        scheduleAutosave();
    updateCardSelection();
    loadSource();
    requestRender();
}

void AppDelegate::updateCardSelection()
{
    // Cards made later read the same from the project when they are made.
    const int selected = current();
    for (const auto& [k, card] : clipStrip->madeCards()) {
        // A card may outlast its clip until the strip is rebuilt, so indices past the end are
        // skipped.
        if (std::size_t(k) >= project.clips.size())
            continue;
        card->setSelected(k == selected);
        card->setPicked(pickedClips.count(project.clips[std::size_t(k)].id) > 0);
    }
}
