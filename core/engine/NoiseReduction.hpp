#pragma once
// Edge-preserving noise reduction in Y'CbCr, steered by a patch guide, in two one-dimensional
// passes: the CPU form, its sizes and the GPU parameters.

#include <array>

#include "core/engine/KernelParameters.hpp"
#include "core/engine/Picture.hpp"
#include "core/model/NoiseSettings.hpp"

namespace ColorEngine::noiseReduction {

// width x 7 / 1920.
double sigma(int width);
// ceil(3 sigma), at least 1.
int pixelRadius(int width);
// The guide's half window: round(width x scale / 1920), at least 1; scale 1, 3, 4 by radius.
int patch(const NoiseSettings& settings, int width);
// 2 x (pixelRadius + patch).
int margin(const NoiseSettings& settings, int width);

// The luma or chroma threshold as a difference of Y'CbCr values, and the softness of its edge.
double cut(double x);
double softness(double x);

// One pass's parameters: the blend is 1 on the horizontal pass.
using Parameters = kernel::SpatialNoise;
Parameters shaderParameters(const NoiseSettings& settings, int width, bool vertical, bool final);

FloatRGB ycc(const FloatRGB& rgb);
// The mean Y'CbCr over the (2n + 1)^2 window of every pixel, edges clamped; fourth channel 0.
Picture guide(const Picture& picture, int n);
// One pass over `picture`, blended with `unfiltered` by the parameters' blend.
Picture pass(const Picture& picture, const Picture& unfiltered, const Parameters& parameters);

// A horizontal pass taken whole, then a vertical pass blended with the input by `blend`.
Picture apply(const NoiseSettings& settings, const Picture& picture, int imageWidth);

} // namespace ColorEngine::noiseReduction
