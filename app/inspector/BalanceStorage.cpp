/*
 * Turns balance values into what a grade stores, with an empty optional standing for a neutral
 * setting.
 */
#include "app/inspector/BalanceStorage.hpp"

namespace balance_storage {

namespace {

// An exact comparison: 0 and -0.0 become unset, while a tiny value such as 0.001 is stored.
std::optional<double> unlessZero(double value) { return value == 0 ? std::nullopt : std::optional(value); }

} // namespace

std::optional<AdvancedWhiteBalance> advanced(const AdvancedWhiteBalance& value)
{
    return value.isNeutral() ? std::nullopt : std::optional(value);
}

std::optional<ResolvePrimaries> primaries(const ResolvePrimaries& value)
{
    return value.isNeutral() ? std::nullopt : std::optional(value);
}

std::optional<WhiteBalance> basic(double temperature, double tint)
{
    if (temperature == 0 && tint == 0)
        return std::nullopt;
    return WhiteBalance{temperature, tint};
}

std::optional<ResolvePrimaries> primariesBalanced(const std::optional<ResolvePrimaries>& current, double temperature,
                                                  double tint)
{
    // Works on a copy, so the other primaries survive. A pick of temperature 0 and tint 5 leaves
    // temperature unset and stores tint 5; primaries() then drops the set if nothing in it differs
    // from neutral.
    ResolvePrimaries next = current.value_or(ResolvePrimaries());
    next.temperature = unlessZero(temperature);
    next.tint = unlessZero(tint);
    return primaries(next);
}

} // namespace balance_storage
