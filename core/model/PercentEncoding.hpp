#pragma once
// Percent escapes of URL texts.

#include <optional>
#include <string>
#include <string_view>

namespace percent_encoding {

// The bytes the escapes stand for; nothing for a broken escape ("%4", "%zz").
std::optional<std::string> decode(std::string_view text);
// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") escaped.
std::string encode(std::string_view text);

} // namespace percent_encoding
