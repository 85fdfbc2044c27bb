#pragma once
// What every op list reads beside itself: the sampled transfer tables of its slot list and the
// saturation-compression LUT as a 3D texture.

#include <memory>
#include <vector>

#include "core/model/SaturationCompressionLUT.hpp"

namespace platform::gpu {
class Device;
class Texture;
} // namespace platform::gpu

namespace GPUProgram {

inline constexpr int kTableSamples = 4097;

// 4097 decoded samples per slot, slot after slot; an empty slot list gives one table of the first
// transfer so that the buffer is never empty.
std::vector<float> tables(const std::vector<int>& slots);

// The bundled gamut LUT as an RGBA float texture of edge 65, or of edge 2 and all zeros without
// one; nothing when the device cannot make it.
std::shared_ptr<platform::gpu::Texture> gamutLUTTexture(platform::gpu::Device& device);
// The same from a given table (none: the empty texture of edge 2).
std::shared_ptr<platform::gpu::Texture> gamutLUTTexture(platform::gpu::Device& device,
                                                        const ResolveGamutLUT::Table* table);

} // namespace GPUProgram
