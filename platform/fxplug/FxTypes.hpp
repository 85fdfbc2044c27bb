#pragma once
// The plain values that pass between a host and an effect: times, pixel rectangles, errors and the
// export marker of the entry points.

#include <cmath>
#include <cstdint>
#include <string>

// Entry points of a plug-in library stay visible when the library is built with hidden symbols.
#define FXPLUG_EXPORT __attribute__((visibility("default")))

namespace platform::fxplug {

// A rational time as media frameworks keep it: value / timescale seconds, or a special time.
struct FxTime {
    enum Flags : uint32_t { valid = 1, positiveInfinity = 4, negativeInfinity = 8, indefinite = 16 };

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;

    static constexpr FxTime make(int64_t value, int32_t timescale) { return {value, timescale, valid}; }
    // The nearest time on the given timescale; NaN and infinities give an invalid time.
    static FxTime fromSeconds(double seconds, int32_t timescale = 600);
    static constexpr FxTime zero() { return make(0, 1); }

    // Valid and neither infinite nor indefinite.
    constexpr bool isNumeric() const
    {
        return (flags & valid) && !(flags & (positiveInfinity | negativeInfinity | indefinite)) && timescale > 0;
    }
    // NaN for a time that is not numeric.
    double seconds() const;

    friend constexpr bool operator==(const FxTime&, const FxTime&) = default;
};

// A pixel rectangle; y grows upwards, right and top are exclusive.
struct FxRect {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return top - bottom; }
    constexpr bool empty() const { return right <= left || top <= bottom; }
    constexpr bool contains(const FxRect& other) const
    {
        return other.left >= left && other.bottom >= bottom && other.right <= right && other.top <= top;
    }

    friend constexpr bool operator==(const FxRect&, const FxRect&) = default;
};

struct FxSize {
    double width = 0.0;
    double height = 0.0;
    friend constexpr bool operator==(const FxSize&, const FxSize&) = default;
};

// The error domain of the interface and the codes hosts and effects share. Effects add their own
// codes from kFxError_ThirdPartyDeveloperStart on.
inline constexpr const char* FxPlugErrorDomain = "FxPlugErrorDomain";
enum FxErrorCode : int {
    kFxError_InvalidParameter = 5,
    kFxError_APIUnavailable = 14,
    kFxError_ThirdPartyDeveloperStart = 100000,
};

struct FxError {
    std::string domain = FxPlugErrorDomain;
    int code = 0;
    std::string localizedDescription;

    friend bool operator==(const FxError&, const FxError&) = default;
};

// Fills *error when the caller asked for one, and answers false so that `return fail(...)` reads well.
inline bool setError(FxError* error, int code, std::string description)
{
    if (error)
        *error = FxError{FxPlugErrorDomain, code, std::move(description)};
    return false;
}

// The render quality a host asks for; effects may ignore it.
enum class FxQuality { low, medium, high };

} // namespace platform::fxplug
