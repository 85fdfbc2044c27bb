#pragma once
// Questions about an open project that the link's handlers share.

#include <cstddef>
#include <optional>

#include "core/link/Project.hpp"

namespace ProjectFacts {

// The first clip whose id is the project's selection, else the first clip; none without clips.
std::optional<std::size_t> selectedClip(const Project& project);
// Some clip has a timeline start or a per-clip effect link.
bool fromFinalCut(const Project& project);
// Some clip has a timeline start.
bool hasTimelineClips(const Project& project);
// The index of the first clip with this id.
std::optional<std::size_t> clipIndex(const Project& project, const Uuid& id);

} // namespace ProjectFacts
