/*
 * Turns the exceptions of the profile reader into a stored reason, and keeps one result for the
 * process that Profiles and ProfilesError both read, so either may be called first.
 */
#include "plugin/MirandelProfiles.hpp"

#include "platform/paths/Paths.hpp"
#include "plugin/ServiceLog.hpp"

namespace MirandelCatalog {

namespace {

const LoadedProfiles& shared()
{
    // The initializer runs once even if several threads arrive together. A failed load is kept
    // too, so it is not tried again.
    static const LoadedProfiles loaded = [] {
        LoadedProfiles result = LoadProfiles(platform::paths::resource(camera_profiles::kResourceName));
        if (!result.profiles) {
            ServiceLog::write("Quorin Pro: CameraProfiles.plist is missing from the plug-in bundle");
            ServiceLog::write("Quorin Pro: " + result.error);
        }
        return result;
    }();
    return loaded;
}

} // namespace

LoadedProfiles LoadProfiles(const std::filesystem::path& file)
{
    LoadedProfiles result;
    try {
        result.profiles = CameraProfiles::read(file);
    } catch (const std::exception& fault) { // CameraProfilesError, or memory running out
        result.error = fault.what();
    }
    return result;
}

const CameraProfiles* Profiles() { return shared().get(); }

const std::string& ProfilesError() { return shared().error; }

} // namespace MirandelCatalog
