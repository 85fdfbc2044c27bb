/*
 * Converts between seconds as a double and rational times; what cannot be expressed becomes an
 * invalid time one way and NaN the other.
 */
#include "platform/fxplug/FxTypes.hpp"

#include <limits>

namespace platform::fxplug {

FxTime FxTime::fromSeconds(double seconds, int32_t timescale)
{
    // For example, 1.5 seconds on timescale 600 give value 900.
    const double scaled = seconds * double(timescale);
    if (!std::isfinite(scaled) || timescale <= 0 || std::fabs(scaled) > double(std::numeric_limits<int64_t>::max() / 2))
        return {};
    return make(int64_t(std::llround(scaled)), timescale);
}

double FxTime::seconds() const
{
    if (!isNumeric())
        return std::numeric_limits<double>::quiet_NaN();
    return double(value) / double(timescale);
}

} // namespace platform::fxplug
