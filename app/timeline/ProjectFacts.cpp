/*
 * Answers questions about a project by scanning its clip list afresh on each call, so the indexes
 * returned hold only until that list changes.
 */
#include "app/timeline/ProjectFacts.hpp"

#include <algorithm>

namespace ProjectFacts {

std::optional<std::size_t> selectedClip(const Project& project)
{
    if (project.clips.empty())
        return std::nullopt;
    // A selection whose id matches no clip falls through to the first clip, so a project with
    // clips always yields an index.
    if (project.selected)
        if (auto index = clipIndex(project, *project.selected))
            return index;
    return 0;
}

bool fromFinalCut(const Project& project)
{
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [](const ClipRecord& clip) { return clip.timelineStart || clip.finalCutInstance; });
}

bool hasTimelineClips(const Project& project)
{
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [](const ClipRecord& clip) { return clip.timelineStart.has_value(); });
}

std::optional<std::size_t> clipIndex(const Project& project, const Uuid& id)
{
    for (std::size_t i = 0; i < project.clips.size(); ++i)
        if (project.clips[i].id == id)
            return i;
    return std::nullopt;
}

} // namespace ProjectFacts
