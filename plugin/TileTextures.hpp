#pragma once
// The textures the tile render binds beside its input, kept for the whole service per device (by
// its registry id): the gamut texture, the cubes of the last grades and a placeholder cube for
// passes that read none. Each cache has its own lock; render threads share them.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gpu/Gpu.hpp"

namespace TileTextures {

inline constexpr size_t kLUTTextureLimit = 8;
inline constexpr size_t kPlaceholderEdge = 2;

// The bridge's gamut texture of the device, made once; nullptr (and nothing kept) when it has none.
std::shared_ptr<platform::gpu::Texture> gamutLUT(uint64_t registryID, platform::gpu::Device& device);
// The grade's 65^3 cube as an RGBA32F 3D texture; the oldest of more than eight is dropped.
// nullptr when the grade has no sampled cube.
std::shared_ptr<platform::gpu::Texture> lutTexture(uint64_t registryID, platform::gpu::Device& device,
                                                   std::string_view grade);
// A 2 x 2 x 2 RGBA32F 3D texture whose texels nothing reads.
std::shared_ptr<platform::gpu::Texture> placeholderLUT(uint64_t registryID, platform::gpu::Device& device);

size_t lutTextureCount();

} // namespace TileTextures
