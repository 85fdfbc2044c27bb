#pragma once
// Image tiles handed to an effect's render: the tile's own pixel bounds inside the whole image,
// the device that holds the pixels and the memory surface with them.

#include <cstddef>
#include <cstdint>

#include "platform/fxplug/FxTypes.hpp"

namespace platform::fxplug {

constexpr uint32_t fourCharCode(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
        uint32_t(uint8_t(code[3]));
}

// Surface pixel formats, as four-character codes.
enum FxPixelFormat : uint32_t {
    kFxPixelFormat_BGRA8 = fourCharCode("BGRA"), // 8-bit unsigned normalised B, G, R, A
    kFxPixelFormat_RGBAh = fourCharCode("RGhA"), // 16-bit float R, G, B, A
    kFxPixelFormat_RGBAf = fourCharCode("RGfA"), // 32-bit float R, G, B, A
};

// Bytes per pixel of a format; 0 for an unknown one.
constexpr size_t bytesPerPixel(uint32_t format)
{
    switch (format) {
    case kFxPixelFormat_BGRA8: return 4;
    case kFxPixelFormat_RGBAh: return 8;
    case kFxPixelFormat_RGBAf: return 16;
    default: return 0;
    }
}

// The devices a host renders on, by registry id; they name the platform's GPU backends.
enum FxDeviceRegistryID : uint64_t {
    kFxDevice_CPU = 1,    // platform::gpu::Backend::cpu
    kFxDevice_OpenCL = 2, // platform::gpu::Backend::opencl
};

// Pixel memory shared between host and effect: rows from the bottom row of the tile upwards, each
// rowBytes long. The host owns it for the duration of one render call.
struct FxSurface {
    uint32_t pixelFormat = kFxPixelFormat_RGBAh;
    int32_t width = 0;
    int32_t height = 0;
    size_t rowBytes = 0;
    std::byte* bytes = nullptr;

    std::byte* row(int32_t y) const { return bytes + size_t(y) * rowBytes; }
};

class FxImageTile {
public:
    virtual ~FxImageTile() = default;

    // The whole image's bounds, and this tile's part of it.
    virtual FxRect imagePixelBounds() const = 0;
    virtual FxRect tilePixelBounds() const = 0;
    // The device that holds the surface.
    virtual uint64_t deviceRegistryID() const = 0;
    // The tile's pixels (tilePixelBounds in size); nullptr when the host has none for it.
    virtual const FxSurface* ioSurface() const = 0;
};

} // namespace platform::fxplug
