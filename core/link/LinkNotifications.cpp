#include "core/link/LinkNotifications.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace FinalCutLink {
namespace {

std::string format(double seconds, std::chars_format style, std::optional<int> precision)
{
    // Fixed notation of the largest double takes 309 digits before the point.
    char text[std::numeric_limits<double>::max_exponent10 + 64] = {};
    const auto result = precision ? std::to_chars(text, text + sizeof text, seconds, style, *precision)
                                  : std::to_chars(text, text + sizeof text, seconds, style);
    return std::string(text, result.ptr);
}

} // namespace

std::string playheadText(double seconds) { return format(seconds, std::chars_format::fixed, 6); }

std::string seekText(double seconds) { return format(seconds, std::chars_format::fixed, std::nullopt); }

std::optional<double> readSeconds(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // from_chars would also take "inf", "nan" and a second sign after "+"; none is a time.
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.' || text.front() == '-'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    return value == 0 ? 0.0 : value; // "-0" is the start
}

std::optional<double> readLeadingSeconds(std::string_view text)
{
    const size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos)
        return 0.0;
    text.remove_prefix(start);
    // from_chars takes no "+"; a sign after it leaves no number.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-' || text.front() == '+')
            return 0.0;
    }
    double value = 0;
    const std::errc error = std::from_chars(text.data(), text.data() + text.size(), value).ec;
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value == 0 ? 0.0 : value; // "-0" is the start
}

} // namespace FinalCutLink
