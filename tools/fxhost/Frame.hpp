#pragma once
// A whole picture in the host: RGBA 32-bit float pixels, rows from the top, and the packing of its
// parts into tile surfaces (rows from the bottom) of the interface's pixel formats.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fxplug/FxImageTile.hpp"

namespace fxhost {

struct Pixel {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Pixel> pixels; // width x height, top row first

    Frame() = default;
    Frame(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h)) { }

    // Pixel at host coordinates: x from the left, y from the bottom.
    Pixel& at(int32_t x, int32_t y) { return pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)]; }
    const Pixel& at(int32_t x, int32_t y) const { return pixels[size_t(height - 1 - y) * size_t(width) + size_t(x)]; }
    platform::fxplug::FxRect bounds() const { return {0, 0, width, height}; }

    friend bool operator==(const Frame&, const Frame&) = default;
};

// Memory of one tile in a pixel format.
struct SurfaceBuffer {
    platform::fxplug::FxSurface surface;
    std::unique_ptr<std::byte[]> bytes; // rowBytes x height; none for an empty surface
};

// A surface of the rectangle's size holding the frame's pixels there (BGRA8 is clamped and rounded).
SurfaceBuffer pack(const Frame& frame, const platform::fxplug::FxRect& rect, uint32_t pixelFormat);
// An empty surface of the rectangle's size.
SurfaceBuffer blankSurface(const platform::fxplug::FxRect& rect, uint32_t pixelFormat);
// Writes a surface's pixels into the frame at the rectangle.
void unpack(const platform::fxplug::FxSurface& surface, const platform::fxplug::FxRect& rect, Frame& frame);

// A test picture: red rising to the right, green to the top, blue 0.25, alpha 1.
Frame ramp(int32_t width, int32_t height);

} // namespace fxhost
