#include "plugin/MirandelProfiles.hpp"

#include <cstdlib>
#include <system_error>

#include <dlfcn.h>

#include "platform/paths/Paths.hpp"
#include "plugin/ServiceLog.hpp"

namespace MirandelCatalog {

namespace {

// Exists only so that dladdr can name the library this code was linked into.
void MirandelCatalogAnchor() { }

std::optional<std::filesystem::path> libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&MirandelCatalogAnchor), &info) == 0 || !info.dli_fname)
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path library = std::filesystem::weakly_canonical(info.dli_fname, error);
    if (error)
        return std::nullopt;
    return library.parent_path();
}

const LoadedProfiles& shared()
{
    static const LoadedProfiles loaded = [] {
        LoadedProfiles result = LoadProfiles(ResourceFolder() / camera_profiles::kResourceName);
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

std::filesystem::path ResourceFolder()
{
    if (const char* overridden = std::getenv("QUORIN_RESOURCES"); overridden && *overridden)
        return overridden;
    if (const auto folder = libraryFolder()) {
        const std::filesystem::path beside = folder->parent_path() / "share" / "quorin-pro";
        std::error_code error;
        if (std::filesystem::is_directory(beside, error))
            return beside;
    }
    return platform::paths::resources();
}

const CameraProfiles* Profiles() { return shared().get(); }

const std::string& ProfilesError() { return shared().error; }

} // namespace MirandelCatalog
