#pragma once
// The steps of a prepared grade over a whole picture on the CPU, as the GPU runs them: runs of
// colour steps per pixel at its place, the neighbourhood corrections on the picture between them,
// and a qualifier bracket whose finesse is active with its matte blurred.

#include "core/engine/Picture.hpp"
#include "core/engine/Prepared.hpp"

namespace ColorEngine {

// The picture's colours as code values (not premultiplied); radii scale with `imageWidth`. A
// prepared grade without steps returns the picture unchanged.
Picture runStepsOnPicture(const Prepared& prepared, const Picture& input, int imageWidth);

} // namespace ColorEngine
