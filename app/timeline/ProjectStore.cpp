#include "app/timeline/ProjectStore.hpp"

#include <algorithm>
#include <exception>

#include "app/shell/Diagnostics.hpp"
#include "platform/defaults/Defaults.hpp"
#include "platform/paths/Paths.hpp"

namespace ProjectStore {
namespace {

constexpr const char* kLastProjectKey = "LastProjectFile";

} // namespace

std::filesystem::path folder() { return platform::paths::productSupport() / "Projects"; }

std::filesystem::path url(const std::optional<std::string>& timeline)
{
    std::string name = timeline && !timeline->empty() ? *timeline : "Untitled";
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == ':' || c == '\\'; }, '-');
    return folder() / (name + ".json");
}

std::optional<Project> read(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return std::nullopt;
    try {
        return Project::read(file);
    } catch (const std::exception& failure) {
        Diagnostics::setAside(file, failure.what());
        return std::nullopt;
    }
}

std::optional<Project> load(const std::optional<std::string>& timeline) { return read(url(timeline)); }

bool isLinked(const Project& project)
{
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [](const ClipRecord& clip) { return clip.timelineStart || clip.finalCutInstance; });
}

void save(const Project& project)
{
    if (!isLinked(project))
        return;
    std::error_code ignored;
    platform::paths::createPrivateFolder(folder(), ignored);
    const std::filesystem::path file = url(project.timelineName);
    try {
        project.write(file);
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
