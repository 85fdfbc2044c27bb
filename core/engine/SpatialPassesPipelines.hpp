#pragma once
// The eight compute pipelines of the spatial passes (and the fused ones a device may add), made once
// per GPU device and kept for the life of the process.

#include <memory>

#include "platform/gpu/Gpu.hpp"

namespace SpatialPasses {

class Pipelines {
public:
    // The eight pipelines from the library, on the device the library was made by; nullptr when a
    // kernel is missing or a pipeline cannot be made.
    static std::shared_ptr<const Pipelines> make(const std::shared_ptr<platform::gpu::Device>& device,
                                                 const platform::gpu::Library& library);

    std::shared_ptr<platform::gpu::Device> device;
    std::shared_ptr<platform::gpu::ComputePipelineState> segment;
    std::shared_ptr<platform::gpu::ComputePipelineState> blur;
    std::shared_ptr<platform::gpu::ComputePipelineState> sharpen;
    std::shared_ptr<platform::gpu::ComputePipelineState> local;
    std::shared_ptr<platform::gpu::ComputePipelineState> denoise;
    std::shared_ptr<platform::gpu::ComputePipelineState> denoiseGuide;
    std::shared_ptr<platform::gpu::ComputePipelineState> matte;
    std::shared_ptr<platform::gpu::ComputePipelineState> keyMix;
    // Where the library has it (the CPU device's): sharpen with its three blurs in one dispatch of
    // the same results; nullptr elsewhere.
    std::shared_ptr<platform::gpu::ComputePipelineState> fusedSharpen;
};

// The device's cached pipelines, made on the first call that succeeds: from `library` when given,
// else from the bundle resource "QuorinPro.cl" compiled for the device. Concurrent first calls
// compile once; a failure is not remembered, so the next call tries again.
std::shared_ptr<const Pipelines> pipelines(const std::shared_ptr<platform::gpu::Device>& device,
                                           const std::shared_ptr<platform::gpu::Library>& library = nullptr);

} // namespace SpatialPasses
