/*
 * Converts between the stored primaries and what the controls show: a ball position, a master
 * value, or a fraction along a range. values() reads one wheel into a common form and stored()
 * writes it back; movedBall() and movedMaster() go through both. No state is kept, and each edit
 * returns a changed copy.
 */
#include "app/controls/PrimariesMaths.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/NumberText.hpp"

namespace primaries_maths {

namespace {

constexpr double kSqrt3 = 1.7320508;
constexpr double kSin60 = 0.8660254;
constexpr double kWheelReach = 0.25;
constexpr double kOffsetNeutral = 25;

// at() throws if a stored vector has fewer than three entries.
std::array<double, 3> three(const std::vector<double>& v) { return {v.at(0), v.at(1), v.at(2)}; }
std::vector<double> vec(const std::array<double, 3>& v) { return {v[0], v[1], v[2]}; }
double mean(const std::array<double, 3>& v) { return (v[0] + v[1] + v[2]) / 3; }

// Zero is stored as no value, so an untouched setting and one moved back to zero are the same.
// With a limit of 100, 150 becomes 100.
std::optional<double> noneAtZero(double v, double limit)
{
    const double c = std::clamp(v, -limit, limit);
    return c == 0 ? std::nullopt : std::optional<double>(c);
}

// Maps -limit..limit to 0..1, with a missing value in the middle: -50 at a limit of 100 gives 50 /
// 200 = 0.25.
double centred(const std::optional<double>& v, double limit) { return v ? (*v + limit) / (2 * limit) : 0.5; }

} // namespace

const char* title(Kind kind)
{
    switch (kind) {
    case Kind::lift: return "Lift";
    case Kind::gamma: return "Gamma";
    case Kind::gain: return "Gain";
    case Kind::offset: return "Offset";
    case Kind::shadow: return "Shadow";
    case Kind::midtone: return "Midtone";
    case Kind::highlight: break;
    }
    return "Highlight";
}

// Lift, gamma and gain carry a separate master as their fourth entry. The other kinds have none,
// and that empty first member is what later selects the mean of the channels instead.
WheelValues values(const ResolvePrimaries& p, Kind kind)
{
    switch (kind) {
    case Kind::lift: return {p.lift.at(3), three(p.lift), 0, kWheelReach};
    case Kind::gamma: return {p.gamma.at(3), three(p.gamma), 0, kWheelReach};
    case Kind::gain: return {p.gain.at(3), three(p.gain), 1, kWheelReach};
    case Kind::offset: return {std::nullopt, three(p.offset), kOffsetNeutral, kOffsetNeutral};
    case Kind::shadow: return {std::nullopt, three(p.shadow), 0, kWheelReach};
    case Kind::midtone: return {std::nullopt, three(p.midtone), 0, kWheelReach};
    case Kind::highlight: break;
    }
    return {std::nullopt, three(p.highlight), 0, kWheelReach};
}

// `y` matters only for the kinds with a fourth entry, where a missing one becomes neutral: 1 for
// gain, 0 for lift and gamma. The others ignore it.
ResolvePrimaries stored(ResolvePrimaries p, Kind kind, std::optional<double> y, const std::array<double, 3>& rgb)
{
    const auto withMaster = [&](double neutral) {
        std::vector<double> v = vec(rgb);
        v.push_back(y.value_or(neutral));
        return v;
    };
    switch (kind) {
    case Kind::lift: p.lift = withMaster(0); break;
    case Kind::gamma: p.gamma = withMaster(0); break;
    case Kind::gain: p.gain = withMaster(1); break;
    case Kind::offset: p.offset = vec(rgb); break;
    case Kind::shadow: p.shadow = vec(rgb); break;
    case Kind::midtone: p.midtone = vec(rgb); break;
    case Kind::highlight: p.highlight = vec(rgb); break;
    }
    return p;
}

double q(double v) { return std::round(v * 1000) / 1000; }

// Red's distance from the mean gives x, and the green-blue difference gives y, so equal channels
// sit in the centre. With a reach of 0.25, {0.1, -0.05, -0.05} has mean 0 and gives x = 0.4, y =
// 0.
Wheel ball(const WheelValues& v)
{
    const double m = mean(v.rgb);
    const double dR = v.rgb[0] - m;
    const double dG = v.rgb[1] - m;
    const double dB = v.rgb[2] - m;
    return {dR / v.reach, (dG - dB) / (v.reach * kSqrt3), 0};
}

ResolvePrimaries movedBall(const ResolvePrimaries& p, Kind kind, const Wheel& wheel)
{
    const WheelValues v = values(p, kind);
    // A default wheel is a full reset: channels and master return to neutral, where the general
    // path below would keep the current mean and master.
    if (wheel == Wheel()) {
        std::optional<double> y;
        if (kind == Kind::gain)
            y = 1.0;
        else if (kind == Kind::lift || kind == Kind::gamma)
            y = 0.0;
        return stored(p, kind, y, {v.base, v.base, v.base});
    }
    // The inverse of ball(). The three weights of x and of y sum to zero, so the mean survives
    // apart from rounding: x = 0.4, y = 0 around mean 0 gives back {0.1, -0.05, -0.05}.
    const double m = mean(v.rgb);
    return stored(p, kind, v.y,
                  {q(wheel.x * v.reach + m), q((-0.5 * wheel.x + kSin60 * wheel.y) * v.reach + m),
                   q((-0.5 * wheel.x - kSin60 * wheel.y) * v.reach + m)});
}

// Each range has the kind's neutral value at its middle: 1 for gain, 25 for offset, 0 for the
// rest.
Range masterRange(Kind kind)
{
    if (kind == Kind::gain)
        return {0, 2};
    if (kind == Kind::offset)
        return {-25, 75};
    return {-0.5, 0.5};
}

double masterValue(const WheelValues& v) { return v.y ? *v.y : mean(v.rgb); }

// With a separate master the channels stay as they are. Otherwise all three shift by the same
// amount, which keeps the colour balance: offset {20, 25, 30} moved to 30 has mean 25 and becomes
// {25, 30, 35}.
ResolvePrimaries movedMaster(const ResolvePrimaries& p, Kind kind, double s)
{
    const WheelValues v = values(p, kind);
    if (v.y)
        return stored(p, kind, q(s), v.rgb);
    const double m = mean(v.rgb);
    return stored(p, kind, std::nullopt, {q(s - m + v.rgb[0]), q(s - m + v.rgb[1]), q(s - m + v.rgb[2])});
}

std::optional<double> parseNumber(std::string text) { return platform::ui::parseNumber(text); }

std::string fieldText(double v, int decimals) { return platform::ui::formatFixed(v, decimals); }

ResolvePrimaries withTop(ResolvePrimaries p, std::string_view name, double v)
{
    // Low and high range limit each other to stay 0.01 apart: with high at 0.55, a low of 0.7
    // becomes 0.54. Nested min and max stay defined even if the two bounds cross, which std::clamp
    // does not allow.
    if (name == "Contrast")
        p.contrast = std::min(std::max(v, 0.0), 2.0);
    else if (name == "Mid/Detail")
        p.midDetail = noneAtZero(v, 100);
    else if (name == "Pivot")
        p.pivot = std::clamp(v, 0.01, 0.99);
    else if (name == "Temp")
        p.temperature = noneAtZero(v, 4000);
    else if (name == "Tint")
        p.tint = noneAtZero(v, 100);
    else if (name == "Low Range")
        p.lowRange = std::min(std::max(v, 0.01), p.highRange - 0.01);
    else if (name == "High Range")
        p.highRange = std::min(std::max(v, p.lowRange + 0.01), 0.99);
    else if (name == "Shadows")
        p.shadows = noneAtZero(v, 100);
    else if (name == "Highlights")
        p.highlights = noneAtZero(v, 100);
    else // "Saturation", and any other name
        p.saturation = std::min(std::max(v, 0.0), 100.0);
    return p;
}

// Uses the same ranges as withTop(), so the two must change together: contrast runs 0 to 2, so 1
// gives 0.5. Pivot and the two range limits are fractions already.
double topFraction(const ResolvePrimaries& p, std::string_view name)
{
    if (name == "Contrast")
        return p.contrast * 0.5;
    if (name == "Mid/Detail")
        return centred(p.midDetail, 100);
    if (name == "Pivot")
        return p.pivot;
    if (name == "Temp")
        return centred(p.temperature, 4000);
    if (name == "Tint")
        return centred(p.tint, 100);
    if (name == "Low Range")
        return p.lowRange;
    if (name == "High Range")
        return p.highRange;
    if (name == "Shadows")
        return centred(p.shadows, 100);
    if (name == "Highlights")
        return centred(p.highlights, 100);
    // Unknown names land on saturation here as they do in withTop().
    return p.saturation / 100;
}

} // namespace primaries_maths
