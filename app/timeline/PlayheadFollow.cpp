/*
 * Turns reported playhead times into Steps for the caller to apply; the project itself is only
 * read. panel() and frame() both go through target(), which maps timeline seconds to a clip index
 * and file time. moved() keeps the caller's per-source history, and frame() takes its verdict as
 * an argument, so moved() has to run first for that report.
 */
#include "app/timeline/PlayheadFollow.hpp"

#include <cmath>

#include "app/timeline/ProjectFacts.hpp"
#include "core/link/LinkedTimeline.hpp"

namespace PlayheadFollow {
namespace {

struct Target {
    std::size_t index;
    double file;
    bool selected;
};

std::optional<Target> target(const Project& project, double seconds)
{
    const auto clip = FinalCutLink::clip(seconds, project.clips);
    if (!clip)
        return std::nullopt;
    const auto index = ProjectFacts::clipIndex(project, clip->id);
    if (!index)
        return std::nullopt;
    const auto file = clip->fileSecondsAtTimeline(seconds);
    if (!file)
        return std::nullopt;
    // With no valid selection selectedClip() falls back to the first clip, so clip 0 then counts
    // as selected.
    return Target{*index, *file, ProjectFacts::selectedClip(project) == index};
}

} // namespace

bool moved(std::map<std::string, double>& last, bool& pickedHere, double seconds, const std::string& source)
{
    bool move;
    const auto previous = last.find(source);
    if (previous != last.end()) {
        move = std::abs(previous->second - seconds) > kMoveThreshold;
        if (move)
            pickedHere = false;
    } else {
        move = !pickedHere;
    }
    // Stored even when it was no move, so each report is measured against the one before: 1.0000,
    // 1.0008, 1.0016 gives no move at all.
    last[source] = seconds;
    return move;
}

Step panel(const Project& project, double seconds, bool dragging)
{
    const auto t = target(project, seconds);
    // A drag blocks only a change of selection; the selected clip still follows the playhead.
    if (!t || (!t->selected && dragging))
        return {};
    if (!t->selected)
        return {Step::Kind::select, t->index, t->file};
    // With 2.000 stored, a file time of 2.003 changes nothing and 2.010 asks for a reload.
    if (std::abs(project.clips[t->index].seconds - t->file) > kReloadThreshold)
        return {Step::Kind::reload, t->index, t->file};
    return {};
}

Step frame(const Project& project, double seconds, bool moved, bool dragging)
{
    const auto t = target(project, seconds);
    // The selected clip is shown for every frame, moved or not; switching to another clip needs a
    // move and no drag.
    if (!t || (!t->selected && (!moved || dragging)))
        return {};
    return {t->selected ? Step::Kind::show : Step::Kind::select, t->index, t->file};
}

bool makesStale(const Project& project, const std::optional<std::string>& name, bool alreadyStale)
{
    if (!ProjectFacts::hasTimelineClips(project))
        return false;
    // A missing or empty name cannot rule this project out, so it counts as a change to it.
    if (name && !name->empty() && project.timelineName != *name)
        return false;
    return !alreadyStale;
}

} // namespace PlayheadFollow
