/*
 * Finds or builds one cache item per pair of registry id and pixel format, and hands out that
 * item's pipelines and command queues. The constructor builds the RGBA16Float items up front; the
 * lookups by id and format go through findOrMakeItem, which adds other formats on demand. Items
 * are appended and not removed again, so a pointer to one stays good for the cache's life. The
 * public lookups hold m_lock throughout, so a thread that has to build an item makes the others
 * wait.
 */
#include "plugin/MetalDeviceCache.hpp"

#include "core/engine/GPUProgramKernels.hpp"
#include "platform/fxplug/FxImageTile.hpp"

using namespace platform::fxplug;

MetalDeviceCache& MetalDeviceCache::deviceCache()
{
    // A function-local static is initialized once even when several render threads arrive
    // together; the later ones wait until the constructor has finished.
    static MetalDeviceCache gDeviceCache(Environment{&MetalDeviceCache::systemDevices, &GPUProgram::kernelSource});
    return gDeviceCache;
}

std::vector<CacheDevice> MetalDeviceCache::systemDevices()
{
    std::vector<CacheDevice> devices{{kFxDevice_CPU, platform::gpu::cpuDevice()}};
    if (std::shared_ptr<platform::gpu::Device> opencl = platform::gpu::openclDevice())
        devices.push_back({kFxDevice_OpenCL, std::move(opencl)});
    return devices;
}

MetalDeviceCache::MetalDeviceCache(Environment environment) : m_environment(std::move(environment))
{
    // The source is fetched once and shared by all devices here, while findOrMakeItem fetches it
    // again for each item it adds.
    const platform::gpu::KernelSource source = m_environment.kernelSource();
    for (const CacheDevice& device : m_environment.devices())
        if (std::unique_ptr<MetalDeviceCacheItem> item =
                MetalDeviceCacheItem::make(device, kMetalPixelFormat_RGBA16Float, source))
            m_deviceCaches.push_back(std::move(item));
}

MetalPixelFormat MetalDeviceCache::pixelFormatForImageTile(uint32_t surfacePixelFormat)
{
    switch (surfacePixelFormat) {
    case kFxPixelFormat_BGRA8: return kMetalPixelFormat_BGRA8Unorm;
    case kFxPixelFormat_RGBAf: return kMetalPixelFormat_RGBA32Float;
    default: return kMetalPixelFormat_RGBA16Float;
    }
}

// Searches only and builds nothing, so a device whose item failed in the constructor is not found
// here until a later lookup has made one.
std::shared_ptr<platform::gpu::Device> MetalDeviceCache::deviceWithRegistryID(uint64_t registryID) const
{
    const std::lock_guard guard(m_lock);
    for (const std::unique_ptr<MetalDeviceCacheItem>& item : m_deviceCaches)
        if (item->gpuDevice().registryID == registryID)
            return item->gpuDevice().device;
    return nullptr;
}

// The caller must already hold m_lock: this both reads and extends m_deviceCaches, and locking a
// std::mutex twice on one thread is not allowed.
MetalDeviceCacheItem* MetalDeviceCache::findOrMakeItem(uint64_t registryID, MetalPixelFormat pixelFormat)
{
    for (const std::unique_ptr<MetalDeviceCacheItem>& item : m_deviceCaches)
        if (item->gpuDevice().registryID == registryID && item->pixelFormat() == pixelFormat)
            return item.get();
    for (const CacheDevice& device : m_environment.devices())
        if (device.registryID == registryID) {
            std::unique_ptr<MetalDeviceCacheItem> item =
                MetalDeviceCacheItem::make(device, pixelFormat, m_environment.kernelSource());
            // A failure is not remembered, so the next request for the same id and format tries
            // the whole build again.
            if (!item)
                return nullptr;
            m_deviceCaches.push_back(std::move(item));
            // The vector may move its unique_ptrs when it grows, but the items stay where they are
            // on the heap, so this raw pointer outlives later additions.
            return m_deviceCaches.back().get();
        }
    return nullptr;
}

std::shared_ptr<platform::gpu::ComputePipelineState>
MetalDeviceCache::pipelineStateWithRegistryID(uint64_t registryID, MetalPixelFormat pixelFormat)
{
    const std::lock_guard guard(m_lock);
    MetalDeviceCacheItem* item = findOrMakeItem(registryID, pixelFormat);
    return item ? item->pipelineState() : nullptr;
}

std::shared_ptr<platform::gpu::ComputePipelineState>
MetalDeviceCache::scalePipelineStateWithRegistryID(uint64_t registryID, MetalPixelFormat pixelFormat)
{
    const std::lock_guard guard(m_lock);
    MetalDeviceCacheItem* item = findOrMakeItem(registryID, pixelFormat);
    return item ? item->scalePipelineState() : nullptr;
}

std::shared_ptr<platform::gpu::CommandQueue> MetalDeviceCache::commandQueueWithRegistryID(uint64_t registryID,
                                                                                          MetalPixelFormat pixelFormat)
{
    // Lock order is m_lock first, then the item's own queue lock inside getNextFreeCommandQueue.
    // The item takes no lock of the cache, so the two cannot deadlock.
    const std::lock_guard guard(m_lock);
    MetalDeviceCacheItem* item = findOrMakeItem(registryID, pixelFormat);
    return item ? item->getNextFreeCommandQueue() : nullptr;
}

void MetalDeviceCache::returnCommandQueueToCache(const platform::gpu::CommandQueue* queue)
{
    const std::lock_guard guard(m_lock);
    // The queue's address alone identifies its item, so the borrower need not remember the
    // registry id or pixel format it asked with.
    for (const std::unique_ptr<MetalDeviceCacheItem>& item : m_deviceCaches)
        if (item->containsCommandQueue(queue)) {
            item->returnCommandQueue(queue);
            return;
        }
}

size_t MetalDeviceCache::itemCount() const
{
    const std::lock_guard guard(m_lock);
    return m_deviceCaches.size();
}
