#pragma once
// What this process knows of the project files it wrote or read whole: per file, the version on
// disk (its stamp) and the timeline it holds. While the file is still that version, neither its
// timeline nor that it reads needs a second reading of a document that may hold thousands of clips.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/paths/Files.hpp"

namespace ProjectFileMemory {

// The version `stamp` of the file holds a readable project of `timeline` (empty for none).
void remember(const std::filesystem::path& file, const platform::files::FileStamp& stamp, const std::string& timeline);
// The timeline of the readable project in the file, when the file on disk is the version remembered.
std::optional<std::string> recall(const std::filesystem::path& file);

} // namespace ProjectFileMemory
