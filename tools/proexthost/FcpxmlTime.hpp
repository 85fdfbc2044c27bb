#pragma once
// FCPXML time attributes ("1001/30000s", "3600s") as exact media times.

#include <optional>
#include <string_view>

#include "platform/proext/MediaTime.hpp"

namespace proexthost {

// Nothing for any other text, a zero or negative denominator or numbers outside the time's range.
std::optional<platform::proext::MediaTime> fcpxmlTime(std::string_view text);

} // namespace proexthost
