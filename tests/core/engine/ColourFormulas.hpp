/*
 * Computes RGB-to-XYZ matrices and camera, log and display curves in plain double arithmetic, so
 * that tests have expected values to compare with. One helper derives the matrices from
 * chromaticities when the program starts. The curve functions map a single value, and a template
 * applies such a function to the three channels of a colour.
 */
#pragma once
// Reference formulas written out again for the tests, independent of the engine's code paths.

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/model/Mat3.hpp"
#include "core/model/Vec3.hpp"

namespace reference {

struct XY {
    double x, y;
};

// RGB-to-XYZ from primaries, white D65 (x 0.3127, y 0.329).
inline Mat3 npm(XY r, XY g, XY b)
{
    const auto col = [](XY p) { return Vec3{p.x / p.y, 1.0, (1 - p.x - p.y) / p.y}; };
    const Mat3 p = Mat3::columns(col(r), col(g), col(b));
    const Vec3 white = col({0.3127, 0.329});
    // Solves p * s = white, so that RGB (1, 1, 1) lands on white with Y = 1; white here is about
    // (0.9505, 1, 1.0891).
    const Vec3 s = p.inverse() * white;
    return p * Mat3::diagonal(s);
}

inline const Mat3 rec709 = npm({0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06});
inline const Mat3 rec2020 = npm({0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046});
inline const Mat3 davinci = npm({0.8, 0.313}, {0.1682, 0.9877}, {0.079, -0.1155});
inline const Mat3 sgamut3cine = npm({0.766, 0.275}, {0.225, 0.8}, {0.089, -0.087});
inline const Mat3 appleWide = npm({0.725, 0.301}, {0.221, 0.814}, {0.068, -0.076});

inline double slog3(double v)
{
    // Both branches work on 10-bit code values: code 420 gives 10^0 * 0.19 - 0.01 = 0.18, and code
    // 95 gives 0.
    const double a = v * 1023;
    return v >= 0.16736099187966763 ? std::pow(10, (a - 420) / 261.5) * 0.19 - 0.01
                                    : (a - 95) * 0.01125 / 76.21029469289999;
}
inline double logC3(double v)
{
    return v > 0.149657834105 ? (std::pow(10, (v - 0.385537) / 0.24719) - 0.052272) / 5.555556
                              : (v - 0.092809) / 5.367655;
}
inline double vlog(double v)
{
    return v < 0.181 ? (v - 0.125) / 5.6 : std::pow(10, (v - 0.598206) / 0.241514) - 0.00873;
}
inline double appleLog(double v)
{
    if (v >= 0.20855531595464202)
        return std::exp2((v - 0.69336945) / 0.08550479) - 0.00964052;
    return v >= 0 ? std::sqrt(v / 47.28711236) - 0.05641088 : -0.05641088;
}
inline double gamma24(double x) { return std::copysign(std::pow(std::fabs(x), 1 / 2.4), x); }
inline double srgb(double x) { return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055; }
inline double encodeDI(double x) { return x > 0.00262409 ? (std::log2(x + 0.0075) + 7) * 0.07329248 : 10.44426855 * x; }
inline double decodeDI(double v) { return v > 0.02740668 ? std::exp2(v / 0.07329248 - 7) - 0.0075 : v / 10.44426855; }
// NaN fails the comparison and comes out as 0.
inline double clamp01(double x) { return x >= 0 ? std::min(x, 1.0) : 0.0; }
inline double smoothstep(double t) { return t * t * (3 - 2 * t); }

template<typename F> RGB each(const RGB& c, F f) { return {f(c.x), f(c.y), f(c.z)}; }

inline double luma(const RGB& c) { return 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z; }

} // namespace reference
