#pragma once
// What one tile render needs on one device for one output pixel format: the render pipeline and
// a fixed pool of command queues that renders borrow and give back.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gpu/Gpu.hpp"

// The output pixel formats of the tile render, by the numbers the host's GPU interface uses.
enum MetalPixelFormat : int {
    kMetalPixelFormat_BGRA8Unorm = 80,
    kMetalPixelFormat_RGBA16Float = 115,
    kMetalPixelFormat_RGBA32Float = 125,
};

// A device of the machine with the registry id hosts name it by.
struct CacheDevice {
    uint64_t registryID = 0;
    std::shared_ptr<platform::gpu::Device> device;
};

class MetalDeviceCacheItem {
public:
    static constexpr size_t kMaxCommandQueues = 5;
    // The kernel the render pipeline runs, and the one that reduces frames for the application.
    static constexpr const char* kRenderFunction = "mirandelTile";
    static constexpr const char* kScaleFunction = "mirandelScale";

    // nullptr, with the reason in the service log, when the kernel source is missing or does not
    // compile or the pipeline cannot be made.
    static std::unique_ptr<MetalDeviceCacheItem> make(const CacheDevice& device, MetalPixelFormat pixelFormat,
                                                      const platform::gpu::KernelSource& source);

    // The first free queue, now in use; nullptr when all are lent out.
    std::shared_ptr<platform::gpu::CommandQueue> getNextFreeCommandQueue();
    void returnCommandQueue(const platform::gpu::CommandQueue* queue);
    bool containsCommandQueue(const platform::gpu::CommandQueue* queue) const;

    const CacheDevice& gpuDevice() const { return m_device; }
    const std::shared_ptr<platform::gpu::ComputePipelineState>& pipelineState() const { return m_pipelineState; }
    const std::shared_ptr<platform::gpu::ComputePipelineState>& scalePipelineState() const
    {
        return m_scalePipelineState;
    }
    MetalPixelFormat pixelFormat() const { return m_pixelFormat; }

private:
    struct QueueEntry {
        bool inUse = false;
        std::shared_ptr<platform::gpu::CommandQueue> commandQueue;
    };

    MetalDeviceCacheItem() = default;

    CacheDevice m_device;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_pipelineState;
    std::shared_ptr<platform::gpu::ComputePipelineState> m_scalePipelineState;
    // The queues never change after creation; only the in-use flags do, under the lock.
    std::array<QueueEntry, kMaxCommandQueues> m_commandQueueCache;
    mutable std::mutex m_commandQueueCacheLock;
    MetalPixelFormat m_pixelFormat = kMetalPixelFormat_RGBA16Float;
};
