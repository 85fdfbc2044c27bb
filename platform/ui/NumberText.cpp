/*
 * Converts between numbers and text with to_chars and from_chars, so the user's locale changes
 * neither direction.
 */
#include "platform/ui/NumberText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::ui {
namespace {

constexpr int kMaxDecimals = 15;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string formatFixed(double value, int decimals)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    // The longest result fits: a sign, 309 digits, the point and 15 decimals make 326 characters.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

std::optional<double> parseNumber(std::string_view text)
{
    text = trimmed(text);
    std::string plain(text);
    // A decimal comma is accepted, so 1,5 gives 1.5. Grouping is not: 1,234.5 becomes 1.234.5, and
    // the unread rest rejects it.
    std::replace(plain.begin(), plain.end(), ',', '.');
    std::string_view digits = plain;
    // from_chars takes a minus sign only.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // from_chars also reads inf and nan, which the last test refuses; empty text and overflow such
    // as 1e999 fail by error.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace platform::ui
