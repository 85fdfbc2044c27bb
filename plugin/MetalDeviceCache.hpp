#pragma once
// The tile render's pipelines and command queues, kept once per device and output pixel format for
// the life of the service. Render threads look items up and add them concurrently.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "plugin/MetalDeviceCacheItem.hpp"

class MetalDeviceCache {
public:
    // Where the cache finds the machine's devices and the kernel source (the tests give their own).
    struct Environment {
        std::function<std::vector<CacheDevice>()> devices;
        std::function<platform::gpu::KernelSource()> kernelSource;
    };

    // The shared cache over the machine's devices and the bundled kernels, made on first use.
    static MetalDeviceCache& deviceCache();
    // The machine's devices: the CPU device, then the OpenCL device when there is one.
    static std::vector<CacheDevice> systemDevices();

    // An item at RGBA16Float for each device, in list order; a device whose item fails is skipped.
    explicit MetalDeviceCache(Environment environment);

    // The pipeline format for a surface pixel format: BGRA8 and RGBA32F keep theirs, any other
    // renders at RGBA16F.
    static MetalPixelFormat pixelFormatForImageTile(uint32_t surfacePixelFormat);

    // The device of the first item with that registry id, at any pixel format; nullptr when none.
    std::shared_ptr<platform::gpu::Device> deviceWithRegistryID(uint64_t registryID) const;
    // The item's pipeline, making the item when the device is known but the format is new;
    // nullptr when no item can be had.
    std::shared_ptr<platform::gpu::ComputePipelineState> pipelineStateWithRegistryID(uint64_t registryID,
                                                                                     MetalPixelFormat pixelFormat);
    // The same item's reduction of frames for the application.
    std::shared_ptr<platform::gpu::ComputePipelineState> scalePipelineStateWithRegistryID(uint64_t registryID,
                                                                                          MetalPixelFormat pixelFormat);
    // A free queue of the item, now in use until returnCommandQueueToCache; nullptr when there is
    // no item or all its queues are lent out.
    std::shared_ptr<platform::gpu::CommandQueue> commandQueueWithRegistryID(uint64_t registryID,
                                                                            MetalPixelFormat pixelFormat);
    // Gives a queue back to the item that holds it; a queue of no item is ignored.
    void returnCommandQueueToCache(const platform::gpu::CommandQueue* queue);

    size_t itemCount() const;

private:
    MetalDeviceCacheItem* findOrMakeItem(uint64_t registryID, MetalPixelFormat pixelFormat);

    Environment m_environment;
    mutable std::mutex m_lock; // guards m_deviceCaches: searched and extended by render threads
    std::vector<std::unique_ptr<MetalDeviceCacheItem>> m_deviceCaches;
};
