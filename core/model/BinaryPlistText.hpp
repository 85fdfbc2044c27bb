#pragma once
// A look at the texts of a binary property list before libplist parses it: libplist aborts when a
// key it is asked for holds U+0000, so such a list is refused first.

#include <string_view>

namespace binary_plist {

// True when the bytes are a binary property list ("bplist00" with a sound trailer and offset
// table) one of whose ASCII or UTF-16 strings or keys holds a NUL character. Anything else,
// malformed lists included, is left to the parser.
bool holdsNulText(std::string_view bytes);

} // namespace binary_plist
