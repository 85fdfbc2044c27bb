#pragma once
// An 8-bit picture as the preview hands it out: RGBA, premultiplied alpha last, rows top to bottom,
// sRGB, 4 x width bytes a row.

#include <cstdint>
#include <vector>

namespace preview {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    bool empty() const { return width <= 0 || height <= 0; }
    const std::uint8_t* pixel(int x, int y) const
    {
        return bytes.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
    friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

} // namespace preview
