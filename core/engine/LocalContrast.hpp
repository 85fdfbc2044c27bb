#pragma once
// Local contrast: a blurred luminance steers two families of tabulated curves and a mid-detail
// term. The CPU form, its sizes and the GPU parameters.

#include <array>

#include "core/engine/KernelParameters.hpp"
#include "core/engine/Picture.hpp"
#include "core/model/LocalContrastSettings.hpp"

namespace ColorEngine::localContrast {

using Curve = LocalContrastSettings::Curve;

// width x 16 / 1920.
double sigma(int width);
// ceil(3 sigma) + 1.
int margin(int width);

// The curve of a table at any strength in [-100, 100], interpolated between the given strengths.
Curve curve(const LocalContrastSettings::Table& table, double strength);
Curve shadowCurve(const LocalContrastSettings& settings);
Curve highlightCurve(const LocalContrastSettings& settings);
// The curve at x in [0, 1], linearly between its 65 samples.
float lookup(const Curve& curve, float x);

float encodeGamma(float x);
float decodeGamma(float x);

FloatRGB combine(const LocalContrastSettings& settings, const FloatRGB& rgb, float blurred, const Curve& shadows,
                 const Curve& highlights);

// The whole picture; the blur radius follows the whole picture's width (a tile passes the frame's).
Picture apply(const LocalContrastSettings& settings, const Picture& picture, int imageWidth);

// The GPU pass's parameters; last is 0.
static_assert(QP_LOCAL_CURVE_SAMPLES == LocalContrastSettings::curveSamples);
kernel::SpatialLocal shaderParameters(const LocalContrastSettings& settings);

} // namespace ColorEngine::localContrast
