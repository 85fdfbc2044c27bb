#pragma once
// Replacing the informational files of the link folder. Reads go through platform::files::readWhole
// with a bound fit for each file.

#include <filesystem>
#include <string_view>

namespace FinalCutLink::io {

// Atomic replacement of a file of the link folder, making the folder first; gives up silently
// (the informational files).
void writeQuietly(const std::filesystem::path& path, std::string_view bytes);
void removeQuietly(const std::filesystem::path& path);

} // namespace FinalCutLink::io
