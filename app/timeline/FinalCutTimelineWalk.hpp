#pragma once
// The walk over one project's primary storyline and everything attached to it.

#include <optional>

#include <pugixml.hpp>

#include "app/timeline/FcpxmlResources.hpp"
#include "app/timeline/FinalCutTimeline.hpp"

namespace FinalCutTimeline {

// The project's timeline, or nothing when it has no sequence with a spine. Throws DocumentError
// when the project takes more than kMaxVisits element visits.
std::optional<Timeline> walkProject(const pugi::xml_node& project, const Resources& resources);

} // namespace FinalCutTimeline
