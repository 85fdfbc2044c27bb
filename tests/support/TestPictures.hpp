#pragma once
// Pictures for the tests and the benchmarks, the same at every run.

#include "core/engine/Picture.hpp"

namespace testing_support {

// Small test pictures: a vertical edge, a ramp, fixed pseudo-random noise and a varying alpha.
inline ColorEngine::Picture edgesAndNoise(int width, int height, float noise, unsigned seed = 7)
{
    ColorEngine::Picture p(width, height);
    unsigned state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) - 0.5f;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float* px = p.pixel(x, y);
            const float edge = x < width / 2 ? 0.15f : 0.7f;
            const float ramp = float(y) / float(height);
            px[0] = edge + 0.2f * ramp + noise * next();
            px[1] = 0.5f * edge + 0.1f + noise * next();
            px[2] = 0.9f - 0.6f * ramp + noise * next();
            px[3] = 0.25f + 0.5f * float(x % 3) / 2.0f;
        }
    return p;
}

// A grey-blue frame with a saturated orange patch, edges and some noise.
inline ColorEngine::Picture patchPicture(int width, int height)
{
    ColorEngine::Picture p = edgesAndNoise(width, height, 0.04f);
    for (int y = height / 4; y < height * 3 / 4; ++y)
        for (int x = width / 3; x < width * 2 / 3; ++x) {
            float* px = p.pixel(x, y);
            px[0] = 0.85f + 0.1f * px[0];
            px[1] = 0.35f + 0.1f * px[1];
            px[2] = 0.08f;
        }
    return p;
}

} // namespace testing_support
