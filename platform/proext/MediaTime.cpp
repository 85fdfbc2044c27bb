/*
 * Does arithmetic on rational times without going through floating point. Sums and differences
 * pass through combine, which brings both sides to a common timescale in 128 bits and narrows the
 * result at the end. A time that is not valid, or a result that does not fit, comes out as the
 * default MediaTime instead of an error.
 */
#include "platform/proext/MediaTime.hpp"

#include <cmath>
#include <limits>
#include <numeric>

namespace platform::proext {
namespace {

__extension__ typedef __int128 Wide; // products of a 64-bit value and a 32-bit timescale

constexpr MediaTime kInvalid{};

bool fitsValue(Wide value)
{
    return value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max();
}

// value / from expressed in units of `to`, rounded half away from zero.
Wide rescale(Wide value, std::int32_t from, std::int32_t to)
{
    // Division truncates towards zero and the remainder takes the sign of scaled, so its magnitude
    // decides the rounding. One unit at 24 taken to 1000 is 1000 / 24 = 41, remainder 16; 32 >= 24
    // gives 42.
    const Wide scaled = value * to;
    const Wide quotient = scaled / from;
    const Wide remainder = scaled % from;
    if (2 * (remainder < 0 ? -remainder : remainder) >= from)
        return quotient + (scaled < 0 ? -1 : 1);
    return quotient;
}

std::int32_t commonTimescale(std::int32_t a, std::int32_t b)
{
    // Two 31-bit factors cannot overflow 64 bits. Timescales 24 and 25 give 600, so 1/24 + 1/25 is
    // exactly 49/600.
    const std::int64_t lcm = std::lcm<std::int64_t>(a, b);
    if (lcm <= std::numeric_limits<std::int32_t>::max())
        return std::int32_t(lcm);
    return std::max(a, b);
}

MediaTime combine(const MediaTime& a, const MediaTime& b, int sign)
{
    if (!a.valid() || !b.valid())
        return kInvalid;
    const std::int32_t timescale = commonTimescale(a.timescale, b.timescale);
    const Wide value = rescale(a.value, a.timescale, timescale) + sign * rescale(b.value, b.timescale, timescale);
    // The range is checked after the sum, so large terms that cancel still give a valid time.
    if (!fitsValue(value))
        return kInvalid;
    return MediaTime{std::int64_t(value), timescale};
}

} // namespace

double MediaTime::seconds() const
{
    if (!valid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(value) / double(timescale);
}

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t timescale)
{
    if (!std::isfinite(seconds) || timescale <= 0)
        return kInvalid;
    const double units = std::round(seconds * double(timescale));
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // Also rejects a product that overflowed to infinity.
    if (!(units > -limit && units < limit))
        return kInvalid;
    return MediaTime{std::int64_t(units), timescale};
}

MediaTime operator+(const MediaTime& a, const MediaTime& b) { return combine(a, b, 1); }

MediaTime operator-(const MediaTime& a, const MediaTime& b) { return combine(a, b, -1); }

int compare(const MediaTime& a, const MediaTime& b)
{
    // Cross-multiplying avoids division: 1/25 and 2/50 both give 50. The order holds only for
    // positive timescales.
    const Wide left = Wide(a.value) * b.timescale;
    const Wide right = Wide(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

// Validity comes first because two default times would compare as equal.
bool sameTime(const MediaTime& a, const MediaTime& b) { return a.valid() && b.valid() && compare(a, b) == 0; }

} // namespace platform::proext
