/*
 * Supplies the RGB-to-XYZ matrix of a gamut index and the white-balance matrix. GamutMatrix turns
 * the index into a name, uses the primaries in kBuiltInGamuts when the name is there and otherwise
 * asks profileMatrix for the camera profile's numbers. BalanceMatrix takes a working-space matrix
 * of that kind as input, and FloatMatrix is the last step, after the double-precision work. The
 * functions keep no state of their own and leave the colour mathematics to ColorEngine.
 */
#include "plugin/MirandelMatrices.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/model/CameraProfiles.hpp"
#include "core/model/ColorEngineGamuts.hpp"
#include "core/model/WhiteBalance.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelProfiles.hpp"

namespace MirandelCatalog {

namespace {

// Gamuts whose matrix the filter derives from its own primaries; the rest are profile matrices.
constexpr std::array<std::pair<std::string_view, const Primaries*>, 7> kBuiltInGamuts{{
    {"Rec.709 / sRGB", &Rec709Primaries},
    {"Rec.2020 / BT.2020", &GamutMatrixPrimaries::rec2020},
    {"Sony S-Gamut3.Cine", &GamutMatrixPrimaries::sonyCine},
    {"DaVinci Wide Gamut", &DaVinciPrimaries},
    {"Quorin Wide Gamut", &DaVinciPrimaries},
    {"Mirandel Wide Gamut", &DaVinciPrimaries},
    {"Apple Log 2", &GamutMatrixPrimaries::appleWide},
}};

bool profileMatrix(std::string_view name, Mat3& matrix, const CameraProfiles* profiles, std::string* problem)
{
    const auto fail = [&](std::string why) {
        if (problem)
            *problem = std::move(why);
        return false;
    };
    const std::string quoted = "\"" + std::string(name) + "\"";
    if (!profiles)
        return fail("no camera profiles for the gamut " + quoted);
    const auto it = profiles->matrices.find(name);
    if (it == profiles->matrices.end())
        return fail("the camera profiles have no matrix " + quoted);
    const std::vector<double>& n = it->second;
    if (n.size() != 9)
        return fail("the camera profiles' matrix " + quoted + " has " + std::to_string(n.size()) +
                    " numbers instead of 9");
    // Three numbers make a column: n[1] is row 1 of column 0 and n[3] is row 0 of column 1.
    // Reading them by rows would give the transpose.
    matrix = Mat3::columns({n[0], n[1], n[2]}, {n[3], n[4], n[5]}, {n[6], n[7], n[8]});
    return true;
}

} // namespace

Mat3 MatrixFromPrimaries(const Primaries& p)
{
    // The six numbers are x, y pairs: in Rec709Primaries red is (0.64, 0.33), green (0.3, 0.6) and
    // blue (0.15, 0.06).
    const std::array<ColorEngine::Chromaticity, 3> chromaticities{{{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}}};
    return ColorEngine::matrix(chromaticities);
}

bool GamutMatrix(size_t gamut, Mat3& matrix) { return GamutMatrix(gamut, matrix, Profiles()); }

bool GamutMatrix(size_t gamut, Mat3& matrix, const CameraProfiles* profiles, std::string* problem)
{
    if (gamut >= kGamutCount) {
        if (problem)
            *problem = "no gamut " + std::to_string(gamut);
        return false;
    }
    const std::string_view name = MirandelGamutNames()[gamut];
    const auto it = std::find_if(kBuiltInGamuts.begin(), kBuiltInGamuts.end(),
                                 [&](const auto& builtIn) { return builtIn.first == name; });
    // Index 16, Rec.709 / sRGB, is answered here even when profiles is null; index 1, ACEScg,
    // needs the profiles.
    if (it != kBuiltInGamuts.end()) {
        matrix = MatrixFromPrimaries(*it->second);
        return true;
    }
    return profileMatrix(name, matrix, profiles, problem);
}

FloatMatrix3 FloatMatrix(const Mat3& matrix)
{
    FloatMatrix3 floats{};
    // The matrix is addressed row first while the output runs down the columns, so matrix(0, 2)
    // lands in floats[6].
    for (size_t column = 0; column < 3; ++column)
        for (size_t row = 0; row < 3; ++row)
            floats[3 * column + row] = float(matrix(row, column));
    return floats;
}

ColorEngine::UV PlanckianUV(double kelvin) { return ColorEngine::planckianUV(kelvin); }

ColorEngine::UV UVFromXY(ColorEngine::Chromaticity xy) { return ColorEngine::uv(xy); }

ColorEngine::Chromaticity XYFromUV(ColorEngine::UV uv) { return ColorEngine::xy(uv); }

Vec3 XYZFromXY(ColorEngine::Chromaticity xy) { return ColorEngine::xyz(xy); }

Mat3 BalanceMatrix(const Mat3& workingToXYZ, const Vec3& lumaWeights, double temperature, double tint)
{
    const Mat3 balance = ColorEngine::balanceMatrix(WhiteBalance{temperature, tint}, workingToXYZ);
    // The luminance of white, (1, 1, 1), after balancing. If it is 1.25, dividing each element by
    // 1.25 brings white back to 1, so temperature and tint shift a neutral's colour but not its
    // brightness. It must not be zero.
    const double luminance = dot(lumaWeights, balance * Vec3{1.0, 1.0, 1.0});
    Mat3 scaled = balance;
    for (auto& row : scaled.m)
        for (double& element : row)
            element /= luminance;
    return scaled;
}

} // namespace MirandelCatalog
