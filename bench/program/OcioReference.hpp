#pragma once
// OpenColorIO's CPU processor on the transform-only grade, when it is installed.

#include <string>

#include "core/model/Mat3.hpp"

namespace bench {

// Registers OpenColorIO's benchmark of S-Log3 / S-Gamut3.Cine to DaVinci Intermediate / DaVinci
// Wide Gamut with `matrix` between the two gamuts, over a width x height RGBA frame on all cores.
void registerOcioTransform(const std::string& name, const Mat3& matrix, int width, int height);

} // namespace bench
