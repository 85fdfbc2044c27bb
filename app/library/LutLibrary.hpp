#pragma once
// The LUT library folder as the LUTs tab lists it: every .cube file below it, named without the
// install suffix, grouped by folder in the file manager's order; and the import of chosen files
// and folders into it.

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lut_library {

struct Entry {
    // Path below the library folder, "/" between components.
    std::string file;
    // The name shown: the base name without an installed "-XXXXXXXX" hexadecimal suffix.
    std::string name;
    // `file` without its last component; "" at the top level.
    std::string folder;

    bool operator==(const Entry&) const = default;
};

// The .cube files below root (hidden files and folders left out), sorted: the top level first, then
// by folder, within a folder by name, both in natural order. Empty when root cannot be walked.
std::vector<Entry> list(const std::filesystem::path& root);
// The shown name of the first entry listing `file`; none when no entry does.
std::optional<std::string> nameOf(const std::vector<Entry>& entries, const std::string& file);
std::string shownName(const std::string& baseName);
// Case-insensitive with runs of digits compared by value ("LUT 2" before "LUT 10").
bool naturalLess(const std::string& a, const std::string& b);

// The files an import takes from the chosen paths, in order: a folder gives every .cube file below
// it (hidden ones included); anything else is taken as it is.
std::vector<std::filesystem::path> importedFiles(const std::vector<std::filesystem::path>& chosen);

struct ImportResult {
    int installed = 0;
    // Last path components of the files that failed.
    std::vector<std::string> failed;
};
// Installs each file in order, going on after failures; install throws on a failure.
ImportResult importFiles(const std::vector<std::filesystem::path>& files,
                         const std::function<void(const std::filesystem::path&)>& install);
// "2 LUTs imported", with " · could not read a.cube, b.cube" after it when some failed.
QString statusText(const ImportResult& result);
// The failed names joined with ", ".
std::string failedNames(const ImportResult& result);

} // namespace lut_library
