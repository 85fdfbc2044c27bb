/*
 * Keeps one process-wide map from path to stamp and timeline, with a single mutex held around each
 * access by remember() and recall(). Paths are compared as spelled, so two spellings of one file
 * are separate entries.
 */
#include "app/timeline/ProjectFileMemory.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace ProjectFileMemory {
namespace {

struct Known {
    platform::files::FileStamp stamp;
    std::string timeline;
};

std::mutex& guard()
{
    static std::mutex made;
    return made;
}

std::map<std::filesystem::path, Known>& known()
{
    static std::map<std::filesystem::path, Known> made;
    return made;
}

} // namespace

void remember(const std::filesystem::path& file, const platform::files::FileStamp& stamp, const std::string& timeline)
{
    const std::lock_guard lock(guard());
    // A stamp of an absent file drops the entry instead of storing it.
    if (stamp.exists)
        known()[file] = Known{stamp, timeline};
    else
        known().erase(file);
}

std::optional<std::string> recall(const std::filesystem::path& file)
{
    // Taken before the lock, so disk access does not hold up other threads.
    const platform::files::FileStamp now = platform::files::stampOf(file);
    const std::lock_guard lock(guard());
    const auto found = known().find(file);
    if (found == known().end() || !now.exists || found->second.stamp != now)
        return std::nullopt;
    return found->second.timeline;
}

} // namespace ProjectFileMemory
