/*
 * Copies pixels between the host's surfaces and GPU textures. The caller checks a surface with
 * fits first, because upload, outputFor and download use its size, pointer and row length as
 * given. BGRA8 is treated differently in each direction: input is widened to floats, while output
 * stays BGRA8 so that download can copy rows without converting.
 */
#include "plugin/TileSurfaces.hpp"

#include <vector>

namespace TileSurfaces {

using namespace platform::fxplug;
using platform::gpu::PixelFormat;

namespace {

PixelFormat textureFormat(uint32_t surfaceFormat)
{
    switch (surfaceFormat) {
    case kFxPixelFormat_BGRA8: return PixelFormat::bgra8Unorm;
    case kFxPixelFormat_RGBAf: return PixelFormat::rgba32Float;
    // Half float takes the default; fits has already turned away formats of unknown pixel size.
    default: return PixelFormat::rgba16Float;
    }
}

// Uncleared: an upload replaces every texel, and the render writes every texel of its output.
std::shared_ptr<platform::gpu::Texture> make(platform::gpu::Device& device, const FxSurface& surface,
                                             PixelFormat format)
{
    // Shared storage lets the CPU fill and read the texture directly.
    auto descriptor = platform::gpu::TextureDescriptor::texture2D(format, size_t(surface.width),
                                                                  size_t(surface.height),
                                                                  platform::gpu::StorageMode::shared);
    descriptor.zeroed = false;
    return device.makeTexture(descriptor);
}

// BGRA bytes as RGBA floats, rows packed.
std::vector<float> floatsOfBGRA(const FxSurface& surface)
{
    // Widening each factor to size_t first keeps the product out of 32-bit arithmetic.
    std::vector<float> floats(size_t(surface.width) * size_t(surface.height) * 4);
    float* out = floats.data();
    for (int32_t y = 0; y < surface.height; ++y) {
        // Asking for each row's start skips any padding at the end of the one before.
        const auto* p = reinterpret_cast<const uint8_t*>(surface.row(y));
        for (int32_t x = 0; x < surface.width; ++x, p += 4, out += 4) {
            // Bytes 0, 128, 255, 255 become red 1.0, green 0.502, blue 0.0, alpha 1.0.
            out[0] = float(p[2]) / 255.0f;
            out[1] = float(p[1]) / 255.0f;
            out[2] = float(p[0]) / 255.0f;
            out[3] = float(p[3]) / 255.0f;
        }
    }
    return floats;
}

} // namespace

bool fits(const FxSurface& surface, const FxRect& rect)
{
    const size_t pixelBytes = bytesPerPixel(surface.pixelFormat);
    // Rows may be longer than the pixels need but not shorter: 1920 BGRA8 pixels need at least
    // 7680 bytes.
    return pixelBytes != 0 && surface.bytes && surface.width == rect.width() && surface.height == rect.height() &&
        surface.width > 0 && surface.height > 0 && surface.rowBytes >= size_t(surface.width) * pixelBytes;
}

std::shared_ptr<platform::gpu::Texture> upload(platform::gpu::Device& device, const FxSurface& surface)
{
    if (surface.pixelFormat == kFxPixelFormat_BGRA8) {
        const std::vector<float> floats = floatsOfBGRA(surface);
        auto texture = make(device, surface, PixelFormat::rgba32Float);
        // The floats are packed, so a row is width times 16 bytes (four floats), whatever the
        // surface's rowBytes.
        return texture && texture->replace(floats.data(), size_t(surface.width) * 16) ? texture : nullptr;
    }
    auto texture = make(device, surface, textureFormat(surface.pixelFormat));
    return texture && texture->replace(surface.bytes, surface.rowBytes) ? texture : nullptr;
}

std::shared_ptr<platform::gpu::Texture> outputFor(platform::gpu::Device& device, const FxSurface& surface)
{
    return make(device, surface, textureFormat(surface.pixelFormat));
}

bool download(const platform::gpu::Texture& texture, const FxSurface& surface)
{
    // Passing rowBytes places each row at the surface's own stride.
    return texture.getBytes(surface.bytes, surface.rowBytes);
}

} // namespace TileSurfaces
