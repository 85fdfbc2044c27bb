#include "tools/fxhost/Frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <Imath/half.h>

namespace fxhost {

namespace {

using namespace platform::fxplug;

uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void store(std::byte* p, uint32_t format, const Pixel& px)
{
    switch (format) {
    case kFxPixelFormat_BGRA8: {
        const uint8_t b[4]{toByte(px.b), toByte(px.g), toByte(px.r), toByte(px.a)};
        std::memcpy(p, b, 4);
        break;
    }
    case kFxPixelFormat_RGBAh: {
        const Imath::half h[4]{Imath::half(px.r), Imath::half(px.g), Imath::half(px.b), Imath::half(px.a)};
        std::memcpy(p, h, 8);
        break;
    }
    default: std::memcpy(p, &px, 16); break;
    }
}

Pixel load(const std::byte* p, uint32_t format)
{
    switch (format) {
    case kFxPixelFormat_BGRA8: {
        uint8_t b[4];
        std::memcpy(b, p, 4);
        return {b[2] / 255.0f, b[1] / 255.0f, b[0] / 255.0f, b[3] / 255.0f};
    }
    case kFxPixelFormat_RGBAh: {
        Imath::half h[4];
        std::memcpy(h, p, 8);
        return {float(h[0]), float(h[1]), float(h[2]), float(h[3])};
    }
    default: {
        Pixel px;
        std::memcpy(&px, p, 16);
        return px;
    }
    }
}

} // namespace

SurfaceBuffer blankSurface(const FxRect& rect, uint32_t pixelFormat)
{
    SurfaceBuffer buffer;
    const size_t pixelBytes = bytesPerPixel(pixelFormat);
    buffer.surface.pixelFormat = pixelFormat;
    buffer.surface.width = std::max(rect.width(), 0);
    buffer.surface.height = std::max(rect.height(), 0);
    buffer.surface.rowBytes = size_t(buffer.surface.width) * pixelBytes;
    buffer.bytes.assign(buffer.surface.rowBytes * size_t(buffer.surface.height), std::byte{0});
    buffer.surface.bytes = buffer.bytes.data();
    return buffer;
}

SurfaceBuffer pack(const Frame& frame, const FxRect& rect, uint32_t pixelFormat)
{
    SurfaceBuffer buffer = blankSurface(rect, pixelFormat);
    const size_t pixelBytes = bytesPerPixel(pixelFormat);
    for (int32_t j = 0; j < buffer.surface.height; ++j)
        for (int32_t i = 0; i < buffer.surface.width; ++i)
            store(buffer.surface.row(j) + size_t(i) * pixelBytes, pixelFormat,
                  frame.at(rect.left + i, rect.bottom + j));
    return buffer;
}

void unpack(const FxSurface& surface, const FxRect& rect, Frame& frame)
{
    const size_t pixelBytes = bytesPerPixel(surface.pixelFormat);
    for (int32_t j = 0; j < std::min(surface.height, rect.height()); ++j)
        for (int32_t i = 0; i < std::min(surface.width, rect.width()); ++i)
            frame.at(rect.left + i, rect.bottom + j) =
                load(surface.row(j) + size_t(i) * pixelBytes, surface.pixelFormat);
}

Frame ramp(int32_t width, int32_t height)
{
    Frame frame(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            frame.at(x, y) = {float(x) / float(std::max(width - 1, 1)), float(y) / float(std::max(height - 1, 1)),
                              0.25f, 1.0f};
    return frame;
}

} // namespace fxhost
