#pragma once
// The numbers behind the primaries panel: what each wheel shows of a ResolvePrimaries and how a ball
// drag, a master slider and a typed parameter turn into a new one. The wheels' masters (Y) are the
// last element of lift, gamma and gain.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/ResolvePrimaries.hpp"
#include "core/model/Wheel.hpp"

namespace primaries_maths {

enum class Kind { lift, gamma, gain, offset, shadow, midtone, highlight };

struct WheelValues {
    std::optional<double> y; // the master, for lift, gamma and gain
    std::array<double, 3> rgb{};
    double base = 0;  // the neutral channel value
    double reach = 0; // the channel change from the centre to the wheel's edge
};

struct Range {
    double lower = 0;
    double upper = 0;
};

const char* title(Kind kind);
WheelValues values(const ResolvePrimaries& primaries, Kind kind);
// The primaries with one wheel written back.
ResolvePrimaries stored(ResolvePrimaries primaries, Kind kind, std::optional<double> y,
                        const std::array<double, 3>& rgb);
// Rounds to thousandths, halves away from zero.
double q(double v);

Wheel ball(const WheelValues& v);
// A drag of the ball to `wheel`; the centre resets the wheel and its master.
ResolvePrimaries movedBall(const ResolvePrimaries& primaries, Kind kind, const Wheel& wheel);
Range masterRange(Kind kind);
double masterValue(const WheelValues& v);
ResolvePrimaries movedMaster(const ResolvePrimaries& primaries, Kind kind, double s);

// A typed number: "," as the decimal point; none unless finite. Any process locale reads the same.
std::optional<double> parseNumber(std::string text);
// A number as a field shows it, "." as the decimal point whatever the process locale.
std::string fieldText(double v, int decimals);
// A top parameter set to v as the panel stores it (clamped, 0 as none for the optional ones).
ResolvePrimaries withTop(ResolvePrimaries primaries, std::string_view name, double v);
// Where a top parameter's bar sits, 0...1.
double topFraction(const ResolvePrimaries& primaries, std::string_view name);

} // namespace primaries_maths
