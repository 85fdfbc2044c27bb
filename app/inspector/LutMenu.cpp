/*
 * Reads a folder tree into nested menu entries for the LUT chooser and converts a shown percentage
 * to an intensity. Each folder is read whole, sorted by name and then walked, with subfolders
 * handled by recursion.
 */
#include "app/inspector/LutMenu.hpp"

#include <algorithm>
#include <system_error>

#include "app/inspector/NaturalOrder.hpp"

namespace inspector {

std::vector<LutMenuEntry> lutEntries(const std::filesystem::path& folder, int depth)
{
    std::vector<LutMenuEntry> entries;
    // The first folder has depth 0, so depth 16 is still read and depth 17 returns empty, which
    // makes its parent leave it out.
    if (depth > kMaxLutFolderDepth)
        return entries;
    std::error_code error;
    std::vector<std::filesystem::directory_entry> contents;
    // The error_code forms do not throw for an unreadable folder. An error partway ends the loop
    // and keeps the entries read so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->path().filename().string().starts_with("."))
            contents.push_back(*it);
    std::sort(contents.begin(), contents.end(), [](const auto& a, const auto& b) {
        return naturalLess(QString::fromStdString(a.path().filename().string()),
                           QString::fromStdString(b.path().filename().string()));
    });
    for (const std::filesystem::directory_entry& entry : contents) {
        std::error_code kind;
        if (entry.is_directory(kind)) {
            std::vector<LutMenuEntry> children = lutEntries(entry.path(), depth + 1);
            if (!children.empty())
                entries.push_back(
                    {QString::fromStdString(entry.path().filename().string()), std::nullopt, std::move(children)});
            continue;
        }
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The extension was lowered for this test only: "Look.CUBE" is titled "Look" and keeps its
        // path as it is on disk.
        if (extension == ".cube")
            entries.push_back({QString::fromStdString(entry.path().stem().string()), entry.path(), {}});
    }
    return entries;
}

// 150 gives 1 and -5 gives 0; NaN fails the comparison and also gives 0.
double lutIntensity(double percent) { return percent >= 0 ? std::min(percent, 100.0) / 100 : 0.0; }

} // namespace inspector
