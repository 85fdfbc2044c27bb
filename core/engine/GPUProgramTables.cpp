/*
 * Builds the two resources that op lists look up: decoded samples of each transfer in a slot list,
 * laid end to end, and the gamut LUT as a 3D texture. Table number i in the result belongs to
 * slots[i], so the list must be the one its programs were compiled with.
 */
#include "core/engine/GPUProgramTables.hpp"

#include "core/model/Transfer.hpp"
#include "core/model/TransferFunction.hpp"
#include "platform/gpu/Gpu.hpp"

namespace GPUProgram {

std::vector<float> tables(const std::vector<int>& slots)
{
    const std::vector<int> used = slots.empty() ? std::vector<int>{0} : slots;
    const std::vector<Transfer> all = transfer::allCases();
    std::vector<float> result;
    result.reserve(used.size() * size_t(kTableSamples));
    for (const int s : used) {
        // A slot is a position in allCases; at throws for one outside it.
        const TransferFunction& f = transfer::function(all.at(size_t(s)));
        // 4097 samples make 4096 equal intervals with both ends included: sample 0 decodes 0,
        // sample 2048 exactly 0.5 and sample 4096 decodes 1.
        for (int j = 0; j < kTableSamples; ++j)
            result.push_back(float(f.decode(double(j) / double(kTableSamples - 1))));
    }
    return result;
}

std::shared_ptr<platform::gpu::Texture> gamutLUTTexture(platform::gpu::Device& device)
{
    const auto& bundled = ResolveGamutLUT::values();
    return gamutLUTTexture(device, bundled ? &*bundled : nullptr);
}

std::shared_ptr<platform::gpu::Texture> gamutLUTTexture(platform::gpu::Device& device,
                                                        const ResolveGamutLUT::Table* table)
{
    // A table of the wrong length is treated like none, which keeps the copy below within its
    // bounds.
    const bool loaded = table && table->size() == ResolveGamutLUT::valueCount;
    const size_t n = loaded ? size_t(ResolveGamutLUT::size) : 2;
    platform::gpu::TextureDescriptor descriptor;
    descriptor.type = platform::gpu::TextureDescriptor::Type::texture3D;
    descriptor.format = platform::gpu::PixelFormat::rgba32Float;
    descriptor.width = n;
    descriptor.height = n;
    descriptor.depth = n;
    auto texture = device.makeTexture(descriptor);
    if (!texture)
        return nullptr;
    std::vector<float> texels(n * n * n * 4, 0.0f);
    if (loaded)
        for (size_t i = 0; i < n * n * n; ++i) {
            for (size_t c = 0; c < 3; ++c)
                texels[4 * i + c] = (*table)[3 * i + c];
            // The table has three values per entry and the texture four; alpha is 1 here and stays
            // 0 in the empty texture.
            texels[4 * i + 3] = 1.0f;
        }
    if (!texture->replace(texels.data(), descriptor.bytesPerRow()))
        return nullptr;
    return texture;
}

} // namespace GPUProgram
