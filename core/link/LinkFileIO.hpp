#pragma once
// Reading and replacing the files of the link folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace FinalCutLink::io {

// The whole file, or nothing on any failure.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Atomic replacement of a file of the link folder, making the folder first; gives up silently
// (the informational files).
void writeQuietly(const std::filesystem::path& path, std::string_view bytes);
void removeQuietly(const std::filesystem::path& path);

} // namespace FinalCutLink::io
