#pragma once
// The camera profiles: sampled transfer curves and RGB-to-XYZ matrices from the bundle resource
// "CameraProfiles.plist" (a property list, XML or binary, whose root dictionary holds "curves" and
// "matrices", each from a stored name to an array of numbers).

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Why camera profiles, or one of their entries, are not available. The text is readable as it stands.
class CameraProfilesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CameraProfiles {
    using Entries = std::map<std::string, std::vector<double>, std::less<>>;

    Entries curves;
    Entries matrices;

    // Decodes property-list bytes. Throws CameraProfilesError saying what is wrong.
    static CameraProfiles decode(std::string_view bytes);
    // Reads and decodes one file. Throws CameraProfilesError naming the file and the fault.
    static CameraProfiles read(const std::filesystem::path& file);

    // The bundle's resource, loaded once on first use and kept for the process's lifetime.
    // Absent when it could not be read; loadError() then says why.
    static const std::optional<CameraProfiles>& shared();
    // "The camera profiles resource could not be read: <reason>", or empty after a good load.
    static const std::string& loadError();

    // The samples of a curve (at least 2) or the first nine numbers of a matrix (column by column).
    // Throw CameraProfilesError when the entry is missing or too short.
    const std::vector<double>& curve(std::string_view name) const;
    std::vector<double> matrix(std::string_view name) const;

    friend bool operator==(const CameraProfiles&, const CameraProfiles&) = default;
};

namespace camera_profiles {

inline constexpr const char* kResourceName = "CameraProfiles.plist";
inline constexpr size_t kMinimumCurveSamples = 2;
inline constexpr size_t kMatrixNumbers = 9;

// The entries of the shared profiles; throw CameraProfilesError when the resource could not be
// read or the entry is missing or too short.
const std::vector<double>& sharedCurve(std::string_view name);
std::vector<double> sharedMatrix(std::string_view name);

} // namespace camera_profiles
