/*
 * Lists a folder tree of .cube files and handles the import of new ones. Listing walks the tree,
 * derives the shown name and folder of each file from its path, and sorts with a comparison that
 * reads digits as numbers. An import runs in steps: importedFiles turns the chosen paths into
 * files, importFiles passes each to the caller's closure and gathers the outcome, and statusText
 * puts that into words. No state is kept between calls.
 */
#include "app/library/LutLibrary.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace lut_library {
namespace {

constexpr size_t kSuffixDigits = 8;

bool isCube(const std::filesystem::path& path)
{
    // Lowercased before the comparison, so "A.CUBE" counts as well.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".cube";
}

// Looks at the last component only; a visible file inside a hidden folder is not hidden by this
// test.
bool hidden(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// The run of digits starting at i, without leading zeros.
std::string digitRun(const std::string& text, size_t& i)
{
    const size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    std::string run = text.substr(start, i - start);
    // Keeps at least one digit: "010" becomes "10" and "000" becomes "0". The run must not be
    // empty, or size() - 1 would wrap around; naturalLess calls this only at a digit.
    run.erase(0, std::min(run.find_first_not_of('0'), run.size() - 1));
    return run;
}

} // namespace

std::string shownName(const std::string& baseName)
{
    const size_t dash = baseName.rfind('-');
    // Only the part after the last dash counts. "Film-1a2b3c4d" has 13 - 4 - 1 = 8 characters
    // there, all hexadecimal, and becomes "Film"; "Film-portrait" also has 8 but keeps its name.
    if (dash == std::string::npos || baseName.size() - dash - 1 != kSuffixDigits)
        return baseName;
    const bool hex = std::all_of(baseName.begin() + long(dash) + 1, baseName.end(),
                                 [](unsigned char c) { return std::isxdigit(c) != 0; });
    return hex ? baseName.substr(0, dash) : baseName;
}

bool naturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        if (std::isdigit(x) && std::isdigit(y)) {
            const std::string left = digitRun(a, i), right = digitRun(b, j);
            // With leading zeros gone the longer run is the larger number, so "2" comes before
            // "10" and runs of any length compare without overflow.
            if (left.size() != right.size())
                return left.size() < right.size();
            if (left != right)
                return left < right;
            // digitRun has already moved i and j past both runs. Equal values such as "02" and "2"
            // go on to the text after them.
            continue;
        }
        const int lx = std::tolower(x), ly = std::tolower(y);
        if (lx != ly)
            return lx < ly;
        ++i;
        ++j;
    }
    // One text has run out, and the one with less left comes first: "Film" before "Film 2". With
    // nothing left on either side neither is less, so "LUT 02" and "lut 2" tie.
    return a.size() - i < b.size() - j;
}

std::vector<Entry> list(const std::filesystem::path& root)
{
    // The walked paths begin with this same base, which lexically_relative below strips by text
    // alone.
    const std::filesystem::path base = root.lexically_normal();
    std::vector<Entry> entries;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(base, std::filesystem::directory_options::skip_permission_denied,
                                                       error);
    // A root that does not exist ends here with an empty list.
    if (error)
        return {};
    for (const std::filesystem::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error)
            return {};
        const std::filesystem::path& path = walk->path();
        if (hidden(path)) {
            // Without this the walk would go down into a hidden folder and list its visible files.
            walk.disable_recursion_pending();
            continue;
        }
        // A folder whose name ends in .cube is not listed itself, but the walk still goes into it.
        if (!isCube(path) || walk->is_directory(error))
            continue;
        Entry entry;
        entry.file = path.lexically_relative(base).generic_string();
        entry.name = shownName(path.stem().string());
        const size_t slash = entry.file.rfind('/');
        // "Film/Warm/a.cube" gives the folder "Film/Warm"; a file directly below the root has no
        // slash and gets "".
        entry.folder = slash == std::string::npos ? "" : entry.file.substr(0, slash);
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder.empty() != b.folder.empty())
            return a.folder.empty();
        if (a.folder != b.folder)
            return naturalLess(a.folder, b.folder);
        return naturalLess(a.name, b.name);
    });
    return entries;
}

std::optional<std::string> nameOf(const std::vector<Entry>& entries, const std::string& file)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.file == file; });
    if (found == entries.end())
        return std::nullopt;
    return found->name;
}

std::vector<std::filesystem::path> importedFiles(const std::vector<std::filesystem::path>& chosen)
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& item : chosen) {
        std::error_code error;
        // A path that does not exist is no folder either, so it is passed on and left to the
        // install step.
        if (!std::filesystem::is_directory(item, error)) {
            files.push_back(item);
            continue;
        }
        std::vector<std::filesystem::path> found;
        for (std::filesystem::recursive_directory_iterator walk(item, error), end; !error && walk != end;
             walk.increment(error))
            if (isCube(walk->path()) && !walk->is_directory(error))
                found.push_back(walk->path());
        // The order of a directory walk is unspecified, so each folder's files are sorted by path;
        // the chosen items keep their own order.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

ImportResult importFiles(const std::vector<std::filesystem::path>& files,
                         const std::function<void(const std::filesystem::path&)>& install)
{
    ImportResult result;
    for (const std::filesystem::path& file : files) {
        // Only exceptions derived from std::exception count as a failed file; any other type
        // leaves this function and ends the import.
        try {
            install(file);
            ++result.installed;
        } catch (const std::exception&) {
            result.failed.push_back(file.filename().string());
        }
    }
    return result;
}

std::string failedNames(const ImportResult& result)
{
    std::string names;
    for (const std::string& name : result.failed)
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

QString statusText(const ImportResult& result)
{
    // Only a count of exactly 1 is singular, so nothing installed reads "0 LUTs imported".
    std::string text = std::to_string(result.installed) + " LUT" + (result.installed == 1 ? "" : "s") + " imported";
    if (!result.failed.empty())
        text += " \u00b7 could not read " + failedNames(result);
    return QString::fromStdString(text);
}

} // namespace lut_library
