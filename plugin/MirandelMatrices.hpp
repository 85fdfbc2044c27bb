#pragma once
// The filter's colour matrices: the RGB-to-XYZ matrix of each catalogue gamut, the derivation from
// primaries with the D65 white, and the temperature/tint balance in working RGB. Double precision
// throughout; FloatMatrix converts for the uniform block.

#include <array>
#include <cstddef>
#include <string>

#include "core/model/ColorEngineChromaticity.hpp"
#include "core/model/Mat3.hpp"
#include "core/model/Vec3.hpp"

struct CameraProfiles;

namespace MirandelCatalog {

// The CIE xy of red, green and blue.
using Primaries = std::array<double, 6>;

inline constexpr Primaries DaVinciPrimaries{0.8, 0.313, 0.1682, 0.9877, 0.079, -0.1155};
inline constexpr Primaries Rec709Primaries{0.64, 0.33, 0.3, 0.6, 0.15, 0.06};
namespace GamutMatrixPrimaries {
inline constexpr Primaries rec2020{0.708, 0.292, 0.17, 0.797, 0.131, 0.046};
inline constexpr Primaries sonyCine{0.766, 0.275, 0.225, 0.8, 0.089, -0.087};
inline constexpr Primaries appleWide{0.725, 0.301, 0.221, 0.814, 0.068, -0.076};
} // namespace GamutMatrixPrimaries

// Columns of 32-bit floats: element 3c + r is row r of column c.
using FloatMatrix3 = std::array<float, 9>;

// RGB-to-XYZ with D65 white.
Mat3 MatrixFromPrimaries(const Primaries& primaries);

// The RGB-to-XYZ matrix of a catalogue gamut: built-in primaries for Rec.709, Rec.2020,
// S-Gamut3.Cine, the wide gamuts and Apple Log 2, else the profile's nine numbers (column by
// column). False, writing nothing, for an index beyond the list or a missing matrix or one not of
// exactly nine numbers; problem then says why. The first form reads the shared profiles.
bool GamutMatrix(size_t gamut, Mat3& matrix);
bool GamutMatrix(size_t gamut, Mat3& matrix, const CameraProfiles* profiles, std::string* problem = nullptr);

FloatMatrix3 FloatMatrix(const Mat3& matrix);

ColorEngine::UV PlanckianUV(double kelvin);
ColorEngine::UV UVFromXY(ColorEngine::Chromaticity xy);
ColorEngine::Chromaticity XYFromUV(ColorEngine::UV uv);
Vec3 XYZFromXY(ColorEngine::Chromaticity xy);

// The white balance of the temperature and tint sliders (-1...1) in the working RGB of M, scaled
// so that a neutral of 1 keeps luminance 1 under the weights w.
Mat3 BalanceMatrix(const Mat3& workingToXYZ, const Vec3& lumaWeights, double temperature, double tint);

} // namespace MirandelCatalog
