#pragma once
// Constants and small functions shared by the scope traces, the curve histogram and their images.

#include <cmath>

namespace preview::scope_maths {

inline constexpr double lumaRed = 0.2126;
inline constexpr double lumaGreen = 0.7152;
inline constexpr double lumaBlue = 0.0722;
inline constexpr double cbDivisor = 1.8556;
inline constexpr double crDivisor = 1.5748;

inline double luma(double r, double g, double b) { return lumaRed * r + lumaGreen * g + lumaBlue * b; }
inline double clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }
// Nearest integer, halves away from zero.
inline int roundHalfAway(double x) { return int(std::lround(x)); }

// The opacity of a trace density at a waveform brightness.
double traceOpacity(double density, double brightness);

} // namespace preview::scope_maths
