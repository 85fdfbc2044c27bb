#pragma once
// What the balance tools store: nothing for a neutral setting, so a flow edited back to neutral
// carries no balance at all.

#include <optional>

#include "core/model/AdvancedWhiteBalance.hpp"
#include "core/model/ResolvePrimaries.hpp"
#include "core/model/WhiteBalance.hpp"

namespace balance_storage {

// None when red, green, blue and master are all 0, whatever the intensity.
std::optional<AdvancedWhiteBalance> advanced(const AdvancedWhiteBalance& value);
std::optional<ResolvePrimaries> primaries(const ResolvePrimaries& value);
// None when both are 0.
std::optional<WhiteBalance> basic(double temperature, double tint);
// The primaries (a default set when there are none) with the picked temperature and tint, each
// unset at 0; none when the result is neutral.
std::optional<ResolvePrimaries> primariesBalanced(const std::optional<ResolvePrimaries>& current, double temperature,
                                                  double tint);

} // namespace balance_storage
