#pragma once
// Base64 with the standard alphabet and padding, for bytes kept in text files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::base64 {

std::string encode(const std::vector<std::uint8_t>& bytes);

// None when the text is not canonical padded base64 (wrong length, foreign characters, misplaced
// padding, or stray bits in the last character).
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

} // namespace platform::base64
