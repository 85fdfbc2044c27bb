#pragma once
// The camera-profile resource as the catalogue reads it: loaded once per process from the plug-in's
// own resources (those of the library's install prefix), with the reason when it could not be.

#include <filesystem>
#include <optional>
#include <string>

#include "core/model/CameraProfiles.hpp"

namespace MirandelCatalog {

struct LoadedProfiles {
    std::optional<CameraProfiles> profiles;
    std::string error; // why profiles is absent, naming the file

    const CameraProfiles* get() const { return profiles ? &*profiles : nullptr; }
};

// Reads one resource file; a missing, unreadable or malformed file gives no profiles and the reason.
LoadedProfiles LoadProfiles(const std::filesystem::path& file);

// The resource of the plug-in, loaded on first use and kept for the process. Null when it could not
// be read; that is logged once, and ProfilesError says why.
const CameraProfiles* Profiles();
const std::string& ProfilesError();

} // namespace MirandelCatalog
