#pragma once
// Where a tile lies for the render: the placement of the input tile in the whole picture that the
// op list's window masks read, and how the program words from a resume word on are bound.

#include <array>
#include <cstddef>

#include "platform/fxplug/FxTypes.hpp"

namespace TileGeometry {

// Programs with at most this many bytes left after the resume word are bound by themselves.
inline constexpr size_t kInlineProgramBytes = 4096;

// The input tile's first pixel centre and step in top-down picture pixels, then the picture's
// size: x origin, y origin, x step, y step, width, height. Tile rows run from the bottom.
std::array<float, 6> placement(const platform::fxplug::FxRect& sourceTile, const platform::fxplug::FxRect& image);

struct ProgramBinding {
    enum class Kind { inlineWords, wholeProgram, endWord };
    Kind kind = Kind::endWord;
    // Bytes into the program where the bound words start, and how many are bound by themselves.
    size_t offset = 0;
    size_t length = 0;

    friend bool operator==(const ProgramBinding&, const ProgramBinding&) = default;
};

// More than kInlineProgramBytes left: the whole program at the offset; 1 to kInlineProgramBytes:
// those bytes alone; none (the resume word at or past the end): the end word.
ProgramBinding programBinding(size_t programBytes, size_t resume);

} // namespace TileGeometry
