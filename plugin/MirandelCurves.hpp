#pragma once
// The decoding curves of the catalogue's transfers, 4,097 samples at code values i / 4096: closed
// forms where the transfer has one, else the sampled curve of the camera-profile resource.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CameraProfiles;

namespace MirandelCatalog {

inline constexpr size_t kCurveSamples = 4097;
inline constexpr size_t kCurveBytes = kCurveSamples * sizeof(float); // 16,388

using Curve = std::span<float, kCurveSamples>;

// Code value to linear light by the closed form of the named transfer ("Mirandel Intermediate"
// counts as the intermediate curve). False, writing nothing, for a name without one.
bool DecodeAnalytic(std::string_view name, double code, double& linear);

// Fills the curve of the transfer index. False, leaving the curve untouched, for an index beyond
// the list, or a sampled transfer whose profile curve is missing or not of exactly 4,097 numbers;
// problem (when given) then says why. The first form reads the plug-in's shared profiles.
bool FillCurve(size_t transfer, Curve curve);
bool FillCurve(size_t transfer, Curve curve, const CameraProfiles* profiles, std::string* problem = nullptr);

// The curves of all the transfer indices, table k at byte kCurveBytes * k; an empty list gives one
// zero-filled table. Nothing when any curve cannot be filled.
std::optional<std::vector<std::byte>> MirandelCurveTables(std::span<const int> transfers);
std::optional<std::vector<std::byte>> MirandelCurveTables(std::span<const int> transfers,
                                                          const CameraProfiles* profiles);

} // namespace MirandelCatalog
