#pragma once
// The name of a timeline's project file. Names that differ only in characters no file name can hold
// ("A/B", "A:B") share a stem, so a file that holds another timeline is passed over for the next
// free name (" 2", " 3", ...) instead of being overwritten or taken as this timeline's.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace ProjectFileName {

// Longer stems are cut, at a character boundary, to keep room for the suffixes in a file name.
inline constexpr std::size_t kMaxStemBytes = 200;

// The timeline name, "Untitled" when absent, empty or only dots, with "/", ":", "\" and control characters
// (and bytes that are no UTF-8) replaced by "-", cut to kMaxStemBytes.
std::string stem(const std::optional<std::string>& timeline);

// The timeline a project file holds: none when there is no file; a name (empty for none) when it
// holds a project document; the timeline itself when the file cannot be told apart, so that the
// store reads it and sets it aside.
std::optional<std::string> storedTimeline(const std::filesystem::path& file, const std::string& timeline);

// The first of "<stem>.json", "<stem> 2.json", ... in folder that is free or holds this timeline.
std::filesystem::path file(const std::filesystem::path& folder, const std::optional<std::string>& timeline);

} // namespace ProjectFileName
