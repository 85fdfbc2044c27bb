#pragma once
// The numbers behind the advanced white-balance panel: the fields show the channel gains times the
// intensity, and a typed gain is stored divided by it.

#include <array>
#include <string>

#include "core/model/AdvancedWhiteBalance.hpp"
#include "core/model/Wheel.hpp"

namespace balance_maths {

// Below this intensity typed gains are divided by it instead, so that a zero intensity stores finite gains.
constexpr double kLeastIntensity = 0.05;

// The number field `tag` shows: 0 the master, 1...3 red, green and blue times the intensity.
double displayed(const AdvancedWhiteBalance& value, int tag);
// "%.2f" whatever the process locale, with magnitudes below 0.005 as a positive zero.
std::string fieldText(double v);
// The balance after typing `text` into field `tag` ("," or "." as the decimal mark; text that is
// not a number counts as 0).
AdvancedWhiteBalance committed(AdvancedWhiteBalance value, int tag, std::string text);
// The wheel's ball, on the rim when the balance lies beyond it.
Wheel ball(const AdvancedWhiteBalance& value);
// The slider's value to two decimals, halves away from zero.
double roundedIntensity(double v);
// Mid gray through the balance, as sRGB components 0...1.
std::array<double, 3> editedGray(const AdvancedWhiteBalance& value);

} // namespace balance_maths
