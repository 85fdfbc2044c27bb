#pragma once
// The plug-in state the host carries from the state call to the renders of one frame: a 240-byte
// uniform block, the 4,097-sample decoding curve of the input, and an optional property-list tail.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "plugin/MirandelCurves.hpp"

struct CameraProfiles;

namespace MirandelCatalog {

// Where the picture's transform comes from (the uniform block's mode word). 3 is never made.
enum MirandelMode : uint32_t {
    kMirandelModeParameters = 0, // the filter's own controls
    kMirandelModeHostInput = 1,  // the same, on the host's already converted picture
    kMirandelModeLUTSamples = 2, // a grade's sampled cube
    kMirandelModeGPUProgram = 4, // a grade's op-list program
};

struct MirandelSettings {
    uint64_t transfer = 0;
    uint64_t gamut = 0;
    uint32_t outputGamma = 0; // 0 Gamma 2.4, 1 Gamma 2.2, 2 sRGB
    uint32_t hostInput = 0;
    uint32_t soften = 0;
    float exposure = 0.0f; // EV
    float temperature = 0.0f;
    float tint = 0.0f;
    float contrast = 0.0f;
    float saturation = 0.0f;
    std::array<float, 8> wheels{};        // (x, y) of Shadows, Midtones, Highlights, Offset in -1...1
    std::array<float, 4> wheelExposure{}; // EV of each wheel

    friend bool operator==(const MirandelSettings&, const MirandelSettings&) = default;
};

// The fragment shader's uniform block, little-endian. Matrices are three columns of four floats,
// the fourth unused.
struct MirandelUniforms {
    float inputToWorking[12];
    float workingToRec709[12];
    float balance[12];
    float lumaWeights[4];
    float exposure;
    uint32_t mode;
    uint32_t soften;
    uint32_t outputGamma;
    float wheels[8];
    float wheelExposure[4];
    float contrast;
    float saturation;
    uint32_t adjusted;
    uint32_t unused;
};

inline constexpr size_t kUniformBytes = 240;
inline constexpr size_t kStateBytes = kUniformBytes + kCurveBytes; // 16,628
static_assert(sizeof(MirandelUniforms) == kUniformBytes);

using MirandelState = std::vector<std::byte>;
using CurveBytes = std::array<float, kCurveSamples>;

// The decoding curve of each transfer, filled once and kept; a curve that cannot be filled is not
// kept, so a later call tries again.
class MirandelCurveCache {
public:
    // The curve of the transfer from the given profiles, or nothing.
    std::optional<CurveBytes> curve(size_t transfer, const CameraProfiles* profiles);
    size_t size() const;

    // The process's cache.
    static MirandelCurveCache& shared();

private:
    mutable std::mutex m_mutex;
    std::map<size_t, CurveBytes> m_curves;
};

MirandelSettings MirandelDefaultSettings();

// A state of exactly kStateBytes, or nothing when the transfer's curve or the gamut's matrix is
// missing. The first form uses the shared cache and profiles.
std::optional<MirandelState> MirandelMakeState(const MirandelSettings& settings);
std::optional<MirandelState> MirandelMakeState(const MirandelSettings& settings, MirandelCurveCache& cache,
                                               const CameraProfiles* profiles);

// The state of a grade's description of the given mode (2 sampled cube, 4 program): the defaults
// on a non-host input with the mode word overwritten. Nothing for any other mode.
std::optional<MirandelState> MirandelMakeLUTState(int64_t mode);

// The uniform block of a state; nothing when the state is shorter than it.
std::optional<MirandelUniforms> MirandelReadUniforms(std::span<const std::byte> state);

} // namespace MirandelCatalog
