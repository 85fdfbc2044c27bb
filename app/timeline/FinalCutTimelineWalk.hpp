#pragma once
// The walk over one project's primary storyline and everything attached to it.

#include <optional>

#include <pugixml.hpp>

#include "app/timeline/FcpxmlResources.hpp"
#include "app/timeline/FinalCutTimeline.hpp"

namespace FinalCutTimeline {

// The work the walks of one document's projects have done together.
struct WalkBudget {
    long visits = 0;
    long clips = 0;
};

// The project's timeline, or nothing when it has no sequence with a spine. Throws DocumentError
// when the document's walks take more than kMaxVisits element visits or make more than kMaxClips
// clips and cuts.
std::optional<Timeline> walkProject(const pugi::xml_node& project, const Resources& resources, WalkBudget& budget);

} // namespace FinalCutTimeline
