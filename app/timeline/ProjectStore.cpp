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

} // namespace

std::filesystem::path folder() { return platform::paths::productSupport() / "Projects"; }

std::filesystem::path url(const std::optional<std::string>& timeline)
{
    return ProjectFileName::file(folder(), timeline);
}

std::optional<Project> read(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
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

void save(const Project& project)
{
    if (!ProjectFacts::fromFinalCut(project))
        return;
    std::error_code ignored;
    platform::paths::createPrivateFolder(folder(), ignored);
    const std::filesystem::path file = url(project.timelineName);
    // A file of this timeline that cannot be read is kept aside, not written over. The version
    // this process wrote or read last is known to read.
    if (std::filesystem::is_regular_file(file, ignored) && !ProjectFileMemory::recall(file))
        read(file);
    try {
        project.write(file);
        ProjectFileMemory::remember(file, platform::files::stampOf(file), project.timelineName.value_or(""));
    } catch (const std::exception& failure) {
        Diagnostics::log("Error: could not save " + file.string() + " (" + failure.what() + ")");
    }
    platform::Defaults::standard().set(kLastProjectKey, file.string());
}

std::optional<Project> last()
{
    const std::optional<std::string> path = platform::Defaults::standard().stringValue(kLastProjectKey);
    if (!path)
        return std::nullopt;
    return read(*path);
}

} // namespace ProjectStore
