#pragma once
// The one check of UTF-8 text: strict, so no overlong form, no surrogate and nothing above U+10FFFF.

#include <cstddef>
#include <string_view>

namespace utf8 {

// The length (1 to 4) of the well-formed sequence that starts at bytes[at]; 0 when the bytes there
// are no UTF-8 or the sequence is cut short by the end.
std::size_t sequenceLength(std::string_view bytes, std::size_t at);

// True when the whole text is well-formed UTF-8.
bool isValid(std::string_view bytes);

} // namespace utf8
