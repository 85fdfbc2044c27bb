#pragma once
// Numbers as the interface shows and reads them, whatever the process locale: "." is the decimal
// mark, and a typed "," counts as one.

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

// Fixed-point text with `decimals` digits after the point (0...15), rounded half away from zero
// as "%.*f" does; "nan" and "inf" for non-finite values.
std::string formatFixed(double value, int decimals);

// The number in the text: optional spaces, an optional sign, digits with one "." or "," as the
// decimal mark, an optional exponent, optional spaces. None for anything else and for results that
// are not finite.
std::optional<double> parseNumber(std::string_view text);

} // namespace platform::ui
