/*
 * Finds the RGB-to-XYZ matrix of a gamut and decodes stored gamut and working-space names. Fixed
 * ColorEngine matrices come first; the rest come from a table filled once from the camera
 * profiles, where a failed lookup leaves an empty entry. One lookup reports such a gap as an empty
 * optional, the other as an exception. The decoders replace legacy names before searching, so
 * older data still loads.
 */
#include "core/model/Gamut.hpp"

#include <string>

#include "core/model/CameraProfiles.hpp"
#include "core/model/ColorEngineGamuts.hpp"

namespace {

std::optional<Mat3> builtInMatrix(Gamut g)
{
    switch (g) {
    case Gamut::appleWide: return ColorEngine::appleWide;
    case Gamut::davinci:
    case Gamut::mirandelWide: return ColorEngine::davinci;
    case Gamut::rec709: return ColorEngine::rec709;
    case Gamut::sgamut3cine: return ColorEngine::sony;
    case Gamut::rec2020: return ColorEngine::rec2020;
    default: return std::nullopt;
    }
}

// The nine numbers fill the matrix column by column.
Mat3 fromColumns(const std::vector<double>& n)
{
    return Mat3::columns({n[0], n[1], n[2]}, {n[3], n[4], n[5]}, {n[6], n[7], n[8]});
}

// Camera-profile matrices, read once from the shared profiles; absent where they have none.
const std::vector<std::optional<Mat3>>& profileMatrices()
{
    static const std::vector<std::optional<Mat3>> matrices = [] {
        std::vector<std::optional<Mat3>> result;
        // Each gamut gets an entry, even an empty one, because matrix() uses the enum value as the
        // index. This needs allCases() to follow the order of the enum.
        for (const Gamut g : gamut::allCases()) {
            std::optional<Mat3> m;
            if (!builtInMatrix(g)) {
                try {
                    m = fromColumns(camera_profiles::sharedMatrix(gamut::name(g)));
                } catch (const CameraProfilesError&) {
                    // reported by requireMatrix
                }
            }
            result.push_back(m);
        }
        return result;
    }();
    return matrices;
}

} // namespace

namespace gamut {

std::optional<Mat3> matrix(Gamut g)
{
    if (auto m = builtInMatrix(g))
        return m;
    return profileMatrices()[static_cast<size_t>(g)];
}

Mat3 requireMatrix(Gamut g)
{
    if (const auto m = matrix(g))
        return *m;
    // Repeats the lookup that failed while the table was built, so its own exception reaches the
    // caller. The general error after it applies only if this call returns normally.
    camera_profiles::sharedMatrix(name(g)); // throws the reason
    throw CameraProfilesError(std::string("The gamut \"") + name(g) + "\" has no matrix.");
}

} // namespace gamut

Gamut json::Coding<Gamut>::decode(const Value& value)
{
    const std::string name = Coding<std::string>::decode(value);
    // The legacy name is swapped for the current one only for the search; the error below quotes
    // the name as it was read.
    const std::string_view current = name == "Mirandel Wide Gamut" ? std::string_view("Quorin Wide Gamut") : name;
    if (const auto found = gamut::fromName(current))
        return *found;
    throw DecodingError(DecodingError::Kind::dataCorrupted, "Unknown gamut: " + name);
}

WorkingSpace json::Coding<WorkingSpace>::decode(const Value& value)
{
    const std::string name = Coding<std::string>::decode(value);
    // Both legacy names lead to WorkingSpace::davinci, and encoding that value then writes the
    // current name.
    const bool legacy = name == "DaVinci Wide Gamut / Intermediate" || name == "Mirandel Wide Gamut / Intermediate";
    const std::string_view current = legacy ? std::string_view("Quorin Wide Gamut / Intermediate") : name;
    if (const auto found = fromStoredName<WorkingSpace>(current))
        return *found;
    throw DecodingError(DecodingError::Kind::dataCorrupted, "Unknown working space: " + name);
}
