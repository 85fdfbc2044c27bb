#pragma once
// Gaussian weights and the separable blur that every spatial correction (CPU and GPU) uses.

#include <span>
#include <vector>

#include "core/engine/Picture.hpp"

namespace ColorEngine {

// Taps beyond this are never made, whatever the sigma (an infinite sigma gives a wide box).
inline constexpr int kMaxBlurRadius = 4096;

// The whole-pixel radius ceil(3 x sigma) clamped to [minimum, kMaxBlurRadius]; NaN counts as 0.
int blurRadius(double sigma, int minimum);

// r + 1 weights, w_0 first, r = blurRadius(sigma, 1), normalised so that w_0 + 2(w_1 + ... + w_r) = 1.
std::vector<float> gaussianWeights(double sigma);

// Along each row, then along each column of that result, positions clamped to the edges; all
// four channels.
Picture blur(const Picture& picture, std::span<const float> weights);

} // namespace ColorEngine
