#pragma once
// A point or length of media time as a rational number of seconds, value / timescale, the form the
// editor host uses for every time it hands out or takes.

#include <cstdint>

namespace platform::proext {

struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0; // units per second; 0 marks a time that is not valid

    bool valid() const { return timescale > 0; }
    // The time in seconds; NaN for a time that is not valid.
    double seconds() const;

    // The time nearest to `seconds` at that timescale; not valid for a non-finite number, a
    // timescale <= 0 or a value outside 64 bits.
    static MediaTime fromSeconds(double seconds, std::int32_t timescale);

    // Same value and timescale: 1/25 and 2/50 are different representations of one time.
    friend bool operator==(const MediaTime&, const MediaTime&) = default;
};

// Sums and differences are exact at the least common multiple of the two timescales when that
// fits in 32 bits, else rounded at the larger timescale. Either side not valid, or a result outside
// 64 bits, gives a time that is not valid.
MediaTime operator+(const MediaTime& a, const MediaTime& b);
MediaTime operator-(const MediaTime& a, const MediaTime& b);

// Whether both are valid and name the same instant (1/25 and 2/50 do).
bool sameTime(const MediaTime& a, const MediaTime& b);
// -1, 0 or 1 as a is before, at or after b; both must be valid.
int compare(const MediaTime& a, const MediaTime& b);

} // namespace platform::proext
