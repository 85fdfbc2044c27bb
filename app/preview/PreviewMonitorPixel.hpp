#pragma once
// The monitoring aids of one pixel for the CPU renderer: the preview kernel text's own per-pixel
// function (Mid Gray, the display conversion, Skin False Color, False Color, the highlights),
// called from C++ so both renderers mark pixels alike.

#include <array>
#include <vector>

#include "core/engine/GPUProgramPreview.hpp"

namespace preview {

// The programs and tables of one frame, ready for per-pixel calls.
struct MonitorFrame {
    GPUProgram::PreviewPrograms programs;
    std::vector<float> tables;
    const float* gamut = nullptr;
    int gamutSize = 2;
};

struct MonitoredPixel {
    std::array<float, 4> graded{};
    std::array<float, 4> display{};
};

// `output` is the graded colour with the pixel's alpha, `original` the source code values with it;
// the frame's monitor parameters 0 and 1 must hold the picture's width and height.
MonitoredPixel monitorPixel(const MonitorFrame& frame, const std::array<float, 4>& output,
                            const std::array<float, 4>& original, int column, int row);

} // namespace preview
