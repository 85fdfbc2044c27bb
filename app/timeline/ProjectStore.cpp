#include "app/timeline/ProjectStore.hpp"

#include <exception>

#include "app/shell/Diagnostics.hpp"
#include "app/timeline/ProjectFacts.hpp"
#include "app/timeline/ProjectFileMemory.hpp"
#include "app/timeline/ProjectFileName.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/paths/Files.hpp"
#include "platform/paths/Paths.hpp"

namespace ProjectStore {
namespace {

constexpr const char* kLastProjectKey = "LastProjectFile";

// Only a file of ours may be set aside: a regular file (not a link) directly in the projects folder.
bool ownProjectFile(const std::filesystem::path& file)
{
    std::error_code error;
    const std::filesystem::path normal = std::filesystem::absolute(file, error).lexically_normal();
    return !error && normal.parent_path() == folder().lexically_normal() &&
        std::filesystem::symlink_status(normal, error).type() == std::filesystem::file_type::regular;
}

} // namespace

std::filesystem::path folder() { return platform::paths::productSupport() / "Projects"; }

std::filesystem::path url(const std::optional<std::string>& timeline)
{
    return ProjectFileName::file(folder(), timeline);
}

std::optional<Project> read(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return std::nullopt;
    if (!ownProjectFile(file)) {
        Diagnostics::log("Ignored " + file.string() + ": not a project file in " + folder().string());
        return std::nullopt;
    }
    // The version read: a change while it is read makes the next look read it again.
    const platform::files::FileStamp version = platform::files::stampOf(file);
    try {
        Project project = Project::read(file);
        ProjectFileMemory::remember(file, version, project.timelineName.value_or(""));
        return project;
    } catch (const std::exception& failure) {
        Diagnostics::setAside(file, failure.what());
        return std::nullopt;
    }
}

std::optional<Project> load(const std::optional<std::string>& timeline) { return read(url(timeline)); }

bool save(const Project& project, std::string* failure)
{
    if (!ProjectFacts::fromFinalCut(project))
        return true;
    std::error_code ignored;
    platform::paths::createPrivateFolder(folder(), ignored);
    const std::filesystem::path file = url(project.timelineName);
    // A file of this timeline that cannot be read is kept aside, not written over. The version
    // this process wrote or read last is known to read.
    if (std::filesystem::is_regular_file(file, ignored) && !ProjectFileMemory::recall(file))
        read(file);
    bool written = true;
    try {
        project.write(file);
        ProjectFileMemory::remember(file, platform::files::stampOf(file), project.timelineName.value_or(""));
    } catch (const std::exception& error) {
        written = false;
        const std::string reason = file.string() + " (" + error.what() + ")";
        Diagnostics::log("Error: could not save " + reason);
        if (failure)
            *failure = reason;
    }
    platform::Defaults::standard().set(kLastProjectKey, file.string());
    return written;
}

std::optional<Project> last()
{
    const std::optional<std::string> path = platform::Defaults::standard().stringValue(kLastProjectKey);
    if (!path)
        return std::nullopt;
    return read(*path);
}

} // namespace ProjectStore
