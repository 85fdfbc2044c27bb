/*
 * Turns temperature and tint into a white point, then into a matrix for linear RGB. balanceWhite
 * moves along the Planckian locus for temperature and across it for tint; balanceMatrix compares
 * that white with D65 in Bradford cone space and wraps the gains in the conversions to and from
 * RGB.
 */
#include "core/model/WhiteBalance.hpp"

#include <algorithm>
#include <cmath>

#include "core/model/ColorEngineGamuts.hpp"

namespace {

// 153.75... mired is 6504 K, the locus temperature nearest D65.
constexpr double kZeroMired = 153.75153751537516;
// Caps the colour temperature at 50,000 K.
constexpr double kMinMired = 20.0;
constexpr double kMiredPerUnit = 100.0;
constexpr double kTintPerUnit = 0.02;
// Equals planckianUV(6504), so a zero balance cancels it and leaves D65, up to rounding.
constexpr ColorEngine::UV kLocusAt6504{0.2004740390198106, 0.31029562474071304};

ColorEngine::UV operator-(ColorEngine::UV a, ColorEngine::UV b) { return {a.u - b.u, a.v - b.v}; }
ColorEngine::UV operator+(ColorEngine::UV a, ColorEngine::UV b) { return {a.u + b.u, a.v + b.v}; }
ColorEngine::UV operator*(double s, ColorEngine::UV a) { return {s * a.u, s * a.v}; }

} // namespace

bool WhiteBalance::valid() const { return std::isfinite(temperature) && std::isfinite(tint); }

json::Value json::Coding<WhiteBalance>::encode(const WhiteBalance& b)
{
    return ObjectWriter().required("temperature", b.temperature).required("tint", b.tint).take();
}

WhiteBalance json::Coding<WhiteBalance>::decode(const Value& value)
{
    const ObjectReader reader(value);
    WhiteBalance b;
    b.temperature = reader.required<double>("temperature");
    b.tint = reader.required<double>("tint");
    return b;
}

namespace ColorEngine {

UV planckianUV(double t)
{
    const double t2 = t * t;
    return {(0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t2) / (1.0 + 8.42420235e-4 * t + 7.08145163e-7 * t2),
            (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t2) / (1.0 - 2.89741816e-5 * t + 1.61456053e-7 * t2)};
}

Chromaticity balanceWhite(const WhiteBalance& balance)
{
    // Temperature 1 gives 253.75 mired, about 3941 K. The floor also keeps the divisor positive:
    // -2 would give -46.25 and is raised to 20.
    const double kelvin = 1e6 / std::max(kMiredPerUnit * balance.temperature + kZeroMired, kMinMired);
    // The locus direction comes from the difference between points 1% either side of the
    // temperature.
    const UV along = planckianUV(1.01 * kelvin) - planckianUV(0.99 * kelvin);
    const double length = std::hypot(along.u, along.v);
    const UV w{along.u / length, along.v / length};
    // The normal points to the green side of the locus.
    const UV normal = w.u < 0 ? UV{w.v, -w.u} : UV{-w.v, w.u};
    const UV shift = uv(d65) - kLocusAt6504;
    // Subtracted because the normal points to green while positive tint means magenta.
    return xy(planckianUV(kelvin) + shift - (kTintPerUnit * balance.tint) * normal);
}

Mat3 balanceMatrix(const WhiteBalance& balance, const Mat3& rgbToXYZ)
{
    return coneGainMatrix(coneGains(xyz(balanceWhite(balance)), xyz(d65)), rgbToXYZ);
}

Vec3 coneGains(const Vec3& targetXYZ, const Vec3& referenceXYZ)
{
    return (bradford * targetXYZ) / (bradford * referenceXYZ);
}

Mat3 coneGainMatrix(const Vec3& gains, const Mat3& rgbToXYZ)
{
    // Read from right to left: RGB to XYZ, to cones, gains, then back.
    return rgbToXYZ.inverse() * bradford.inverse() * Mat3::diagonal(gains) * bradford * rgbToXYZ;
}

} // namespace ColorEngine
