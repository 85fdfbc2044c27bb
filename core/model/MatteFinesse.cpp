/*
 * Turns the stored percentages into normalised levels, and the blur radius into a pixel sigma and
 * tile border. The levels helper feeds both level and shaderParameters, so both work from the same
 * derived numbers. The blur itself is not applied here.
 */
#include "core/model/MatteFinesse.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/JsonFields.hpp"

namespace {

// The narrowest clip band and the smallest clean divisor.
constexpr double kMinimumBand = 0.001;
constexpr double kReferenceWidth = 1920.0;
constexpr double kSigmaPerRadius = 0.4;

struct Levels {
    double lo = 0.0;
    double hi = 1.0;
    double cb = 0.0;
    double cw = 0.0;
};

// Keeps hi at least 0.001 above lo, so level can divide by the band even when the clips meet or
// cross. The clean values are halved as well: 100 becomes 0.5.
Levels levels(const MatteFinesse& f)
{
    const double lo = f.blackClip / 100.0;
    return {lo, std::max(f.whiteClip / 100.0, lo + kMinimumBand), f.cleanBlack / 200.0, f.cleanWhite / 200.0};
}

} // namespace

// Exact comparison with the defaults; a NaN in any field counts as active.
bool MatteFinesse::isActive() const
{
    return !(blurRadius == 0.0 && cleanBlack == 0.0 && cleanWhite == 0.0 && blackClip == 0.0 && whiteClip == 100.0);
}

double MatteFinesse::level(double key) const
{
    const Levels l = levels(*this);
    const double t = std::clamp((key - l.lo) / (l.hi - l.lo), 0.0, 1.0);
    // With clips 10 and 90, cleanBlack 20 and key 0.5, t is 0.5 and the result is (0.5 - 0.1) /
    // 0.9, about 0.44. Both cleans at 100 would make the divisor 0, hence the minimum.
    return std::clamp((t - l.cb) / std::max(1.0 - l.cb - l.cw, kMinimumBand), 0.0, 1.0);
}

double MatteFinesse::sigma(int width) const { return blurRadius * kSigmaPerRadius * double(width) / kReferenceWidth; }

int MatteFinesse::margin(int width) const
{
    // Three sigmas plus one pixel: radius 10 at width 3840 has sigma 8 and margin 25. NaN fails
    // the comparison below and gives the largest int.
    const double pixels = std::ceil(3.0 * sigma(width)) + 1.0;
    // A radius no picture can use must not overflow the conversion.
    if (!(pixels < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    if (!(pixels > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    return int(pixels);
}

std::array<float, 4> MatteFinesse::shaderParameters() const
{
    const Levels l = levels(*this);
    return {float(l.lo), float(l.hi), float(l.cb), float(l.cw)};
}

namespace {

// The stored fields, in the order they are read.
constexpr auto kMatteFinesseFields = std::tuple{
    json::required("blurRadius", &MatteFinesse::blurRadius), json::required("cleanBlack", &MatteFinesse::cleanBlack),
    json::required("cleanWhite", &MatteFinesse::cleanWhite), json::required("blackClip", &MatteFinesse::blackClip),
    json::required("whiteClip", &MatteFinesse::whiteClip),
};

} // namespace

json::Value json::Coding<MatteFinesse>::encode(const MatteFinesse& f) { return encodeFields(f, kMatteFinesseFields); }

MatteFinesse json::Coding<MatteFinesse>::decode(const Value& value)
{
    return decodeFields<MatteFinesse>(value, kMatteFinesseFields);
}
