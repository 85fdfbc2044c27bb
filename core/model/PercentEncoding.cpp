/*
 * Converts between raw bytes and percent escapes, one byte at a time, without interpreting the
 * text encoding.
 */
#include "core/model/PercentEncoding.hpp"

#include <cctype>

#include "core/model/HexDigit.hpp"

namespace percent_encoding {

std::optional<std::string> decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // A digit beyond the end counts as invalid, so "%4" fails just as "%zz" does. "%41" gives
        // 4 * 16 + 1 = 65, the letter A.
        const int high = i + 1 < text.size() ? hex_digit::value(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hex_digit::value(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded.push_back(char(high * 16 + low));
        // Skips the two digits; the loop itself steps over the percent sign.
        i += 2;
    }
    return decoded;
}

std::string encode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // isalnum needs a non-negative value, which a plain char above 127 may not be.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(digits[byte >> 4]);
            encoded.push_back(digits[byte & 15]);
        }
    }
    return encoded;
}

} // namespace percent_encoding
