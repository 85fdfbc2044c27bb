#pragma once
// The Custom LUT section's plain decisions: the entries of the LUT chooser for a folder of .cube
// files, and the intensity a shown percentage stores.

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace inspector {

// A .cube file (with its path) or a folder holding further entries.
struct LutMenuEntry {
    QString title;
    std::optional<std::filesystem::path> file;
    std::vector<LutMenuEntry> children;
};

// Folders nested deeper than this are not listed (a link loop would never end).
inline constexpr int kMaxLutFolderDepth = 16;

// The folder's .cube files, titled without their extension, and its subfolders that hold any, in
// natural order of their names; hidden entries and unreadable folders give nothing.
std::vector<LutMenuEntry> lutEntries(const std::filesystem::path& folder, int depth = 0);

// The intensity (0...1) of a shown percentage: at most 100, and 0 below 0.
double lutIntensity(double percent);

} // namespace inspector
