#pragma once
// The host's tile memory as textures of a device and back: RGBA16F and RGBA32F surfaces keep their
// format, BGRA8 input becomes RGBA32F; rows keep the surface's order (from the bottom).

#include <memory>

#include "platform/fxplug/FxImageTile.hpp"
#include "platform/gpu/Gpu.hpp"

namespace TileSurfaces {

// Whether the surface is of a known format and holds the rectangle's pixels.
bool fits(const platform::fxplug::FxSurface& surface, const platform::fxplug::FxRect& rect);

// nullptr when the device cannot make the texture.
std::shared_ptr<platform::gpu::Texture> upload(platform::gpu::Device& device,
                                               const platform::fxplug::FxSurface& surface);
// An empty texture in the surface's own format.
std::shared_ptr<platform::gpu::Texture> outputFor(platform::gpu::Device& device,
                                                  const platform::fxplug::FxSurface& surface);
// Copies a texture of the surface's size and format into it.
bool download(const platform::gpu::Texture& texture, const platform::fxplug::FxSurface& surface);

} // namespace TileSurfaces
