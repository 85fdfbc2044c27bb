/*
 * Parses instance ids and builds the link folder's paths from them. Validity, parsing and
 * canonical text all rest on instanceId, so they agree on what counts as an id. Building a path
 * creates no folder: a writer calls createBase or createDirectory first.
 */
#include "core/link/LinkFolder.hpp"

#include <system_error>

#include "platform/paths/Paths.hpp"

namespace FinalCutLink {

bool isValid(std::string_view instance) { return instanceId(instance).has_value(); }

std::optional<Uuid> instanceId(std::string_view instance) { return Uuid::parse(instance); }

std::optional<std::string> canonicalInstance(std::string_view instance)
{
    if (const auto id = instanceId(instance))
        return id->string();
    return std::nullopt;
}

std::filesystem::path base() { return platform::paths::productSupport() / "Final Cut"; }

std::filesystem::path directory(const Uuid& instance) { return base() / instance.string(); }
std::filesystem::path gradeURL(const Uuid& instance) { return directory(instance) / "grade.json"; }
std::filesystem::path timelineURL(const Uuid& instance) { return directory(instance) / "timeline.json"; }
std::filesystem::path frameURL(const Uuid& instance) { return directory(instance) / "frame.mrf"; }

std::filesystem::path incomingTimelineURL() { return base() / "incoming.fcpxml"; }
std::filesystem::path lastDroppedTimelineURL() { return base() / "last-dropped.fcpxml"; }
std::filesystem::path appRunningURL() { return base() / "app.pid"; }
std::filesystem::path updateAvailableURL() { return base() / "update-available"; }
std::filesystem::path pluginInfoURL() { return base() / "plugin.json"; }

bool createBase(std::error_code& error) { return platform::paths::createPrivateFolder(base(), error); }

bool createDirectory(const Uuid& instance, std::error_code& error)
{
    if (!platform::paths::createPrivateFolder(directory(instance), error))
        return false;
    // Success in creating the folder is not enough: a symbolic link under that name turns it into
    // a failure, so a caller that heeds the result writes nothing through the link.
    if (!isRealDirectory(instance)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

bool isRealDirectory(const Uuid& instance)
{
    // symlink_status does not follow a link, so a link to a folder reports as a link and gives
    // false. With the error overload, a missing folder gives false too instead of throwing.
    std::error_code error;
    return std::filesystem::symlink_status(directory(instance), error).type() == std::filesystem::file_type::directory;
}

} // namespace FinalCutLink
