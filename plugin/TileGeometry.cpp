/*
 * Works out tile placement and program byte ranges by plain arithmetic on its arguments.
 */
#include "plugin/TileGeometry.hpp"

#include <algorithm>
#include <limits>

namespace TileGeometry {

std::array<float, 6> placement(const platform::fxplug::FxRect& sourceTile, const platform::fxplug::FxRect& image)
{
    // With image top 1080 and tile bottom 0, row 0 is centred at 1080 - 0.5 = 1079.5.
    return {float(sourceTile.left - image.left), float(image.top - sourceTile.bottom), 1.0f, -1.0f,
            float(std::max(image.width(), 1)),   float(std::max(image.height(), 1))};
}

ProgramBinding programBinding(size_t programBytes, size_t resume)
{
    // The cap keeps words * 4 from wrapping round to a small offset.
    const size_t words = std::min(resume, std::numeric_limits<size_t>::max() / 4);
    const size_t offset = std::min(words * 4, programBytes);
    const size_t left = programBytes - offset;
    if (left > kInlineProgramBytes)
        return {ProgramBinding::Kind::wholeProgram, offset, left};
    if (left > 0)
        return {ProgramBinding::Kind::inlineWords, offset, left};
    return {ProgramBinding::Kind::endWord, offset, 0};
}

} // namespace TileGeometry
