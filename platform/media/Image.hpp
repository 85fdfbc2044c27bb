#pragma once
// A decoded picture: premultiplied float RGBA, rows top to bottom, code values as the file holds
// them (YUV turned into RGB with the file's matrix and range, nothing else converted).

#include <cstddef>
#include <vector>

namespace platform::media {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;  // width * height * 4
    double pixelAspect = 1.0; // width of a pixel over its height

    bool empty() const { return width <= 0 || height <= 0; }
    const float* pixel(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }

    bool operator==(const Image&) const = default;
};

} // namespace platform::media
