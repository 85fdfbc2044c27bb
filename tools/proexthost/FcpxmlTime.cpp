/*
 * Parses the time text strictly into a value and a timescale, keeping the fraction as written:
 * "1001/30000s" becomes 1001 over 30000 and "3600s" becomes 3600 over 1.
 */
#include "tools/proexthost/FcpxmlTime.hpp"

#include <charconv>
#include <cstdint>

namespace proexthost {
namespace {

// The whole text has to be one number: "12x", "1.5", " 5" and "+5" give nothing, as does a number
// too large for the type.
template<typename Number> std::optional<Number> integer(std::string_view text)
{
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<platform::proext::MediaTime> fcpxmlTime(std::string_view text)
{
    if (!text.ends_with('s'))
        return std::nullopt;
    text.remove_suffix(1);
    const size_t slash = text.find('/');
    // Without a slash, substr takes the whole text. "1/2/3s" fails because "2/3" is no integer.
    const auto value = integer<std::int64_t>(text.substr(0, slash));
    const auto timescale = slash == std::string_view::npos ? std::optional<std::int32_t>(1)
                                                           : integer<std::int32_t>(text.substr(slash + 1));
    if (!value || !timescale || *timescale <= 0)
        return std::nullopt;
    return platform::proext::MediaTime{*value, *timescale};
}

} // namespace proexthost
