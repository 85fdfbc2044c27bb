#pragma once
// Small float helpers shared by the spatial corrections.

#include "core/engine/Picture.hpp"

namespace ColorEngine {

// Every radius of the spatial corrections is given for a picture this wide.
inline constexpr double kReferenceWidth = 1920.0;

inline constexpr float kLumaR = 0.2126f;
inline constexpr float kLumaG = 0.7152f;
inline constexpr float kLumaB = 0.0722f;

inline float floatLuma(const FloatRGB& c) { return kLumaR * c[0] + kLumaG * c[1] + kLumaB * c[2]; }
inline float floatLuma(const float* rgba) { return kLumaR * rgba[0] + kLumaG * rgba[1] + kLumaB * rgba[2]; }

// A count carried as a float parameter, NaN as the lower bound.
inline int clampedCount(float v, int lower, int upper)
{
    if (!(v >= float(lower)))
        return lower;
    return v >= float(upper) ? upper : int(v);
}

inline FloatRGB minus(const FloatRGB& a, const FloatRGB& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

} // namespace ColorEngine
