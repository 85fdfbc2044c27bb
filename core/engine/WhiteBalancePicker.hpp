#pragma once
// The white-balance eyedropper: the settings of one balance tool that make a picked colour leave
// its flow neutral, found by a Newton iteration through the real grade.

#include <functional>
#include <string_view>

#include "core/model/AdvancedWhiteBalance.hpp"
#include "core/model/Grade.hpp"
#include "core/model/Vec3.hpp"

namespace WhiteBalancePicker {

struct Range {
    double lower = 0.0;
    double upper = 0.0;
};

struct Parameters {
    double x = 0.0;
    double y = 0.0;
};

struct Solution {
    double x = 0.0;
    double y = 0.0;
    bool neutral = false;
};

// The result of the two temperature-and-tint solvers.
struct TemperatureTint {
    double temperature = 0.0;
    double tint = 0.0;
    bool neutral = false;
};

// Writes the two parameter values into a flow's settings.
using Setter = std::function<void(Grade& settings, double x, double y)>;

// The red and blue log ratios to green, each channel floored at 0.0001; (0, 0) is neutral.
struct Error {
    double red = 0.0;
    double blue = 0.0;
    double length() const;
};
Error error(const RGB& output);

// Solves for the two parameters of `tool` in flow `flow` of `grade` so that `picked` (the
// source's colour) comes out of that flow neutral. The grade is not changed.
Solution solve(const Grade& grade, int flow, const RGB& picked, std::string_view tool, Parameters start,
               Parameters step, Range limitX, Range limitY, const Setter& set);

} // namespace WhiteBalancePicker

// The three balance tools' solvers.
namespace resolvePrimaries {
// Temperature and tint of the "Log Wheels" primaries.
WhiteBalancePicker::TemperatureTint balance(const Grade& grade, int flow, const RGB& picked);
} // namespace resolvePrimaries

namespace whiteBalance {
// Temperature and tint of the tool "Balanço de branco".
WhiteBalancePicker::TemperatureTint balance(const Grade& grade, int flow, const RGB& picked);
} // namespace whiteBalance

namespace advancedWhiteBalance {
struct Balance {
    AdvancedWhiteBalance value;
    bool neutral = false;
};
// The wheel position of the tool "Advanced White Balance"; master and intensity stay.
Balance balance(const Grade& grade, int flow, const RGB& picked);
} // namespace advancedWhiteBalance
