#pragma once
// The programs of the GPU preview: the graded picture, the picture at the curves point, the
// conversion to the screen and the inputs of the monitoring aids, compiled from one prepared grade
// into op lists that share one slot list.

#include <array>
#include <optional>
#include <vector>

#include "core/engine/GPUProgram.hpp"

namespace ColorEngine {
class Prepared;
}

namespace GPUProgram {

// An absent program is the single float 0.0: a GPU buffer cannot be empty.
Bytes absentProgram();

struct Monitors {
    static constexpr int paramCount = 112;

    // Monitor parameters; the preview fills the picture size at 0 and 1.
    std::array<float, paramCount> params{};
    Bytes midRest = absentProgram();
    Bytes midEncode = absentProgram();
    Bytes midBeforeCurves = absentProgram();
    Bytes skinLight = absentProgram();
    Bytes falseLight = absentProgram();
    Bytes keySource = absentProgram();
    // Mask parameters as floats, not an op list.
    Bytes windowShow = absentProgram();

    bool active() const;

    friend bool operator==(const Monitors&, const Monitors&) = default;
};

struct PreviewPrograms {
    Bytes main;
    Bytes beforeCurves;
    Bytes display;
    // The slot list of every program.
    std::vector<int> tables;
    // The spatial marks of main.
    std::vector<SpatialMark> marks;
    Monitors monitors;
};

// Nothing when the prepared grade has no step list.
std::optional<PreviewPrograms> previewPrograms(const ColorEngine::Prepared& prepared);

} // namespace GPUProgram
