#pragma once
// Reading a dropped or opened project: the copy kept as "last-dropped.fcpxml", the reading, and the
// timelines worth offering.

#include <cstddef>
#include <string>
#include <vector>

#include "app/timeline/FinalCutTimeline.hpp"
#include "app/timeline/FinalCutTimelineDrop.hpp"

namespace TimelineImport {

inline constexpr const char* kChooserMessage = "Select a Timeline";
inline constexpr const char* kChooserImport = "Import";
inline constexpr const char* kChooserCancel = "Cancel";

// Replaces last-dropped.fcpxml with the document (through a temporary file; a file dropped from
// there is left as it is), then reads it. The timelines that have clips, in document order. Throws
// the reader's errors, and ImportError noVideo when no timeline has a clip; the copy is replaced
// all the same.
std::vector<FinalCutTimeline::Timeline> read(const FinalCutTimelineDrop& drop);

// "<number>. <name> (<clips> clips)", number counted from 1.
std::string chooserTitle(std::size_t number, const FinalCutTimeline::Timeline& timeline);

} // namespace TimelineImport
