/*
 * Keeps the tool list as one constant table that callers share by reference. Payloads are taken
 * from the stage names and Flow constants where these exist, so the list and the model spell them
 * alike.
 */
#include "app/inspector/ToolLibrary.hpp"

#include "core/model/CorrectionStage.hpp"
#include "core/model/Flow.hpp"

namespace inspector {

const std::array<ToolLibraryEntry, 15>& toolLibrary()
{
    using correction_stage::name;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The size is part of the return type: adding a tool means changing it here and in the
    // header.
    static const std::array<ToolLibraryEntry, 15> entries{{
        {"Color Space Transformation", "arrow.right.to.line", "cst"},
        {"Basic Adjustments", "slider.horizontal.3", "basic"},
        {"Advanced White Balance", "thermometer.medium", name(CorrectionStage::advancedBalance)},
        // The primary wheels open as the wheels stage; "log-wheels" opens the same stage in log mode.
        {"Primary Wheels", "smallcircle.filled.circle", name(CorrectionStage::wheels)},
        {"Log Wheels", nullptr, "log-wheels"},
        {"Custom Curves", "chart.xyaxis.line", name(CorrectionStage::curves)},
        {"Hue Curves", "camera.filters", name(CorrectionStage::hueCurves)},
        {"Sharpen", "triangle", Flow::sharpen},
        {"Noise Reduction", "aqi.medium", Flow::noiseReduction},
        {"HSL Mask", "eyedropper.halffull", Flow::qualifier},
        {"Shape Mask", "circle.dashed.rectangle", Flow::window},
        {"Mid Gray", "rectangle.inset.filled", Flow::midGray},
        {"Skin False Color", "face.smiling", Flow::skinFalseColor},
        {"False Color", "paintpalette", Flow::falseColor},
        {"Custom LUT", "cube.transparent", Flow::lut},
    }};
    return entries;
}

} // namespace inspector
