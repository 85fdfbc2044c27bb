#pragma once
// A float RGBA picture for the CPU spatial corrections: row-major, four 32-bit floats per pixel
// (index y x width + x), alpha kept by every correction.

#include <array>
#include <cstddef>
#include <vector>

namespace ColorEngine {

// An RGB triple of the picture maths, which is all in 32-bit floats.
using FloatRGB = std::array<float, 3>;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    Picture() = default;
    // A picture of transparent black.
    Picture(int w, int h)
        : width(w > 0 ? w : 0), height(h > 0 ? h : 0), rgba(std::size_t(width) * std::size_t(height) * 4, 0.0f)
    {
    }

    bool empty() const { return width <= 0 || height <= 0; }
    float* pixel(int x, int y) { return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
    const float* pixel(int x, int y) const
    {
        return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
    FloatRGB rgb(int x, int y) const
    {
        const float* p = pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    friend bool operator==(const Picture&, const Picture&) = default;
};

} // namespace ColorEngine
