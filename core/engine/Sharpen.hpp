#pragma once
// Sharpening in three detail bands with coring: the CPU form, its sizes and the GPU parameters.

#include <array>

#include "core/engine/KernelParameters.hpp"
#include "core/engine/Picture.hpp"
#include "core/model/SharpenSettings.hpp"

namespace ColorEngine::sharpen {

// The three blur sigmas [s, 2s, 4s], s = max(size, 0.05) x width / 1920.
std::array<double, 3> sigmas(const SharpenSettings& settings, int width);
// The border a tile needs: ceil(12 s) + 1.
int margin(const SharpenSettings& settings, int width);

// The GPU pass's parameters; last is 0.
kernel::SpatialSharpen shaderParameters(const SharpenSettings& settings);

// One pixel from its three blurs.
FloatRGB combine(const SharpenSettings& settings, const FloatRGB& pixel, const FloatRGB& blur1, const FloatRGB& blur2,
                 const FloatRGB& blur3);

// The whole picture, radii from its own width.
Picture apply(const SharpenSettings& settings, const Picture& picture);

} // namespace ColorEngine::sharpen
