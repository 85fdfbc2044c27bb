#pragma once
// The two FCPXML copies of the link folder: "incoming.fcpxml", which the workflow extension writes
// for the application to load, and "last-dropped.fcpxml", the application's copy of the last
// project it read.

#include <optional>
#include <string>
#include <string_view>

namespace FinalCutLink {

// Replaces incoming.fcpxml whole, making the link folder first. Throws
// DomainError (file_error domain) when the file cannot be written.
void writeIncomingTimeline(std::string_view xml);
std::optional<std::string> readIncomingTimeline();

// Replaces last-dropped.fcpxml whole; every failure is ignored. Taking the bytes, not a file, makes
// keeping a copy of last-dropped.fcpxml itself harmless.
void keepLastDroppedTimeline(std::string_view xml);
std::optional<std::string> readLastDroppedTimeline();

} // namespace FinalCutLink
