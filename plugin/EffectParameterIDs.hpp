#pragma once
// The effects' parameter ids: the same number means the same thing in every effect that has it.

#include <cstddef>
#include <cstdint>

namespace EffectParameterIDs {

inline constexpr uint32_t kExposure = 1;
inline constexpr uint32_t kSoften = 3;
inline constexpr uint32_t kButton = 6;
inline constexpr uint32_t kInputGamma = 20;
inline constexpr uint32_t kInputColorSpace = 21;
inline constexpr uint32_t kOutputGamma = 22;
inline constexpr uint32_t kTemperature = 23;
inline constexpr uint32_t kTint = 24;
inline constexpr uint32_t kContrast = 25;
inline constexpr uint32_t kSaturation = 26;
inline constexpr uint32_t kGrade = 40;
inline constexpr uint32_t kLink = 41;
inline constexpr uint32_t kTimeline = 42;
inline constexpr uint32_t kHeader = 43;
inline constexpr uint32_t kVersion = 44;

// Point of wheel i, and its exposure slider.
constexpr uint32_t MirandelWheelID(size_t wheel) { return 10 + uint32_t(wheel); }
constexpr uint32_t MirandelWheelExposureID(size_t wheel) { return 30 + uint32_t(wheel); }

// Flag combinations the effects use.
inline constexpr uint32_t kNotAnimatableFlag = 1;
inline constexpr uint32_t kHiddenFixed = 3;  // hidden, not animatable
inline constexpr uint32_t kHidden = 2;       // hidden only
inline constexpr uint32_t kCustomRow = 2113; // not animatable, custom view, full width

inline constexpr const char* kButtonSelector = "openMirandelEditor";

} // namespace EffectParameterIDs
