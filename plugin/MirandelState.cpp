/*
 * Packs settings into the byte block that travels with each frame: a fixed uniform block followed
 * by the samples of the input's transfer curve. The settings are resolved into matrices and flags,
 * while the curve comes from a cache shared by the process. A state for a grade is an ordinary
 * default state with its mode word overwritten. Reading goes the other way and copies only the
 * uniform block back out.
 */
#include "plugin/MirandelState.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/model/Mat3.hpp"
#include "plugin/MirandelCatalog.hpp"
#include "plugin/MirandelMatrices.hpp"
#include "plugin/MirandelProfiles.hpp"

namespace MirandelCatalog {

namespace {

static_assert(std::endian::native == std::endian::little, "the state is written in the machine's byte order");
// The block is copied byte for byte, so a moved field would change what a reader finds; these
// checks stop the build instead. The three matrices take 12 floats, or 48 bytes, each, which puts
// what follows them at 48, 96 and 144.
static_assert(offsetof(MirandelUniforms, workingToRec709) == 48);
static_assert(offsetof(MirandelUniforms, balance) == 96);
static_assert(offsetof(MirandelUniforms, lumaWeights) == 144);
static_assert(offsetof(MirandelUniforms, exposure) == 160);
static_assert(offsetof(MirandelUniforms, mode) == 164);
static_assert(offsetof(MirandelUniforms, soften) == 168);
static_assert(offsetof(MirandelUniforms, outputGamma) == 172);
static_assert(offsetof(MirandelUniforms, wheels) == 176);
static_assert(offsetof(MirandelUniforms, wheelExposure) == 208);
static_assert(offsetof(MirandelUniforms, contrast) == 224);
static_assert(offsetof(MirandelUniforms, saturation) == 228);
static_assert(offsetof(MirandelUniforms, adjusted) == 232);

constexpr uint32_t kLastOutputGamma = 2;
constexpr uint32_t kHostOutputGamma = 1; // "Gamma 2.2", the host's own encoding

// Pads each column of three to four floats. Column 1, row 2 moves from index 5 in the packed
// matrix to index 6 here, and index 7 is its zero padding.
void writeMatrix(float (&columns)[12], const Mat3& matrix)
{
    const FloatMatrix3 floats = FloatMatrix(matrix);
    for (size_t column = 0; column < 3; ++column) {
        for (size_t row = 0; row < 3; ++row)
            columns[4 * column + row] = floats[3 * column + row];
        columns[4 * column + 3] = 0.0f;
    }
}

// Contrast and saturation are neutral at 1, the others at 0. The overall exposure is not counted,
// so it alone leaves the adjusted flag at 0.
bool anyCorrection(const MirandelSettings& s)
{
    const auto nonZero = [](float v) { return v != 0.0f; };
    return s.temperature != 0.0f || s.tint != 0.0f || s.contrast != 1.0f || s.saturation != 1.0f ||
        std::any_of(s.wheels.begin(), s.wheels.end(), nonZero) ||
        std::any_of(s.wheelExposure.begin(), s.wheelExposure.end(), nonZero);
}

MirandelUniforms uniforms(const MirandelSettings& s, const Mat3& inputGamut)
{
    MirandelUniforms u{};
    const Mat3 working = MatrixFromPrimaries(DaVinciPrimaries);
    const Mat3 rec709 = MatrixFromPrimaries(Rec709Primaries);
    // Products apply from right to left: the input goes to XYZ by its own matrix, then to the
    // working space by the inverse of the working matrix.
    writeMatrix(u.inputToWorking, working.inverse() * inputGamut);
    writeMatrix(u.workingToRec709, rec709.inverse() * working);
    // The second row of an RGB to XYZ matrix gives Y, so it holds the luminance weights of the
    // working primaries.
    const Vec3 luma = working.row(1);
    const bool balanced = s.temperature != 0.0f || s.tint != 0.0f;
    writeMatrix(u.balance, balanced ? BalanceMatrix(working, luma, s.temperature, s.tint) : Mat3::identity());
    u.lumaWeights[0] = float(luma.x);
    u.lumaWeights[1] = float(luma.y);
    u.lumaWeights[2] = float(luma.z);

    const bool host = s.hostInput != 0;
    u.exposure = s.exposure;
    u.mode = host ? kMirandelModeHostInput : kMirandelModeParameters;
    // Host input switches softening off and fixes the output gamma, whatever the settings say.
    // Otherwise the gamma is limited to the last one, so 7 becomes 2.
    u.soften = !host && s.soften != 0 ? 1 : 0;
    u.outputGamma = host ? kHostOutputGamma : std::min(s.outputGamma, kLastOutputGamma);
    std::copy(s.wheels.begin(), s.wheels.end(), u.wheels);
    std::copy(s.wheelExposure.begin(), s.wheelExposure.end(), u.wheelExposure);
    u.contrast = s.contrast;
    u.saturation = s.saturation;
    u.adjusted = anyCorrection(s) ? 1 : 0;
    return u;
}

} // namespace

// Returns a copy, which stays valid after the lock is released. A curve that could not be filled
// is not stored, so a later call tries again.
std::optional<CurveBytes> MirandelCurveCache::curve(size_t transfer, const CameraProfiles* profiles)
{
    // Held while filling, so each curve is computed once however many threads ask.
    const std::lock_guard lock(m_mutex);
    if (const auto it = m_curves.find(transfer); it != m_curves.end())
        return it->second;
    CurveBytes curve{};
    if (!FillCurve(transfer, curve, profiles))
        return std::nullopt;
    m_curves.emplace(transfer, curve);
    return curve;
}

size_t MirandelCurveCache::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_curves.size();
}

MirandelCurveCache& MirandelCurveCache::shared()
{
    static MirandelCurveCache cache;
    return cache;
}

MirandelSettings MirandelDefaultSettings()
{
    MirandelSettings settings;
    settings.transfer = MirandelHostTransfer();
    settings.gamut = MirandelHostGamut();
    settings.hostInput = 1;
    settings.soften = 1;
    settings.contrast = 1.0f;
    settings.saturation = 1.0f;
    return settings;
}

std::optional<MirandelState> MirandelMakeState(const MirandelSettings& settings)
{
    return MirandelMakeState(settings, MirandelCurveCache::shared(), Profiles());
}

std::optional<MirandelState> MirandelMakeState(const MirandelSettings& settings, MirandelCurveCache& cache,
                                               const CameraProfiles* profiles)
{
    // The range is checked before the index is narrowed and used. An unknown transfer or gamut
    // gives no state instead of a substitute.
    const std::optional<CurveBytes> curve =
        settings.transfer < kTransferCount ? cache.curve(size_t(settings.transfer), profiles) : std::nullopt;
    Mat3 inputGamut;
    if (!curve || settings.gamut >= kGamutCount || !GamutMatrix(size_t(settings.gamut), inputGamut, profiles))
        return std::nullopt;

    MirandelState state(kStateBytes, std::byte{0});
    const MirandelUniforms block = uniforms(settings, inputGamut);
    std::memcpy(state.data(), &block, kUniformBytes);
    std::memcpy(state.data() + kUniformBytes, curve->data(), kCurveBytes);
    return state;
}

std::optional<MirandelState> MirandelMakeLUTState(int64_t mode)
{
    // Only the two grade modes are accepted; the modes for controls and host input come from
    // uniforms.
    if (mode != kMirandelModeLUTSamples && mode != kMirandelModeGPUProgram)
        return std::nullopt;
    MirandelSettings settings = MirandelDefaultSettings();
    // Cleared so that uniforms does not take its host branch, which would force softening off and
    // fix the output gamma.
    settings.hostInput = 0;
    std::optional<MirandelState> state = MirandelMakeState(settings);
    if (!state)
        return std::nullopt;
    // Patched in afterwards, because uniforms itself can only write the host or the parameter
    // mode.
    const uint32_t word = uint32_t(mode);
    std::memcpy(state->data() + offsetof(MirandelUniforms, mode), &word, sizeof word);
    return state;
}

std::optional<MirandelUniforms> MirandelReadUniforms(std::span<const std::byte> state)
{
    // Only the leading block is required, so a state with its curve and a tail is accepted as
    // well. Copying it out also avoids any demand on the alignment of the host's bytes.
    if (state.size() < kUniformBytes)
        return std::nullopt;
    MirandelUniforms block;
    std::memcpy(&block, state.data(), kUniformBytes);
    return block;
}

} // namespace MirandelCatalog
