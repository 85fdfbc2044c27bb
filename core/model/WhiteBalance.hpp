#pragma once
// Temperature and tint around D65 (tool "Balanço de branco"), and the maths that turns them
// into a matrix through the Bradford cone model.

#include "core/model/ColorEngineChromaticity.hpp"
#include "core/model/JsonCoding.hpp"
#include "core/model/Mat3.hpp"

struct WhiteBalance {
    // One unit is 100 mired; positive picks a warmer white (lower colour temperature).
    double temperature = 0.0;
    // One unit is 0.02 in CIE 1960 uv; positive is towards magenta.
    double tint = 0.0;

    // Both numbers finite (the project reader adds its own range check).
    bool valid() const;

    friend bool operator==(const WhiteBalance&, const WhiteBalance&) = default;
};

template<> struct json::Coding<WhiteBalance> {
    static Value encode(const WhiteBalance& b);
    static WhiteBalance decode(const Value& value);
};

namespace ColorEngine {

// The Planckian locus in CIE 1960 uv (Krystek's rational approximation), T in kelvin.
UV planckianUV(double kelvin);
// The white point that a balance selects; 0, 0 is D65.
Chromaticity balanceWhite(const WhiteBalance& balance);
// The matrix that applies the balance to linear RGB of the space with this RGB-to-XYZ matrix.
Mat3 balanceMatrix(const WhiteBalance& balance, const Mat3& rgbToXYZ);

// Bradford cone gains that carry the reference white (XYZ) to the target white.
Vec3 coneGains(const Vec3& targetXYZ, const Vec3& referenceXYZ);
// inverse(M) x inverse(B) x diag(gains) x B x M: cone gains applied to linear RGB of the space M.
Mat3 coneGainMatrix(const Vec3& gains, const Mat3& rgbToXYZ);

} // namespace ColorEngine
