/*
 * Moves pixels between a whole float picture and tile surfaces, one row at a time. pack() and
 * unpack() walk the surface rows upwards from the rectangle's bottom, Frame::at() turns that into
 * the picture's top-first storage, and storeRow() and loadRow() convert the pixel format.
 * Rectangles must lie inside the frame, since at() does not check its coordinates.
 */
#include "tools/fxhost/Frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/fxhost/HalfRows.hpp"

namespace fxhost {

namespace {

using namespace platform::fxplug;

static_assert(sizeof(Pixel) == 4 * sizeof(float), "a row of pixels is a run of floats");

// Values outside 0..1 are clamped before rounding, so they cannot wrap: 1.2 gives 255, -0.1 gives
// 0 and 0.5 (127.5) gives 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

const float* floats(const Pixel* pixels) { return reinterpret_cast<const float*>(pixels); }
float* floats(Pixel* pixels) { return reinterpret_cast<float*>(pixels); }

// One row of `count` pixels into surface memory of the format, and back.
void storeRow(std::byte* p, uint32_t format, const Pixel* row, size_t count)
{
    switch (format) {
    case kFxPixelFormat_BGRA8:
        for (size_t i = 0; i < count; ++i, p += 4) {
            const Pixel& px = row[i];
            const uint8_t b[4]{toByte(px.b), toByte(px.g), toByte(px.r), toByte(px.a)};
            std::memcpy(p, b, 4);
        }
        break;
    // Halves are converted per channel, four to a pixel.
    case kFxPixelFormat_RGBAh: halvesFromFloats(floats(row), reinterpret_cast<uint16_t*>(p), count * 4); break;
    // Other formats are copied unchanged as four 32-bit floats a pixel.
    default: std::memcpy(p, row, count * sizeof(Pixel)); break;
    }
}

void loadRow(const std::byte* p, uint32_t format, Pixel* row, size_t count)
{
    switch (format) {
    case kFxPixelFormat_BGRA8:
        for (size_t i = 0; i < count; ++i, p += 4) {
            uint8_t b[4];
            std::memcpy(b, p, 4);
            // Bytes lie blue first, so red is read from index 2. Byte 255 gives exactly 1.
            row[i] = {b[2] / 255.0f, b[1] / 255.0f, b[0] / 255.0f, b[3] / 255.0f};
        }
        break;
    case kFxPixelFormat_RGBAh: floatsFromHalves(reinterpret_cast<const uint16_t*>(p), floats(row), count * 4); break;
    default: std::memcpy(row, p, count * sizeof(Pixel)); break;
    }
}

// A surface of the rectangle's size whose bytes are left as they come.
SurfaceBuffer surfaceOf(const FxRect& rect, uint32_t pixelFormat)
{
    SurfaceBuffer buffer;
    buffer.surface.pixelFormat = pixelFormat;
    // An inverted rectangle becomes an empty surface instead of a negative size.
    buffer.surface.width = std::max(rect.width(), 0);
    buffer.surface.height = std::max(rect.height(), 0);
    buffer.surface.rowBytes = size_t(buffer.surface.width) * bytesPerPixel(pixelFormat);
    // The memory is not cleared, so the caller must fill it. An empty surface keeps a null
    // pointer.
    if (const size_t length = buffer.surface.rowBytes * size_t(buffer.surface.height))
        buffer.bytes = std::make_unique_for_overwrite<std::byte[]>(length);
    buffer.surface.bytes = buffer.bytes.get();
    return buffer;
}

} // namespace

SurfaceBuffer blankSurface(const FxRect& rect, uint32_t pixelFormat)
{
    SurfaceBuffer buffer = surfaceOf(rect, pixelFormat);
    // Zero bytes make alpha 0 as well, unlike a default Pixel, whose alpha is 1.
    std::fill_n(buffer.bytes.get(), buffer.surface.rowBytes * size_t(buffer.surface.height), std::byte{0});
    return buffer;
}

SurfaceBuffer pack(const Frame& frame, const FxRect& rect, uint32_t pixelFormat)
{
    SurfaceBuffer buffer = surfaceOf(rect, pixelFormat);
    // With a frame 4 high and a rectangle bottom of 1, surface row 0 comes from y = 1, which is
    // stored row 4 - 1 - 1 = 2.
    for (int32_t j = 0; j < buffer.surface.height; ++j)
        storeRow(buffer.surface.row(j), pixelFormat, &frame.at(rect.left, rect.bottom + j),
                 size_t(buffer.surface.width));
    return buffer;
}

void unpack(const FxSurface& surface, const FxRect& rect, Frame& frame)
{
    // Only the part common to surface and rectangle is written; the rest of the frame keeps its
    // pixels.
    const int32_t width = std::min(surface.width, rect.width());
    if (width <= 0)
        return;
    for (int32_t j = 0; j < std::min(surface.height, rect.height()); ++j)
        loadRow(surface.row(j), surface.pixelFormat, &frame.at(rect.left, rect.bottom + j), size_t(width));
}

Frame ramp(int32_t width, int32_t height)
{
    Frame frame(width, height);
    // The divisor is at least 1, so a picture one pixel wide or high gives 0 there instead of 0 /
    // 0. At width 5, red runs 0, 0.25, 0.5, 0.75, 1.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            frame.at(x, y) = {float(x) / float(std::max(width - 1, 1)), float(y) / float(std::max(height - 1, 1)),
                              0.25f, 1.0f};
    return frame;
}

} // namespace fxhost
